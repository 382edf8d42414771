// A configuration program's download queue and the real I/O server: a path queued in
// TDispatchQueue leaves through the program's command sender, and the I/O server (zemtra as a
// process, its network up on the panel simulator) takes the "modified" command: its APM passes
// the row's "Modified" mark on, as only that command makes it do once the APM is running.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/queue/config_dispatch.h"
#include "dbshell/queue/dispatch_queue.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/e2e_site.h"
#include "tests/e2e/plant_programs.h"
#include "tests/e2e/plant_rows.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orvessa::test {
namespace {

class QueuedCommandToTheServer : public E2eSiteTest {
protected:
    QueuedCommandToTheServer() {
        openSite();
        e2e::addPlantRows();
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

};

TEST_F(QueuedCommandToTheServer, AQueuedModifiedReachesTheApmThroughTheRealServer) {
    e2e::PlantPrograms plant({"--network", "--apm", "5"});
    ASSERT_NO_FATAL_FAILURE(plant.start([&](const std::string &ports) { site.writeIni(baseIni_ + ports); }, "Plant"));
    Program &server = plant.server();

    // The APM marks its row when it starts; once a mark of ours has stayed a while, the APM is
    // running and only a command passes the mark on.
    bool settled = false;
    for (int attempt = 0; attempt < 20 && !settled; ++attempt) {
        markModified();
        settled = !waitFor([&] { return e2e::apmModified() == "N"; }, 2000);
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
        taken = waitFor([&] { return e2e::apmModified() == "N"; }, 3000);
    }
    EXPECT_TRUE(taken) << server.log();
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
