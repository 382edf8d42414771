// The card program's download queue and the real I/O server: a door queued for "readdcard" in
// the card program (its windows as the program makes them) leaves on the program's timer 1002
// through its command sender, and the I/O server (zemtra as a process, the panel network on
// the panel simulator, not connected) takes it: a command with priority for a network no port
// serves connects that network; the command waits in the server's queue until the network is up
// and then runs.
#include "common/pxtables/pxtables.h"
#include "dbshell/queue/dispatch_queue.h"
#include "tests/card/shell/card_window_fixture.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/plant_rows.h"

namespace orvessa::test {
namespace {

constexpr int kTakenMs = 60000;
constexpr int kReaddcard = 66;

class CardProgramToTheServer : public CardWindowTest {
protected:
    void SetUp() override {
        CardWindowTest::SetUp();
        pxManager manager("Access Control");
        e2e::addPlantRows();
        pxPointRecord door;
        door.SetText("Name", "Front Door");
        door.SetText("Network", "Plant");
        door.SetText("APM", "Gate");
        door.SetText("Address", "1");
        door.SetText("Type", "Access");
        door.SetText("Hash Number", "1");
        EXPECT_TRUE(pxPoint().Insert(door));
    }
    static std::string inUse() {
        pxManager manager("Access Control");
        return e2e::networkInUse();
    }
    // Whether the server's queue of deferred commands holds the command for the target.
    static bool queued(const std::string &target, int code) {
        pxManager manager("Access Control");
        pxScheduler table;
        pxSchedulerRecord row;
        bool found = false;
        for (bool more = table.SelectWhere(row); more && !found; more = table.SelectNext(row))
            found = row.Text("Address") == target && row.Text("Command Code") == std::to_string(code);
        table.SelectEnd();
        return found;
    }
};

TEST_F(CardProgramToTheServer, AReaddcardQueuedInTheCardProgramIsTakenByTheRealServer) {
    Program panels(PANELSIM_PROGRAM, {"--pty", "--network", "--apm", "5"});
    const std::string line = panels.firstLine(); // "pty <device>"
    ASSERT_EQ(line.rfind("pty ", 0), 0u) << line << panels.log();
    writeIni("[Ports]\nCOM1=" + line.substr(4) + "\n[Network]\nNetworked=N\n[Database Prefs]\nWhen=Now\n");
    Program server(ZEMTRA_PROGRAM, {"--headless"});
    ASSERT_TRUE(waitFor([&] { return server.log().find("running") != std::string::npos; }, kStartMs))
        << server.log();
    ASSERT_EQ(inUse(), "N") << "nothing connects the network but the command";

    startLoggedOn("ADMIN");
    ProgramDispatchQueue()->Add("Plant@Gate@Front Door", kDoorKind, kReaddcard);
    ProgramDispatchQueue()->Commit();
    EXPECT_TRUE(waitFor([] { return queued("Plant@Gate@Front Door", kReaddcard); }, kTakenMs))
        << "the server queued it for its network\n"
        << server.log();
    EXPECT_TRUE(waitFor([&] { return inUse() == "Y"; }, kTakenMs)) << "the command's priority connected it\n"
                                                                    << server.log();
    EXPECT_TRUE(waitFor([] { return !queued("Plant@Gate@Front Door", kReaddcard); }, kTakenMs))
        << "and it ran once the network was up\n"
        << server.log();
    stop();
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
