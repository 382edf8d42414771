// The commander station's link to the real I/O server (zemtra, a process) on a simulated panel
// (a process): started before the server, the station links at the timer's next tick once the
// server is there, and the server's own "IOServer Started" request makes no second link; a
// server killed and started again is linked again; each card read is listed once; the server
// follows the operator's logon and logoff.
#include "client/events/ev_list_box.h"
#include "client/events/ev_response.h"
#include "client/events/ev_trigger.h"
#include "common/names.h"
#include "common/pxtables/pxtables.h"
#include "platform/ipc/window_registry.h"
#include "tests/client/events/event_rows.h"
#include "tests/commander/commander_fixture.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/plant_rows.h"

#include <QElapsedTimer>

namespace orvessa::test {
namespace {

constexpr int kEventMs = 30000;

// The station runs in the test's own process, so its window and event list are read directly; the
// panel and the server are seen only through their logs and the shared tables.
class CommanderLinkRoad : public CommanderTest {
protected:
    void SetUp() override {
        CommanderTest::SetUp();
        // The response cache outlives a single test, so it is emptied before the rows are written
        // and again after the station is torn down.
        client::ClearResponseCache();
        pxManager manager("Commander");
        // One set of values feeds both the plant and the door, so they agree on network and APM.
        // Address 7 must match the simulator's "7:4420p" and the "card 7" lines.
        const e2e::PlantRows plant{.network = "Net", .apm = "APM", .apmType = "4420p", .address = "7"};
        e2e::addPlantRows(plant);
        e2e::addDoor("Door1", plant, 20, 1);
        pxAccessPointRecord door;
        door.SetText("Name", "Door1");
        door.SetText("Network", "Net");
        door.SetText("APM", "APM");
        pxAccessPoint doors;
        // The row is found first and then updated, so the fields addDoor filled in are kept.
        // "Valid" ties the door to the response added below, the name reads() filters on.
        ASSERT_TRUE(doors.Find(door));
        door.SetText("Valid Access Exception", "Valid");
        ASSERT_TRUE(doors.Update(door));
        addResponse("Valid", "2", "0", "Y", "N", "", "Y", "Y");
        site.addOperators({{"OP2", "pw", 0x400}});
    }
    void TearDown() override {
        CommanderTest::TearDown();
        client::ClearResponseCache();
    }
    client::EvClientListBox &list() { return *dynamic_cast<client::EvClientListBox *>(window().EventList()); }
    // The card numbers of the listed card reads.
    std::vector<std::string> reads() {
        // Repeats are kept on purpose: a read delivered over two links would show as "123" twice.
        // Sorting frees the comparison from the list's row order.
        std::vector<std::string> out;
        for (int row = 0; row < list().Count(); ++row)
            if (const client::EvTrigger *t = list().EventAt(row).Trigger(); t && t->responseName == "Valid")
                out.push_back(t->cardNumber);
        std::sort(out.begin(), out.end());
        return out;
    }
    static bool serverWindow() { return ipc::findWindow(ProgramTable[PT_ClassIOServer], "").has_value(); }
};

TEST_F(CommanderLinkRoad, LinkedOnceAtTheTimersTickAgainAfterAKillAndEachCardReadListedOnce) {
    Program panels(PANELSIM_PROGRAM, {"--pty", "--network", "--apm", "7:4420p", "--control"});
    const std::string line = panels.firstLine(); // "pty <device>"
    ASSERT_EQ(line.rfind("pty ", 0), 0u) << line << panels.log();
    // The device name follows the four characters of "pty ". COM1=Net under [IOServer] makes Net
    // the port's default loop, so the server connects it without a command.
    site.writeIni("NoLoadIOServer=0\n[Network]\nServerName=.\n[Ports]\nCOM1=" + line.substr(4) +
                  "\n[IOServer]\nCOM1=Net\n");
    commander::ZandrelWindow &w = commanderLoggedOn();
    QTest::qWait(1200);
    ASSERT_FALSE(w.ServerEventsLinked()) << "no server yet";

    std::string log;
    {
        Program server(ZEMTRA_PROGRAM, {"--headless"});
        ASSERT_TRUE(waitFor(serverWindow, kStartMs)) << server.log();
        // The clock starts once the server's window is found, so the server's own startup does not
        // count towards the two seconds.
        QElapsedTimer since;
        since.start();
        ASSERT_TRUE(waitFor([&] { return w.ServerEventsLinked(); }, 5000)) << server.log();
        EXPECT_LT(since.elapsed(), 2000) << "at the timer's next tick after the service came";
        ASSERT_TRUE(waitFor([&] { return server.log().find("operator link to Commander up") != std::string::npos; },
                            kStartMs))
            << server.log();
        // 131071 is 0x1FFFF, the 17 lowest bits all set.
        EXPECT_NE(server.log().find("privilege mask 131071"), std::string::npos) << "ADMIN's mask" << server.log();
        ASSERT_TRUE(waitFor(
            [] {
                pxManager m("Commander");
                return e2e::networkInUse("Net") == "Y";
            },
            kNetworkUpMs))
            << server.log();

        // The card goes in only once the network is in use. The panel's "000123" is listed without
        // its leading zeros, as "123".
        panels.write("card 7 000123 OK LOBBY\n");
        ASSERT_TRUE(waitFor([&] { return !reads().empty(); }, kEventMs)) << server.log() << panels.log();
        // A duplicate could arrive just after the first row, so the list gets a second to settle
        // before the exact comparison.
        QTest::qWait(1000);
        EXPECT_EQ(reads(), std::vector<std::string>{"123"}) << "the server's request made no second link";

        // The server follows the operator: Change Operator, then logoff.
        changeOperator("OP2", "pw");
        ASSERT_TRUE(waitFor([&] { return server.log().find("IOServer: operator OP2") != std::string::npos; },
                            kStartMs))
            << server.log();
        w.command(client::CmLogoffId);
        ASSERT_TRUE(waitFor([&] { return server.log().find("IOServer: operator (none)") != std::string::npos; },
                            kStartMs))
            << server.log();
        queueLogon("ADMIN", "pw");
        w.command(client::CmLogonId);
        ASSERT_TRUE(waitFor([&] { return w.IsLoggedOn(); }, kStartMs));

        // Killed, not stopped, so the server gets no chance to tidy its tables.
        server.kill();
        log = server.log();
    }
    waitFor([] { return !serverWindow(); }, 3000);
    {
        // A killed server leaves its network marked in use: the next one marks it again.
        pxManager m("Commander");
        pxNetworkRecord net;
        net.SetText("Name", "Net");
        pxNetwork networks;
        ASSERT_TRUE(networks.Find(net));
        // With the old "Y" left in place, the wait for the network below would pass at once and
        // prove nothing about the new server.
        net.SetText("In Use", "N");
        ASSERT_TRUE(networks.Update(net));
    }

    // The simulator and the ini file are unchanged, so the new server finds the same terminal on
    // COM1.
    Program again(ZEMTRA_PROGRAM, {"--headless"});
    ASSERT_TRUE(waitFor([&] { return again.log().find("operator link to Commander up") != std::string::npos; },
                        kStartMs))
        << again.log();
    ASSERT_TRUE(waitFor([&] { return w.ServerEventsLinked(); }, 5000)) << "linked again" << again.log();
    ASSERT_TRUE(waitFor(
        [] {
            pxManager m("Commander");
            return e2e::networkInUse("Net") == "Y";
        },
        kNetworkUpMs))
        << again.log();
    panels.write("card 7 000456 OK LOBBY\n");
    // The list still holds 123 from before the kill, so two rows mean the new read has come; the
    // exact comparison below then catches repeats.
    ASSERT_TRUE(waitFor([&] { return reads().size() >= 2; }, kNetworkUpMs)) << again.log() << panels.log();
    QTest::qWait(1000);
    EXPECT_EQ(reads(), (std::vector<std::string>{"123", "456"})) << "each once";
    EXPECT_EQ(again.stop(), 0) << again.log();
}

} // namespace
} // namespace orvessa::test
