// The operator's session at the commander: the account's operator logged on without the box at
// start only, the cancelled logons, what the "Operator" topic answers another program (a
// process of its own) as operators come and go, the idle logout closing an open command
// dialog, and the acknowledge hot key under the operator's rights.
#include "client/events/ev_list_box.h"
#include "client/events/ev_response.h"
#include "client/events/ev_trigger.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "common/names.h"
#include "platform/autologoff/autologoff.h"
#include "platform/ipc/shared_mapping.h"
#include "platform/ini/ini.h"
#include "platform/ui/message_box.h"
#include "tests/client/events/event_rows.h"
#include "tests/client/link/report_partner.h"
#include "tests/client/shell/station_site.h"
#include "tests/commander/commander_fixture.h"
#include "tests/commander/event_server.h"

using namespace orvessa;
using client::EvClientListBox;
using test::CommanderTest;
using test::EventServer;

namespace {

// Tests of the logon and logoff, mostly read from the window's event list by the name of the
// response. The response cache outlives a window, so it is emptied on both sides of a test to keep
// one test's responses from the next.
class CommanderSessionTest : public CommanderTest {
protected:
    void SetUp() override {
        CommanderTest::SetUp();
        client::ClearResponseCache();
    }
    void TearDown() override {
        CommanderTest::TearDown();
        client::ClearResponseCache();
    }
    // Call this only once a window is started; the cast expects its event list to be an
    // EvClientListBox.
    EvClientListBox &list() { return *dynamic_cast<EvClientListBox *>(window().EventList()); }
    // Gives the first matching row, or null if there is none. The pointer leads into the list
    // itself, so use it before the list changes.
    const client::EvEvent *listedOf(const std::string &response) {
        for (int row = 0; row < list().Count(); ++row)
            if (list().EventAt(row).Trigger()->responseName == response)
                return &list().EventAt(row);
        return nullptr;
    }
    // The first matching row, or -1 if no event has that response.
    int rowOf(const std::string &response) {
        for (int row = 0; row < list().Count(); ++row)
            if (list().EventAt(row).Trigger()->responseName == response)
                return row;
        return -1;
    }
    // The account's name is an operator's user id.
    std::string osUser = test::AccountName();
};

} // namespace

TEST_F(CommanderSessionTest, TheAccountsOperatorIsLoggedOnAtStartWithoutTheBoxAndOnlyThen) {
    // The operator's id equals the account's name, which is what lets the start do without the
    // box. 0x1FFFF sets all 17 bits of the mask.
    site.addOperators({{osUser, "pw", 0x1FFFF}});
    int dialogs = 0;
    // With no dialog at the start this driver is not used up. It is still waiting when Change
    // Operator opens the box, so the count goes from 0 to 1.
    ui::queueDialogDriver([&](ui::Dialog &d) {
        ++dialogs;
        d.closeWindow(ui::IdCancel);
    });
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().IsLoggedOn(); }, 10000));
    EXPECT_EQ(dialogs, 0) << "no box";
    EXPECT_EQ(caption(), "Commander - USER: " + osUser);
    // The logon event reaches the list some time after the operator is logged on, so it needs a
    // wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listedOf("<Logon>") != nullptr; }, 3000));
    const client::EvEvent &logon = *listedOf("<Logon>");
    EXPECT_EQ(logon.Priority(), 1) << "Urgent, as the built-in response says";
    EXPECT_EQ(logon.Trigger()->stateCode, 304);
    pxEvHistory today(timedate().GetSeconds());
    pxEvHistoryRecord history;
    // The trigger time and the handle together pick out the event's row. Find then fills the
    // record, from which hisState is read.
    history.SetText("hisTimeStampTrig", std::to_string(logon.Trigger()->triggerTime.GetSeconds()));
    history.SetText("hisEHandle", logon.Handle());
    ASSERT_TRUE(today.Find(history));
    EXPECT_STREQ(history.Text("hisState"), "Logon");

    // Change Operator cancelled: the operator stays; the box opened although the account's
    // operator could have been taken.
    window().command(client::CmChangeOperatorId);
    // A fixed wait, since a cancelled change leaves no sign to wait for; a wrong logoff would have
    // time to show.
    QTest::qWait(500);
    EXPECT_EQ(dialogs, 1) << "the box at Change Operator";
    EXPECT_TRUE(window().IsLoggedOn());
    EXPECT_EQ(window().CurrentOperator().userId, osUser);
    EXPECT_EQ(caption(), "Commander - USER: " + osUser);
}

TEST_F(CommanderSessionTest, ACancelledStartUpLogonEndsTheStationWithoutTheQuitQuestion) {
    // The recorder is in place before the start, so every box raised on the way down is seen.
    // Other boxes are allowed; only the quit question is not.
    ui::BoxRecorder boxes;
    queueCancel();
    start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame()->isVisible(); }, 5000));
    for (const auto &box : boxes.boxes)
        EXPECT_NE(box.text, "Are you sure you want to quit Velcor Access?");
    EXPECT_FALSE(window().IsLoggedOn());
}

TEST_F(CommanderSessionTest, TheOperatorTopicAnswersFromTheOperatorLoggedOn) {
    commander::ZandrelWindow &w = commanderLoggedOn();
    EventServer server("IOServer");
    EXPECT_EQ(server.ask("UserId"), "ADMIN");
    EXPECT_EQ(server.ask("Name"), "ADMIN the operator");
    // 131071 is 0x1FFFF in decimal, the full mask.
    EXPECT_EQ(server.ask("Privilege Mask"), "131071");
    w.command(client::CmLogoffId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.IsLoggedOn(); }, 3000));
    // The topic goes on answering after the logoff: the mask falls to 0 and the user id to an
    // empty text, and neither keeps the last operator's value.
    EXPECT_EQ(server.ask("Privilege Mask"), "0") << "nobody logged on";
    EXPECT_EQ(server.ask("UserId"), "");
    EXPECT_EQ(server.ask("TestEvent Started"), "OK");
}

TEST_F(CommanderSessionTest, AnIdleLogoutClosesTheOpenCommandDialog) {
    std::int64_t nowMs = 9000000;
    autologoff::SetClock([&] { return nowMs; });
    // One minute, written before the logon because the watch is started with it. The 60000 ms
    // added below are exactly that minute.
    ini::writeProfileString("Commander Prefs", "LogoffTimeout", "1");
    commander::ZandrelWindow &w = commanderLoggedOn();
    w.command(client::CmDoorId);
    ui::Dialog *door = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The command does not hand back its dialog, so it is looked for among the visible
            // top-level windows.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<ui::Dialog *>(top); d && d->isVisible())
                    door = d;
            return door != nullptr;
        },
        3000));
    // The dialog may be deleted when it closes. The guarded pointer then turns null, so the wait
    // below accepts both a destroyed and a hidden dialog.
    QPointer<ui::Dialog> watched(door);
    nowMs += 60000;
    ASSERT_TRUE(QTest::qWaitFor([&] { return caption() == "Commander - AUTOLOGOUT"; }, 3000)) << caption();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watched || !watched->isVisible(); }, 3000)) << "the command dialog";
    EXPECT_FALSE(w.IsLoggedOn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return listedOf("<Logoff>") != nullptr; }, 3000));
    // The event still names ADMIN, although by then nobody is logged on.
    EXPECT_EQ(listedOf("<Logoff>")->Trigger()->ancillaryText, "User ID: ADMIN");
}

TEST_F(CommanderSessionTest, CtrlShiftAAcknowledgesOnlyWithTheEventsRight) {
    site.addOperators({{"NOACK", "pw", 0x400}});
    commander::ZandrelWindow &w = commanderLoggedOn();
    test::addResponse("Urgent", "1", "0", "Y", "N", "", "Y", "Y");
    const auto unacknowledged = [&] {
        // Counts the "Urgent" rows still open; each comparison adds 0 or 1, as && binds before +=.
        int n = 0;
        for (int row = 0; row < list().Count(); ++row)
            n += list().EventAt(row).Trigger()->responseName == "Urgent" && !list().EventAt(row).IsAcknowledged();
        return n;
    };
    struct Row {
        const char *user;
        bool acknowledges;
    };
    for (const Row &r : {Row{"NOACK", false}, Row{"ADMIN", true}}) {
        if (w.CurrentOperator().userId != r.user) {
            changeOperator(r.user, "pw");
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.CurrentOperator().userId == r.user; }, 5000)) << r.user;
        }
        w.ReceiveEventText(test::eventText("Urgent", "Plant@APM1@Door1", 4, timedate().GetSeconds()));
        // Counted just before the key is pressed, so an event left open in NOACK's turn does not
        // disturb the comparison in ADMIN's.
        const int before = unacknowledged();
        list().SelectRow(rowOf("Urgent"));
        w.UpdateEventButtons();
        frame()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
        QTest::keyClick(w.EventListBox(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        // For NOACK the wait has to run its full 1.5 seconds without the count falling. For ADMIN
        // it ends as soon as one event is acknowledged.
        const bool acknowledged = QTest::qWaitFor([&] { return unacknowledged() < before; }, 1500);
        EXPECT_EQ(acknowledged, r.acknowledges) << r.user;
    }
}

TEST_F(CommanderSessionTest, TheReportManagerIsToldOfTheLogonAndClosedAtTheLogoff) {
    // The partner is started before the logon, so that it is there to be told of the operator.
    test::ReportPartner partner(site.site.root() / "partner.log");
    commander::ZandrelWindow &w = commanderLoggedOn();
    EXPECT_TRUE(partner.said("operator ADMIN")) << "\"wm_kindrel\" and WM_USER+106\n" << partner.log();
    w.command(client::CmLogoffId);
    EXPECT_TRUE(partner.said("got " + std::to_string(client::MsgReportClose) + " 0 0")) << partner.log();
}

TEST_F(CommanderSessionTest, AReportManagerThatCannotBeToldIsClosedAfterTheBox) {
    site.addOperators({{"SUPERVISOR12345", "pw", 0x1FFFF}});
    test::ReportPartner partner(site.site.root() / "partner.log");
    commanderLoggedOn();
    // The first logon must have reached the partner before going on, so that its mapping exists
    // and can be opened below.
    ASSERT_TRUE(partner.said("operator ADMIN")) << partner.log();
    // Someone holds the old mapping: it cannot take the longer user id.
    ipc::SharedMapping held;
    ASSERT_TRUE(held.open(IniVocabulary[IV_FileMappingReports]));
    // Recording starts before the operator changes, because the box is raised by that change. The
    // new id has 15 characters where ADMIN had 5.
    ui::BoxRecorder boxes;
    changeOperator("SUPERVISOR12345", "pw");
    // A fatal failure inside the helper returns only from the helper; the macro makes it end this
    // test as well.
    ASSERT_NO_FATAL_FAILURE(partner.expectClosedAfterTheBox(boxes));
}
