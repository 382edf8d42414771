// The station's menus, tool bars and event buttons: what each operator may use, the faces of
// the acknowledge button, the operator's menu items, hot keys and the switches to the other
// programs.
#include "client/shell/client_menus.h"
#include "common/event_prefs.h"
#include "custlib/colored_list_box.h"
#include "custlib/program_window.h"
#include "platform/ini/ini.h"
#include "tests/client/events/event_list_double.h"
#include "tests/client/shell/station_fixture.h"

using namespace orvessa;
using namespace orvessa::client;
using test::StationTest;

namespace {

// The Command popup as it stands without Debug. popupItems results are compared with it entry by
// entry, so order, separators and ampersands count. The Preview case inserts before the last
// entry, so "Event Control Modules" has to stay at the end.
const std::vector<std::string> CommandsWithoutPreview = {
    "&Door", "&Input Points", "&Output Points", "-", "Doo&r Groups", "I&nput Point Groups", "O&utput Point Groups",
    "-", "Event Control Modules"};

} // namespace

// Takes one table of commands through three operators of the same running window. Debug is written
// before the first logon because Preview is one of the rows and is expected to be enabled for the
// full mask.
TEST_F(StationTest, EachMaskEnablesItsCommands) {
    ini::writeProfileString("Commander", "Debug", "Y");
    site.addOperators({{"CARDS", "pw", 0x1010}, {"NOBODY", "pw", 0}});
    struct Row {
        int command;
        const char *name;
        bool cards, all, none; // masks 0x1010, 131071, 0
    };
    // 131071 is 0x1FFFF, so its 17 low bits are all set. A row that is true in all three columns,
    // such as Exit, needs no right. "Card Events" is on for 0x1010 and off for 0, so it hangs on a
    // bit within 0x1010, while "Operator" is off for 0x1010 and needs a bit outside it.
    const Row rows[] = {
        {140, "Cardholder", true, true, false},        {141, "Authorized Access", false, true, false},
        {142, "Card States", true, true, false},       {143, "Card Difference", true, true, true},
        {144, "Point States", false, true, false},     {145, "Point Events", false, true, false},
        {146, "Card Events", true, true, false},       {147, "System Events", true, true, true},
        {148, "Operator", false, true, false},         {149, "System", false, true, false},
        {CmDoorId, "Door", false, true, false},        {CmOutputGroupsId, "Output Point Groups", false, true, false},
        {CmPreviewId, "Preview", false, true, false},  {CmEventControlId, "Event Control Modules", false, true, false},
        {CmConnectionsId, "Connections", false, true, false}, {CmPreferencesId, "Preferences", false, true, false},
        {CmToAccessControlId, "To Access Control", true, true, false},
        {CmToHardwareSetupId, "To Hardware Setup", true, true, false},
        {CmStationExitId, "Exit", true, true, true},   {CmLogoffId, "Logoff", true, true, true},
        {CmChangeOperatorId, "Change Operator", true, true, true},
    };
    startLoggedOn("CARDS", "pw");
    for (const Row &r : rows)
        EXPECT_EQ(enabled(r.command), r.cards) << r.name << " with 0x1010";
    changeOperator("ADMIN", "pw");
    for (const Row &r : rows)
        EXPECT_EQ(enabled(r.command), r.all) << r.name << " with 131071";
    // Going from the full mask to 0 shows that a change of operator also takes rights away: a
    // command left enabled from ADMIN fails in this last pass.
    changeOperator("NOBODY", "pw");
    for (const Row &r : rows)
        EXPECT_EQ(enabled(r.command), r.none) << r.name << " with 0";
}

// Sets masks directly through SetOperator instead of logging on, so each case can pair a mask with
// the actions that the selected row offers.
TEST_F(StationTest, TheAcknowledgeButtonShowsWhatTheOperatorMayDoToTheSelectedEvent) {
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    test::TestEventList list;
    list.rows.resize(1);
    list.selected = 0;
    w.SetEventList(&list);
    struct Case {
        std::int32_t mask;
        int actions;
        int face, mode;
        const char *name;
    };
    // Mode and face come from the mask and the row's actions together. With 0x100 a row that
    // offers both gives AckAndClear, even without 0x200. A row that offers clear alone needs
    // 0x200: 0x300 gives ClearOnly, while 0x100 gives AckNone and falls back to the BmpAckClear
    // face.
    const Case cases[] = {
        {0x100, ActAcknowledge | ActClear, BmpAckClear, ZandrelWindow::AckAndClear,
         "0x100 without 0x200, both offered"},
        {0x100, ActAcknowledge, BmpAcknowledge, ZandrelWindow::AckOnly, "acknowledge offered"},
        {0x300, ActClear, BmpClear, ZandrelWindow::ClearOnly, "clear offered, may clear"},
        {0x100, ActClear, BmpAckClear, ZandrelWindow::AckNone, "clear offered, may not clear"},
        {0, ActAcknowledge | ActClear, BmpAckClear, ZandrelWindow::AckNone, "no rights"},
    };
    for (const Case &c : cases) {
        // ActComment is added to every case, so the Comment check depends on the mask alone: on
        // for 0x100 and 0x300, off for 0.
        list.rows[0].actions = c.actions | ActComment;
        // The row has just changed and no other refresh is asked for, so SetOperator itself has to
        // read the selected row again before the faces are compared.
        w.SetOperator(c.mask, nullptr);
        EXPECT_EQ(firstBitmap(frame()->bottomToolBar()), c.face) << c.name;
        EXPECT_EQ(w.AcknowledgeMode(), c.mode) << c.name;
        EXPECT_EQ(enabled(CmAcknowledgeId), c.mode != ZandrelWindow::AckNone) << c.name;
        EXPECT_EQ(enabled(CmCommentId), c.mask != 0) << c.name;
    }
    // The last case left mask 0 in force, so this check and the next describe an operator without
    // rights. 0x100 is set again before the other fields are read.
    EXPECT_EQ(w.StatusField(0)->text(), "Priority: High");
    EXPECT_EQ(w.StatusField(2)->text(), "") << "no rights: only the priority shows";
    w.SetOperator(0x100, nullptr);
    EXPECT_EQ(w.StatusField(1)->text(), "") << "not a card event";
    EXPECT_EQ(w.StatusField(2)->text(), "Front Door");
    list.rows[0].card = true;
    // The row is edited in place inside the double, so the window has to be told to look at it
    // again.
    w.UpdateEventButtons();
    EXPECT_EQ(w.StatusField(1)->text(), "Card Info: 12345 Jane Doe");

    ui::BoxRecorder boxes;
    list.rows[0].placeholder = true;
    w.UpdateEventButtons();
    // An assertion that stops the test is needed here, because the next lines index the first box
    // and would read past an empty vector.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Internal error in static control update");
    EXPECT_EQ(boxes.boxes[0].caption, "Commander");
    EXPECT_EQ(w.AcknowledgeMode(), ZandrelWindow::AckNone) << "the placeholder offers nothing";

    list.selected = -1;
    // The full mask makes the missing selection the sole reason for the disabled commands below;
    // with a smaller mask they could be off for lack of a right.
    w.SetOperator(0x1FFFF, nullptr);
    EXPECT_EQ(w.StatusField(0)->text(), "Priority: ");
    EXPECT_EQ(w.StatusField(2)->text(), "");
    for (int command : {CmAcknowledgeId, CmCommentId, CmInstructionsId, CmEventGraphicId, CmCardGraphicId})
        EXPECT_FALSE(enabled(command)) << command << " with no row selected";
}

TEST_F(StationTest, AcknowledgingAsksTheEventForTheOperatorByButtonHotKeyOrDoubleClick) {
    site.addOperators({{"VIEWER", "pw", 0x1000}});
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    test::TestEventList list;
    list.rows.resize(2);
    // Row 0 is acknowledged and selected, and row 1 still waits. Acknowledge therefore starts
    // disabled, and Find New has to move the selection from 0 to 1.
    list.rows[0].acknowledged = true;
    list.rows[1].actions = ActAcknowledge;
    list.selected = 0;
    w.SetEventList(&list);
    // Find New follows the window's own count of unacknowledged events, which is raised by hand
    // here to match row 1.
    w.AdjustUnackedCount(1);
    w.UpdateEventButtons();
    ASSERT_FALSE(enabled(CmAcknowledgeId));

    ui::sendMessage(&w, ui::MsgHotKey, HotKeyFindNew);
    EXPECT_EQ(list.selected, 1) << "the first unacknowledged event";
    ASSERT_TRUE(enabled(CmAcknowledgeId));
    frame()->gadgetAction(CmAcknowledgeId)->trigger();
    ui::sendMessage(&w, ui::MsgHotKey, HotKeyAcknowledge);
    // The double click does what the preference says, so it is set before the action runs.
    // DcNoAction at the end keeps this choice from staying behind in the preferences.
    ClientEventPrefs().SetDoubleClick(DcAckClear);
    w.RunDoubleClickAction();
    // One entry for each route, the button, the hot key and the double click, each carrying the
    // user id of the operator logged on.
    EXPECT_EQ(list.rows[1].requests, (std::vector<std::string>{"ADMIN", "ADMIN", "ADMIN"}));

    changeOperator("VIEWER", "pw");
    // Hot key and command go straight to the window, past the greyed button, so the right must
    // also be checked on the way to the event. The count staying at 3 shows that it is.
    ui::sendMessage(&w, ui::MsgHotKey, HotKeyAcknowledge);
    w.command(CmAcknowledgeId);
    w.RunDoubleClickAction();
    EXPECT_EQ(list.rows[1].requests.size(), 3u) << "without 0x100 nothing is asked";
    ClientEventPrefs().SetDoubleClick(DcNoAction);
}

TEST_F(StationTest, TheCommandMenuHasOneEventControlModulesItemAndPreviewOnlyInDebug) {
    site.addOperators({{"NIGHT", "pw", 0x1FFFF}});
    startLoggedOn("ADMIN", "pw");
    EXPECT_EQ(popupItems(CommandPopupPosition), CommandsWithoutPreview) << "Debug missing";

    changeOperator("NIGHT", "pw");
    // The message is sent twice because the handler adds the Event Control Modules item: a handler
    // that appended blindly would leave it in the popup more than once.
    ui::sendMessage(&window(), MsgApplyMenus);
    ui::sendMessage(&window(), MsgApplyMenus);
    EXPECT_EQ(popupItems(CommandPopupPosition), CommandsWithoutPreview) << "applied again, added once";

    ini::writeProfileString("Commander", "Debug", "Y");
    // The key was written while the station ran, and the next change of operator is enough for it
    // to take effect.
    changeOperator("ADMIN", "pw");
    auto withPreview = CommandsWithoutPreview;
    withPreview.insert(withPreview.end() - 1, "&Preview");
    EXPECT_EQ(popupItems(CommandPopupPosition), withPreview);
}

TEST_F(StationTest, LogoffTakesTheMenusAndTheRightsAway) {
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    EXPECT_EQ(firstBitmap(frame()->toolBar()), BmpLogoff);
    EXPECT_TRUE(enabled(CmDoorId));
    w.CmLogoff();
    EXPECT_EQ(caption(), "Commander - Please Logon...");
    EXPECT_EQ(firstBitmap(frame()->toolBar()), BmpLogon);
    EXPECT_EQ(menuBarItems(), (std::vector<std::string>{"&Logon...", "&About"})) << "\"StartMenu\"";
    // CmStationExitId is enabled even for an operator with mask 0, yet it is off here: being
    // logged off is stricter than having no rights.
    for (int command : {CmDoorId, CmConnectionsId, 140, CmToAccessControlId, CmStationExitId})
        EXPECT_FALSE(enabled(command)) << command << ": the tool bar is no way around the logon";
    EXPECT_EQ(w.RememberedUserId(), "ADMIN") << "kept for the link's captions";
}

TEST_F(StationTest, TheSwitchCommandsBringTheOtherProgramForwardOrSayItIsMissing) {
    site.addOperators({{"NOBODY", "pw", 0}});
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    ui::BoxRecorder boxes;
    w.command(CmToAccessControlId);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "File:  lunmar.EXE  was not found");
    EXPECT_EQ(boxes.boxes[0].caption, "Access Control");

    // A hidden widget registered under the other program's window class plays that program, so its
    // becoming visible proves that the switch request reached it.
    QWidget hardware;
    hardware.setWindowTitle("Hardware Setup");
    ProgramWindow registration(&hardware, "Hardware Class");
    frame()->gadgetAction(CmToHardwareSetupId)->trigger();
    // The request arrives through the event loop, hence the wait instead of an immediate check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hardware.isVisible(); }, 3000));
    EXPECT_EQ(boxes.boxes.size(), 1u);

    changeOperator("NOBODY", "pw");
    hardware.hide();
    w.command(CmToHardwareSetupId);
    w.command(CmToAccessControlId);
    // Something that must not happen needs time to fail: a request sent by mistake could arrive
    // within these 100 ms. The unchanged box count shows that the other command stopped before it
    // looked for its program.
    QTest::qWait(100);
    EXPECT_FALSE(hardware.isVisible()) << "greyed for mask 0";
    EXPECT_EQ(boxes.boxes.size(), 1u);
}
