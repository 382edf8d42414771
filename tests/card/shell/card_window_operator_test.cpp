// Who the card program's operator is: the commander station's (a station of its own process),
// else the program's own logon; the station's logoff closes the open dialogs and greys what the
// operator's rights opened; a station that appears later is linked.
#include "tests/card/shell/card_window_fixture.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

using Commands = std::vector<int>;

// The station's advise requests leave without waiting for their answers; a change there
// before they arrived would reach no link.
void letTheAdvisesArrive() { QTest::qWait(300); }

// A dialog with nothing but an OK button is enough for the logoff test, which asks only whether an
// open child of the window gets closed.
const ui::DialogResource CardListStandIn{9201, "Cards", {{ui::IdOk, ui::ControlKind::DefaultButton, "&OK"}}};

} // namespace

// Each case is a whole run of the program. The ini file, the station and the logon answer are put
// in place before start(), which settles who the operator is, and stop() ends the run before the
// next case.
TEST_F(CardWindowTest, AtStartTheCommandersOperatorOrTheLogon) {
    addOperators({{"ALICE", 0x11}, {"carl", 0x10}});
    struct Case {
        const char *name;
        const char *networked;
        bool station;
        const char *stationUser;
        const char *logon; // the user the logon box takes, or nullptr: no box
        const char *caption;
        std::int32_t mask;
        Commands on;
        const char *popups;
    };
    // Bit 0x10 turns on commands 106 and 107 and the second popup, bit 0x01 commands 108 to 110
    // and the last two popups. ALICE's 0x11 has both, hence "1111"; carl's 0x10 gives "1100". The
    // first popup stays on even with mask 0. With nobody at the station, the Networked value alone
    // decides whether the logon box comes.
    const Case cases[] = {
        {"the commander's ALICE", "N", true, "ALICE", nullptr, "Access Control - USER: ALICE", 0x11,
         {106, 107, 108, 109, 110}, "1111"},
        {"nobody at the commander of a lone computer", "N", true, "", nullptr, "Access Control", 0, {}, "1000"},
        {"nobody at the commander of a networked computer", "1", true, "", "carl", "Access Control - USER: carl",
         0x10, {106, 107}, "1100"},
        {"no commander", "N", false, "", "carl", "Access Control - USER: carl", 0x10, {106, 107}, "1100"},
        {"an operator without a row", "N", true, "ghost", nullptr, "Access Control - USER: ghost", 0, {}, "1000"},
    };
    for (const Case &c : cases) {
        writeIni(std::string("[Network]\nNetworked=") + c.networked + "\n");
        std::unique_ptr<CommanderStation> station;
        // The station claims 0x1FFFF, which no row here holds, so a window that took the station's
        // mask would fail below. It is destroyed at the end of the iteration, so the "no
        // commander" case meets none.
        if (c.station)
            station = std::make_unique<CommanderStation>(c.stationUser, 0x1FFFF);
        // The box runs inside start(), so its answer has to be queued first.
        if (c.logon)
            queueLogon(c.logon);
        CardDataWindow &w = start();
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << c.name << ": the logon box ran when asked for, and only then";
        EXPECT_EQ(caption(), c.caption) << c.name;
        EXPECT_EQ(w.PrivilegeMask(), c.mask) << c.name << ": the row's mask, not the station's";
        EXPECT_EQ(enabledCommands(), c.on) << c.name;
        EXPECT_EQ(popups(), c.popups) << c.name;
        stop();
        // An answer left over by a failed case would otherwise be taken by the next one.
        ui::clearDialogDrivers();
    }
}

TEST_F(CardWindowTest, WithoutACommanderACancelledLogonEndsTheProgram) {
    ui::queueDialogDriver(
        [](ui::Dialog &d) { QTest::mouseClick(d.control<QPushButton>(ui::IdCancel), Qt::LeftButton); });
    start();
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << "the logon box ran";
    EXPECT_TRUE(waitFor([&] { return !frame()->isVisible(); })) << "the frame closes";
    EXPECT_TRUE(ui::Application::quitRequested());
}

TEST_F(CardWindowTest, TheCommandersLogoffClosesTheCardListAndGreysWhatTheRightsOpened) {
    writeIni("[Network]\nNetworked=N\n");
    addOperators({{"ALICE", 0x11}});
    CommanderStation station("ALICE", 0x11);
    CardDataWindow &w = start();
    ASSERT_EQ(caption(), "Access Control - USER: ALICE");
    letTheAdvisesArrive();

    // create() shows the dialog without blocking, so the test can go on to log the station off
    // while it is open.
    ui::Dialog list(&w, CardListStandIn);
    list.create();
    ASSERT_TRUE(list.isVisible());
    station.logOff();
    // The logoff arrives through the event loop, so the test waits for the empty user id before it
    // reads the caption, mask and menus.
    ASSERT_TRUE(waitFor([&] { return w.UserId().empty(); }));
    EXPECT_TRUE(waitFor([&] { return !list.isVisible(); })) << "the open list closes";
    EXPECT_EQ(caption(), "Access Control");
    EXPECT_EQ(w.PrivilegeMask(), 0);
    EXPECT_EQ(popups(), "1000") << "Cards, Access Groups and Schedules grey";
    EXPECT_EQ(enabledCommands(), Commands{});

    station.logOn("ALICE", 0x11);
    ASSERT_TRUE(waitFor([&] { return w.UserId() == "ALICE"; }));
    EXPECT_EQ(caption(), "Access Control - USER: ALICE");
    EXPECT_EQ(popups(), "1111");
}

TEST_F(CardWindowTest, ACommanderThatStartsLaterIsLinkedAndItsNextOperatorCounts) {
    addOperators({{"carl", 0x10}, {"dora", 0x01}});
    CardDataWindow &w = startLoggedOn("carl");
    ASSERT_FALSE(w.OperatorLink()->IsConnected()) << "no station yet";
    CommanderStation station("carl", 0x10);
    ASSERT_TRUE(waitFor([&] { return w.OperatorLink()->IsConnected(); })) << "linked when its service appeared";
    letTheAdvisesArrive();
    EXPECT_EQ(w.UserId(), "carl") << "what the station says counts from its next change";

    // A different user with a different bit shows that both name and rights follow the station:
    // 0x01 drops carl's 106 and 107 and brings 108 to 110.
    station.logOn("dora", 0x01);
    ASSERT_TRUE(waitFor([&] { return w.UserId() == "dora"; }));
    EXPECT_EQ(caption(), "Access Control - USER: dora");
    EXPECT_EQ(enabledCommands(), (Commands{108, 109, 110}));
    EXPECT_EQ(popups(), "1011");
}
