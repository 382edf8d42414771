// A configuration program's download queue and the real I/O server: a path queued in
// TDispatchQueue leaves through the program's command sender, and the I/O server (zemtra as a
// process, its network up on the panel simulator) takes the "modified" command: its APM passes
// the row's "Modified" mark on, as only that command makes it do once the APM is running.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/config_dispatch.h"
#include "dbshell/dispatch_queue.h"
#include "tests/e2e/e2e_program.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orvessa::test {
namespace {

class QueuedCommandToTheServer : public ::testing::Test {
protected:
    QueuedCommandToTheServer() {
        baseIni_ = "[Commander]\nDataBaseDir=" + site.root().string() + "\n";
        site.writeIni(baseIni_);
        UsingSql = false;
        manager = std::make_unique<pxManager>("Hardware Setup");
        ConstructGlobalTables();
        InitializeDatabase();
        DestroyGlobalTables();
        addRows();
    }

    void addRows() {
        pxComportRecord port;
        port.SetText("Id", "COM1");
        port.SetText("Type", "Serial");
        port.SetText("UseDefaults", "Y");
        EXPECT_TRUE(pxComport().Insert(port));
        pxNetworkRecord network;
        network.SetText("Name", "Plant");
        network.SetText("Type", "Direct");
        network.SetText("Protocol", "4420");
        network.SetText("Time Area", "0");
        network.SetText("Baud Rate", "9600");
        network.SetText("Comm Port", "COM1");
        network.SetText("In Use", "N");
        network.SetText("Connect Schedule", "<Always>");
        EXPECT_TRUE(pxNetwork().Insert(network));
        pxAPMRecord apm;
        apm.SetText("Name", "Gate");
        apm.SetText("Network", "Plant");
        apm.SetText("Address", "5");
        apm.SetText("Type", "4420");
        apm.SetText("Dual Door", "N");
        apm.SetText("Anti Passback", "N");
        apm.SetText("Enabled", "Y");
        apm.SetText("Reserved", "N");
        apm.SetText("Initialized", "Y");
        apm.SetText("Modified", "N");
        EXPECT_TRUE(pxAPM().Insert(apm));
    }
    std::string inUse() {
        pxNetworkRecord row;
        row.SetText("Name", "Plant");
        return pxNetwork().Find(row) ? row.Text("In Use") : "<missing>";
    }
    std::string apmModified() {
        pxAPMRecord row;
        row.SetText("Name", "Gate");
        row.SetText("Network", "Plant");
        return pxAPM().Find(row) ? row.Text("Modified") : "<missing>";
    }
    void markModified() {
        pxAPMRecord row;
        row.SetText("Name", "Gate");
        row.SetText("Network", "Plant");
        ASSERT_TRUE(pxAPM().Modify(row, [](pxRecord &r) {
            static_cast<pxAPMRecord &>(r).SetText("Modified", "Y");
            return true;
        }));
    }

    TempSite site;
    std::string baseIni_;
    std::unique_ptr<pxManager> manager;
};

TEST_F(QueuedCommandToTheServer, AQueuedModifiedReachesTheApmThroughTheRealServer) {
    Program panels(PANELSIM_PROGRAM, {"--pty", "--network", "--apm", "5"});
    const std::string line = panels.firstLine(); // "pty <device>"
    ASSERT_EQ(line.rfind("pty ", 0), 0u) << line << panels.log();
    site.writeIni(baseIni_ + "[Ports]\nCOM1=" + line.substr(4) + "\n[IOServer]\nCOM1=Plant\n");
    Program server(ZEMTRA_PROGRAM, {"--headless"});
    ASSERT_TRUE(waitFor([&] { return inUse() == "Y"; }, kNetworkUpMs)) << server.log();

    // The APM marks its row when it starts; once a mark of ours has stayed a while, the APM is
    // running and only a command passes the mark on.
    bool settled = false;
    for (int attempt = 0; attempt < 20 && !settled; ++attempt) {
        markModified();
        settled = !waitFor([&] { return apmModified() == "N"; }, 2000);
    }
    ASSERT_TRUE(settled) << server.log();

    ConfigDispatch sender;
    TDispatchQueue queue(sender);
    bool taken = false;
    for (int attempt = 0; attempt < 10 && !taken; ++attempt) {
        queue.Add("Plant@Gate", kApmKind, kModifiedCode);
        queue.Commit();
        ASSERT_FALSE(queue.Send(1, false)) << "one command, gone";
        EXPECT_EQ(sender.LastSendResult(), SendResult::sent);
        taken = waitFor([&] { return apmModified() == "N"; }, 3000);
    }
    EXPECT_TRUE(taken) << server.log();
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
