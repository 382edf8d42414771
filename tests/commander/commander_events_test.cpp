// The commander's own events, headless on real table files: the handles it gives, the alert
// and history rows of an arriving event, acknowledge, clear and comment rewriting them, the
// full list, the day tables' roll at midnight and the stored alerts listed again at a restart.
#include "client/events/ev_comment_dialog.h"
#include "client/events/ev_list_box.h"
#include "client/events/ev_response.h"
#include "client/events/ev_windows.h"
#include "commander/commander_events.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/spool_table.h"
#include "common/pxtables/history_rows.h"
#include "platform/archive/archive.h"
#include "platform/dbengine/dbengine.h"
#include "platform/dbengine/write_count.h"
#include "platform/ini/ini.h"
#include "platform/paths/paths.h"
#include "platform/ui/test_hooks.h"
#include "tests/client/events/event_rows.h"
#include "tests/commander/commander_fixture.h"
#include "tests/e2e/archive_run.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/pg_shared.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QTest>
#include <regex>
#include <set>

using namespace orvessa;
using client::EvClientListBox;
using client::EvEvent;
using test::CommanderTest;

namespace {

// Both the starting value of the station's clock and the point the tests count their trigger times
// from, so an event at kNow - 5 lies five seconds in the past until a test moves the clock.
constexpr timedate::Seconds kNow = 1800000000;

// Log and History on, as the commander's responses mostly are.
void addResponse(const std::string &name, const std::string &priority, const std::string &persistent,
                 const std::string &alert) {
    test::addResponse(name, priority, persistent, alert, "N", "", "Y", "Y");
}

// Runs one station against real tables under a clock the test owns. Events go in through
// receive(), the operator's actions through the window, and the results are read twice: from the
// list the station shows, and from the alert and history tables by objects opened for the purpose,
// so a row that exists only in the station's memory does not pass.
class CommanderEventsTest : public CommanderTest {
protected:
    void SetUp() override {
        CommanderTest::SetUp();
        // The lambda captures the fixture and reads its clock member at each call, so a test that
        // assigns clock moves the time the station sees from then on, without setting the clock
        // function again.
        timedate::SetClock([this] { return static_cast<std::time_t>(clock); });
        // Responses are cached for the whole process, so they would outlive a test. Cleared here
        // and in TearDown, so that a response of the same name with other settings is read from
        // its table and not taken from the test before.
        client::ClearResponseCache();
    }
    void TearDown() override {
        CommanderTest::TearDown();
        client::ClearResponseCache();
    }
    commander::ZandrelWindow &startStation() {
        {
            // The operator's logon line goes to history only here, so the list starts empty.
            pxManager manager("Commander");
            // Must exist before the logon, because the logon itself makes an event that looks this
            // response up. Its Alert is N, so the event takes a handle and a history row but no
            // place in the list.
            test::addResponse("<Logon>", "1", "4", "N");
        }
        // The four responses below cover the cases the tests choose from, a smaller number being
        // more urgent: Urgent (1) has no persistent priority and is cleared when acknowledged,
        // Kept (2) stays and drops to 3, Low (4) sorts below both even then, and Quiet goes to
        // history only.
        commander::ZandrelWindow &w = commanderLoggedOn();
        addResponse("Urgent", "1", "0", "Y");
        addResponse("Kept", "2", "3", "Y");
        addResponse("Low", "4", "0", "Y");
        addResponse("Quiet", "1", "0", "N");
        return w;
    }
    EvClientListBox &list() { return *dynamic_cast<EvClientListBox *>(window().EventList()); }
    // Feeds the text through the commander's own entry point, so parsing, handle, rows and listing
    // all run. The point is written network@APM@point, and time becomes the trigger, which callers
    // need again as half of the history key.
    void receive(const std::string &response, timedate::Seconds time, const std::string &point = "Door1") {
        commander().ReceiveEventText(test::eventText(response, "Plant@APM1@" + point, 4, time));
    }
    // Finds by handle alone and fills row in place. The fields of row mean something only when the
    // result is true, which is why the tests assert it before they read any.
    static bool alertRow(const std::string &handle, pxAlertRecord &row) {
        pxEvAlert alerts;
        row.SetText("EHandle", handle);
        return alerts.Find(row);
    }
    // The trigger does two jobs: it picks the day table and it is the first half of the key. It
    // must be the event's exact trigger time, since a second off finds nothing. Both key fields
    // are set at each call, so one record can serve for several look-ups.
    static bool historyRow(timedate::Seconds trigger, const std::string &handle, pxEvHistoryRecord &row) {
        pxEvHistory day(trigger);
        row.SetText("hisTimeStampTrig", std::to_string(trigger));
        row.SetText("hisEHandle", handle);
        return day.Find(row);
    }
    static int alertCount() {
        pxEvAlert alerts;
        pxAlertRecord row;
        int n = 0;
        // A record with no field set selects the whole table, so the steps of the loop are the
        // number of stored alerts. The selection is ended explicitly before the count is returned.
        for (bool more = alerts.SelectWhere(row); more; more = alerts.SelectNext(row))
            ++n;
        alerts.SelectEnd();
        return n;
    }
    // The acknowledge as the operator presses it: the selected row.
    void acknowledgeRow(int row) {
        // CmAcknowledge works on the selection, so the row is selected first. Row numbers hold
        // only until the call: the event may leave the list or move to another place, so tests
        // that need it later note its handle beforehand.
        list().SelectRow(row);
        window().CmAcknowledge();
    }

    // In the seconds the clock function hands out, which need not have the same zero as
    // timedate::Seconds. Tests that compare a stamp written by the station read it back through
    // timedate instead of computing it from here.
    std::int64_t clock = kNow;
};

} // namespace

// Follows the handle counter from 40: the logon line takes 40, Urgent 41 and Quiet 42. The unknown
// response and the _TEST_ text take none, so Low gets 43. A gap or a repeat at the end would show
// that one of the steps between took a handle it should not have.
TEST_F(CommanderEventsTest, AnArrivingEventGetsItsHandleItsRowsAndItsPlace) {
    ini::writeProfileString("Commander", "EventHandle", "40"); // 40 for the logon line
    startStation();
    ui::BoxRecorder boxes;
    receive("Urgent", kNow - 5);
    ASSERT_EQ(list().Count(), 1);
    const EvEvent &event = list().EventAt(0);
    EXPECT_EQ(event.Handle(), "0000041") << "seven digits";
    pxAlertRecord alert;
    ASSERT_TRUE(alertRow("0000041", alert));
    // The 0x40 in the low half is the beep, which an acknowledgement takes off again, and bit 0,
    // the acknowledged mark, is still clear.
    EXPECT_STREQ(alert.Text("Flags"), "f0040") << "Log and History at both halves, beeping";
    EXPECT_STREQ(alert.Text("EName"), "Urgent");
    pxEvHistoryRecord history;
    ASSERT_TRUE(historyRow(kNow - 5, "0000041", history));
    // Comment N and an empty operator are the state of a fresh row. A comment turns the first to Y
    // and an acknowledgement fills the second, so later tests can tell from these two fields what
    // has reached the row.
    EXPECT_STREQ(history.Text("hisComment"), "N");
    EXPECT_STREQ(history.Text("hisOpAck"), "");

    receive("Quiet", kNow - 4);
    EXPECT_EQ(list().Count(), 1) << "Alert N is not listed";
    pxAlertRecord quiet;
    EXPECT_FALSE(alertRow("0000042", quiet)) << "nor stored as an alert";
    EXPECT_TRUE(historyRow(kNow - 4, "0000042", history)) << "but in history";

    const std::string unknown = test::eventText("Nobody", "Plant@APM1@Door1", 4, kNow);
    commander().ReceiveEventText(unknown);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Unable to find exception \"" + unknown + "\"") << "the whole text";
    EXPECT_EQ(alertCount(), 1) << "nothing stored for an unknown response";
    // Has to be checked before Low arrives below: that event has the trigger kNow too and takes
    // handle 43, so it makes the very row that must be missing here.
    EXPECT_FALSE(historyRow(kNow, "0000043", history)) << "and no handle taken";

    commander().ReceiveEventText("_TEST_");
    EXPECT_EQ(list().Count(), 1);
    receive("Low", kNow);
    EXPECT_EQ(list().EventAt(0).Handle(), "0000041") << "Urgent stays on top";
    EXPECT_EQ(list().EventAt(1).Handle(), "0000043") << "a failed response took no handle";
}

// Takes one event through its whole life: priority 2 on arrival, 3 after the first
// acknowledgement, two comments while it is kept, and gone after the second acknowledgement. After
// each step the list, the alert row and the history row are held against one another.
TEST_F(CommanderEventsTest, AcknowledgeKeepsOrClearsAndACommentRewritesItsRows) {
    startStation();
    receive("Kept", kNow - 60);
    const std::string handle = list().EventAt(0).Handle();
    // Moved on by seven seconds so that the acknowledgement's stamp cannot be mistaken for the
    // time the station started or for the event's trigger. The expected value is then read through
    // timedate, in the scale the station writes.
    clock = kNow + 7;
    const timedate::Seconds ackAt = timedate().GetSeconds();
    acknowledgeRow(0);
    ASSERT_EQ(list().Count(), 1) << "kept at its persistent priority";
    EXPECT_EQ(list().EventAt(0).Priority(), 3);
    pxAlertRecord alert;
    ASSERT_TRUE(alertRow(handle, alert));
    // The mask takes the acknowledged bit 0x1 and the beep bit 0x40 together, so one comparison
    // proves that the first was set and the second removed; the Log and History bits above them
    // are left out.
    EXPECT_EQ(std::strtoul(alert.Text("Flags"), nullptr, 16) & 0x41, 0x1u) << "acknowledged, no longer beeping";
    pxEvHistoryRecord history;
    ASSERT_TRUE(historyRow(kNow - 60, handle, history));
    EXPECT_STREQ(history.Text("hisOpAck"), "ADMIN");
    EXPECT_STREQ(history.Text("hisTimeStampAck"), std::to_string(ackAt).c_str());
    EXPECT_EQ(std::string(history.Text("hisDateTimeAck")), pxDateTimeText(ackAt));

    for (const char *comment : {"first look", "called the guard"}) {
        // Queued before the command, because the comment dialog is filled in and closed while
        // CommentSelectedEvent is still running; a driver queued afterwards would come too late.
        ui::queueDialogDriver([comment](ui::Dialog &d) {
            auto *edit = d.control<QLineEdit>(client::EvCmntDialog::CommentEditId);
            edit->setText(comment);
            QTest::mouseClick(d.control<QPushButton>(ui::IdOk), Qt::LeftButton);
        });
        // No row is selected again here: the command relies on the selection that
        // acknowledgeRow(0) left, on the one event of the list.
        window().CommentSelectedEvent();
        ASSERT_TRUE(alertRow(handle, alert)) << comment;
        EXPECT_STREQ(alert.Text("CommentText"), comment);
        ASSERT_TRUE(historyRow(kNow - 60, handle, history));
        EXPECT_STREQ(history.Text("hisComment"), "Y");
        pxEvComment comments(kNow - 60);
        pxEvCommentRecord row;
        int rows = 0;
        // The day's comment table is read whole, not by key. This event is the only one with a
        // comment, so a second row could only come from the second comment being added beside the
        // first instead of replacing it.
        for (bool more = comments.SelectWhere(row); more; more = comments.SelectNext(row)) {
            ++rows;
            EXPECT_STREQ(row.Text("commCommentText"), comment);
        }
        comments.SelectEnd();
        EXPECT_EQ(rows, 1) << "a second comment replaces the row: " << comment;
    }

    acknowledgeRow(0);
    EXPECT_EQ(list().Count(), 0) << "a second acknowledge clears";
    EXPECT_FALSE(alertRow(handle, alert)) << "and its row goes";
}

// The list holds 75 events, and an arriving one is ranked with them before the least urgent of the
// 76 is cleared. Two cases matter: a newcomer that pushes out the bottom row, and a newcomer that
// is itself the least urgent and so never stays.
TEST_F(CommanderEventsTest, AFullListClearsTheLeastUrgentOfAllSeventySix) {
    startStation();
    for (int i = 0; i < 75; ++i)
        receive("Low", kNow - 1000 + i, "L" + std::to_string(i));
    ASSERT_EQ(list().Count(), 75);
    // Among equal priorities the newest is on top, so row 74 is the first event sent, L0, with the
    // trigger kNow - 1000.
    const std::string bottom = list().EventAt(74).Handle();
    const timedate::Seconds bottomTime = kNow - 1000;
    receive("Urgent", kNow);
    EXPECT_EQ(list().Count(), 75);
    EXPECT_EQ(list().EventAt(0).Priority(), 1) << "the Urgent newcomer on top";
    pxAlertRecord alert;
    EXPECT_FALSE(alertRow(bottom, alert)) << "the oldest Low cleared";
    pxEvHistoryRecord history;
    ASSERT_TRUE(historyRow(bottomTime, bottom, history));
    EXPECT_STREQ(history.Text("hisOpAck"), "ADMIN") << "acknowledged by the logged-on operator";
    // 75 stored Low, less the one cleared, plus the Urgent: the table follows the list and keeps
    // no row for an event that left it.
    EXPECT_EQ(alertCount(), 75);

    // 74 Low and one Urgent: make them all Urgent, then a Low newcomer is the least urgent.
    for (int i = 0; i < 75; ++i)
        receive("Urgent", kNow + 1 + i, "U" + std::to_string(i));
    for (int i = 0; i < 75; ++i)
        ASSERT_EQ(list().EventAt(i).Priority(), 1) << "row " << i;
    const int stored = alertCount();
    // Newest of all, yet it is the one to go: priority is compared before age. Its alert row goes
    // with it, so the stored count is the same as before.
    receive("Low", kNow + 500, "late");
    EXPECT_EQ(list().Count(), 75);
    for (int i = 0; i < 75; ++i)
        ASSERT_EQ(list().EventAt(i).Priority(), 1) << "no Urgent gave way, row " << i;
    EXPECT_EQ(alertCount(), stored) << "the cleared newcomer left no row";
}

// Stops and starts the station over the same tables and compares handles, order and priorities.
// The acknowledged Kept is the interesting row: it must come back at 3, its persistent priority,
// and not at the 2 its response names.
TEST_F(CommanderEventsTest, ARestartListsTheStoredAlertsAgain) {
    startStation();
    receive("Low", kNow - 30, "A");
    receive("Urgent", kNow - 20, "B");
    receive("Kept", kNow - 10, "C");
    // The rows are Urgent (1), Kept (2) and Low (4). Kept drops to 3, which is still between the
    // other two, so it stays at row 1, where the check after the restart looks for it.
    acknowledgeRow(1); // Kept: acknowledged, listed at 3
    std::vector<std::pair<std::string, int>> before;
    for (int i = 0; i < list().Count(); ++i)
        before.emplace_back(list().EventAt(i).Handle(), list().EventAt(i).Priority());
    ASSERT_EQ(before.size(), 3u);
    stop();

    start();
    // The timer sets off the reload, which goes on in the message loop; the wait below keeps that
    // loop turning until the three rows are in.
    window().OnTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list().Count() == 3; }, 10000));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list().EventAt(i).Handle(), before[static_cast<std::size_t>(i)].first) << "row " << i;
        EXPECT_EQ(list().EventAt(i).Priority(), before[static_cast<std::size_t>(i)].second) << "row " << i;
    }
    EXPECT_TRUE(list().EventAt(1).IsAcknowledged()) << "bit 0 of the stored flags";
    const std::string next = commander().Events()->NewHandle();
    // Handles are compared as text, which agrees with their order as numbers because they are
    // padded with zeros to the same width.
    for (const auto &[handle, priority] : before)
        EXPECT_GT(next, handle) << "no handle repeats";
}

// The reload rebuilds its triggers through table "point" and finds their history rows in the
// day tables, each opened once for it: held while the reload runs, let go at its end.
TEST_F(CommanderEventsTest, AReloadHoldsThePointAndDayTablesOnlyWhileItRuns) {
    startStation();
    test::addPoint("In5", "Input", "105");
    test::addInputPoint("In5", "Forced Open");
    receive("Urgent", kNow - 30);
    // Written straight into the alert table, so neither this alert nor the next has a history row.
    // The reload has to find the day table for them as well as the point they name.
    test::addAlert("0000901", "Urgent", "f0000", kNow - 20, "2", "In5"); // its history comes at the reload
    test::addAlert("0000902", "Kept", "f0000", kNow - 10, "4", "In5");
    stop();

    start();
    const std::string points = pxPoint().FullPath(), today = pxEvHistory(kNow).FullPath();
    // Both tables must be free before the timer. Otherwise finding them in use further down would
    // not prove that it was the reload that opened them.
    ASSERT_FALSE(dbengine::tableInUse(points));
    ASSERT_FALSE(dbengine::tableInUse(today));
    // With a slice of zero the reload gives way to the message loop after a row. OnTimer then
    // returns with rows still to come, and the tables can be seen held; with a longer slice three
    // rows might be done before the first look.
    list().SetReloadSlice(std::chrono::milliseconds(0));
    window().OnTimer();
    ASSERT_TRUE(list().IsLoading()) << "one row a message";
    EXPECT_TRUE(dbengine::tableInUse(points)) << "point, while the reload runs";
    EXPECT_TRUE(dbengine::tableInUse(today)) << "today's history, while the reload runs";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list().IsLoading(); }, 10000));
    EXPECT_FALSE(dbengine::tableInUse(points)) << "point, after the reload";
    EXPECT_FALSE(dbengine::tableInUse(today)) << "today's history, after the reload";

    ASSERT_EQ(list().Count(), 3);
    int row = -1;
    // row only receives the place where the handle was found. The checks are on the trigger the
    // reload rebuilt, which the alert row does not hold in this form: kind, state text and number
    // come from the point tables.
    const auto *opened = dynamic_cast<const EvEvent *>(list().FindByHandle("0000901", row));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Trigger()->pointKind, client::EvInputPoint);
    EXPECT_EQ(opened->Trigger()->stateText, "Forced Open") << "the input point's own name for the state";
    EXPECT_EQ(opened->AncillaryText(), "5") << "the input's number, from the point's address";
    pxEvHistoryRecord history;
    EXPECT_TRUE(historyRow(kNow - 20, "0000901", history));
    const auto *kept = dynamic_cast<const EvEvent *>(list().FindByHandle("0000902", row));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Trigger()->pointKind, client::EvInputPoint);
}

// Deletes a response while the station is down, with an alert that names it still stored. The
// reload cannot rebuild that event, so it tells the operator, drops the row and goes on with the
// others: Urgent is listed as usual.
TEST_F(CommanderEventsTest, AStoredAlertWhoseResponseWentIsReportedAndItsRowDropped) {
    startStation();
    receive("Urgent", kNow - 20, "B");
    receive("Low", kNow - 10, "A");
    const std::string low = list().EventAt(1).Handle();
    stop();
    {
        pxManager manager("Commander");
        pxException table;
        pxExceptionRecord row;
        row.SetText("Name", "Low");
        table.Delete(row);
    }
    // Without it the first station's copy of Low would still be in memory, and the reload would
    // find the response although its table row is gone.
    client::ClearResponseCache(); // as a new process starts
    // Set up before the start, because the box comes up during the reload and the wait below looks
    // for it here.
    ui::BoxRecorder boxes;
    start();
    window().OnTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.boxes.empty() && list().Count() == 1; }, 10000));
    EXPECT_EQ(boxes.boxes[0].text, "Unable to find exception \"Low\"");
    pxAlertRecord alert;
    EXPECT_FALSE(alertRow(low, alert));
}

// Two things that must not depend on other state: an event of priority 4 is listed though
// EvDisplay names only 1, and an alert with no history row, put into the table by hand, is given
// one when the station loads it.
TEST_F(CommanderEventsTest, EveryPriorityIsListedAndAnAlertWithoutItsHistoryGetsItAtTheReload) {
    ini::writeProfileString("Commander Prefs", "EvDisplay", " 1");
    startStation();
    receive("Low", kNow - 10, "A");
    EXPECT_EQ(list().Count(), 1) << "a priority not in EvDisplay is still listed";
    test::addAlert("0000900", "Urgent", "F0000", kNow - 5, "4", "B"); // cut short before its history
    stop();
    start();
    window().OnTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list().Count() == 2; }, 10000));
    pxEvHistoryRecord history;
    // Found under the alert's own trigger and handle, so the reload filed it in the day of the
    // event. The network and the N for no comment show that the row was filled from the alert and
    // not just given its key.
    ASSERT_TRUE(historyRow(kNow - 5, "0000900", history)) << "written from the alert";
    EXPECT_STREQ(history.Text("hisNet"), "Plant");
    EXPECT_STREQ(history.Text("hisComment"), "N");
}

// The days roll only when both the event and the clock are past midnight. The first event is ten
// seconds into tomorrow while the clock is still in today, so the day stays; the second comes
// after the clock has crossed, and it moves Today on.
TEST_F(CommanderEventsTest, AnEventOfTomorrowAfterMidnightRollsTheDayTables) {
    startStation();
    const timedate::Seconds today = timedate(kNow).StartOfDay();
    const timedate::Seconds tomorrow = today + timedate::kSecondsPerDay;
    receive("Urgent", tomorrow + 10);
    EXPECT_EQ(commander().Events()->Today(), today) << "the clock is still before midnight";
    // Adds the distance from the present time to half a minute past midnight, both taken in
    // timedate seconds. A difference is the same in either scale, so the sum is right even when
    // the two do not share a zero.
    clock += tomorrow + 30 - timedate().GetSeconds(); // the clock is in epoch seconds
    receive("Urgent", tomorrow + 20, "D2");
    EXPECT_EQ(commander().Events()->Today(), tomorrow);
    EXPECT_EQ(ini::profileString("Commander", "Today", ""), std::to_string(tomorrow));
    pxEvHistoryRecord history;
    EXPECT_TRUE(historyRow(tomorrow + 20, list().EventAt(0).Handle(), history));
    // The station keeps the day before, the day and the day after open. When the day becomes
    // tomorrow, the table for the day after that has to be made, and this looks for its file.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(site.data()) /
                                        (DailyTableName("hi", pxDayOf(tomorrow + timedate::kSecondsPerDay)) + ".db")))
        << "the new day after's table";
}

// Handles of the rows of a day's history file; none when the file is gone.
std::set<std::string> handlesIn(const std::filesystem::path &file) {
    std::set<std::string> handles;
    // Asked first, so that looking into a day never opens a table that is not there. An empty set
    // therefore stands for a missing file as well as for an empty day.
    if (!std::filesystem::exists(file))
        return handles;
    pxEvHistory day(file.stem().string(), file.parent_path().string().c_str());
    pxEvHistoryRecord row;
    for (bool more = day.SelectWhere(row); more; more = day.SelectNext(row))
        handles.insert(row.Text("hisEHandle"));
    day.SelectEnd();
    return handles;
}

// The night's run comes after midnight, before any event of the new day has rolled the
// station's days: the run deletes the archived days and makes the tables around the clock's
// day. The station opens those again, around the clock's day, and makes no archived day anew.
TEST_F(CommanderEventsTest, AfterTheNightsRunTheDayTablesAreTheClocksDays) {
    const std::filesystem::path archives = site.site.root() / "archives";
    std::filesystem::create_directories(archives);
    site.writeIni("NoLoadIOServer=0\nArchiveDir=" + archives.string() +
                  "\n[Network]\nServerName=.\n[Badge]\nEnabled=N\n");
    startStation();
    window().OnTimer();
    // Quiet leaves no alert. The archiver makes a day's history again from stored alerts, so this
    // event cannot bring its old day back after the run.
    receive("Quiet", kNow - 10);
    const timedate::Seconds started = timedate(kNow).StartOfDay(), next = started + timedate::kSecondsPerDay;
    clock = next + 2 * 3600; // 2 am of the next day
    test::ArchiveFromTheStation(window());

    const std::filesystem::path dayBefore = pxEvHistory(started - timedate::kSecondsPerDay).FullPath();
    EXPECT_FALSE(std::filesystem::exists(dayBefore)) << "an archived day made anew";
    ASSERT_NE(commander().DayTable(1), nullptr);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(commander().DayTable(i)->FullPath(),
                  pxEvHistory(next + (static_cast<timedate::Seconds>(i) - 1) * timedate::kSecondsPerDay).FullPath())
            << "day table " << i;
    EXPECT_EQ(ini::profileString("Commander", "Today", ""), std::to_string(next));
    // Counted as a difference, since the new day's table may already hold rows from the run
    // itself.
    const std::size_t rows = handlesIn(pxEvHistory(next).FullPath()).size();
    receive("Quiet", next + 3 * 3600, "Late");
    EXPECT_EQ(handlesIn(pxEvHistory(next).FullPath()).size(), rows + 1) << "an event of the day goes to its table";
}

// Sends 50 events, an acknowledgement and a comment while the archiver has the day tables. They
// must wait in the spool, leave the day file alone, and be in the new day file once the run is
// over, in a state as if they had been written directly.
TEST_F(CommanderEventsTest, FiftyEventsDuringAnArchivingRunReachTheDayTablesAfterIt) {
    const std::filesystem::path archives = site.site.root() / "archives";
    std::filesystem::create_directories(archives);
    site.writeIni("NoLoadIOServer=0\nArchiveDir=" + archives.string() +
                  "\n[Network]\nServerName=.\n[Badge]\nEnabled=N\n");
    startStation();
    window().OnTimer(); // the reload of the (no) stored alerts is done before the run
    const std::filesystem::path day = pxEvHistory(kNow).FullPath();
    // Measured, not assumed, so the count further down depends only on the three events sent after
    // it.
    const std::size_t logon = handlesIn(day).size(); // the operator's logon line
    // History only before the run: the archiver rebuilds a day's history from the stored alerts.
    for (int i = 0; i < 3; ++i)
        receive("Quiet", kNow - 3000 + i, "B" + std::to_string(i));
    const std::set<std::string> before = handlesIn(day);
    ASSERT_EQ(before.size(), logon + 3);
    std::set<std::string> during;

    std::string acknowledged, commented;
    client::TArchiveDialog::StepHook = [&](const char *step) {
        // The hook is called at several steps of the run. The work is done at the one named told,
        // when the station has already given up its day tables, as the first check inside
        // confirms.
        if (std::string(step) != "told")
            return;
        EXPECT_EQ(commander().DayTable(1), nullptr) << "the day tables closed";
        for (int i = 0; i < 50; ++i) {
            receive("Kept", kNow - 2000 + i, "D" + std::to_string(i));
            during.insert(list().EventAt(0).Handle());
        }
        // Row 0 is the newest of the 50, D49. Acknowledged, it drops from 2 to 3 and goes below
        // the 49 others to row 49, which brings D48 to row 0: that one gets the comment. Hence the
        // triggers kNow - 2000 + 49 and + 48 in the look-ups after the run.
        acknowledged = list().EventAt(0).Handle();
        acknowledgeRow(0);
        EXPECT_EQ(list().EventAt(49).Handle(), acknowledged) << "kept at its persistent priority";
        EXPECT_TRUE(list().EventAt(49).IsAcknowledged()) << "the acknowledgement waits in the spool, so it is done";
        commented = list().EventAt(0).Handle();
        ui::queueDialogDriver([](ui::Dialog &d) {
            d.control<QLineEdit>(client::EvCmntDialog::CommentEditId)->setText("during the run");
            QTest::mouseClick(d.control<QPushButton>(ui::IdOk), Qt::LeftButton);
        });
        list().SelectRow(0);
        window().CommentSelectedEvent();
        EXPECT_EQ(SpoolTable().RecordCount(), 52) << "50 rows, an acknowledgement and a comment wait";
        EXPECT_EQ(handlesIn(day), before) << "no row while the run goes on";
    };
    test::ArchiveFromTheStation(window());
    // The hook holds references to this test's locals, so it must be emptied before they go out of
    // scope; the next run would otherwise call into them.
    client::TArchiveDialog::StepHook = {};
    ASSERT_EQ(during.size(), 50u);

    EXPECT_EQ(SpoolTable().RecordCount(), 0) << "written after the run";
    // Equal, not merely included: the logon line and the three Quiet events are in the archive and
    // have no alert to be made again from, so they must not be in the new file.
    EXPECT_EQ(handlesIn(day), during) << "the day made afresh holds what came during the run";
    ASSERT_NE(commander().DayTable(1), nullptr) << "the day tables open again";
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(std::filesystem::exists(commander().DayTable(i)->FullPath())) << "day table " << i << " made";
    EXPECT_TRUE(std::filesystem::exists(archives / (day.stem().string() + ".zip"))) << "what came before is archived";
    pxEvHistoryRecord history;
    ASSERT_TRUE(historyRow(kNow - 2000 + 49, acknowledged, history));
    EXPECT_STREQ(history.Text("hisOpAck"), "ADMIN");
    const timedate::Seconds commentedAt = kNow - 2000 + 48;
    ASSERT_TRUE(historyRow(commentedAt, commented, history));
    EXPECT_STREQ(history.Text("hisComment"), "Y");
    pxEvComment comments(commentedAt);
    pxEvCommentRecord comment;
    comment.SetText("commTimeStampTrig", std::to_string(commentedAt));
    comment.SetText("commEHandle", commented);
    ASSERT_TRUE(comments.Find(comment));
    EXPECT_STREQ(comment.Text("commCommentText"), "during the run");

    receive("Urgent", kNow - 10, "after");
    EXPECT_TRUE(historyRow(kNow - 10, list().EventAt(0).Handle(), history)) << "written at once again";
    EXPECT_EQ(SpoolTable().RecordCount(), 0);
}

namespace {

// The history row of a handle in a daily table file, when the file holds it.
bool rowIn(const std::filesystem::path &file, const std::string &trigger, const std::string &handle,
           pxEvHistoryRecord &row) {
    if (!std::filesystem::exists(file))
        return false;
    // Opens the table by file name and directory instead of by day, so the same look-up serves the
    // live day and a copy unpacked from an archive. A missing file gives false, the same as a
    // missing row.
    pxEvHistory day(file.filename().string(), file.parent_path().string().c_str());
    row.SetText("hisTimeStampTrig", trigger);
    row.SetText("hisEHandle", handle);
    return day.Find(row);
}

// The day's history table of an archive, unpacked beside it.
std::filesystem::path unpackedDay(const std::filesystem::path &zip, const std::filesystem::path &into) {
    std::filesystem::create_directories(into);
    // The zip and its member share a stem, so the member's name is the archive's with .db in place
    // of .zip. A failed extraction is reported here, and the path is still returned; rowIn then
    // finds no file there and gives false.
    const std::string name = zip.stem().string() + ".db";
    EXPECT_TRUE(archive::extractMembers(zip.string(), {{name, (into / name).string()}}).ok()) << zip;
    return into / name;
}

} // namespace

// An event whose day a run has just archived and deleted is commented and acknowledged (which
// clears it, so no alert is left to make its history again): both reach the event's row after
// the run, and the next run puts them into the day's archive. An event acknowledged before the
// run keeps its alert, and the history the run makes again from it keeps the acknowledgement.
TEST_F(CommanderEventsTest, ACommentAndAnAcknowledgementOfAnEventJustArchivedReachItsRow) {
    const std::filesystem::path archives = site.site.root() / "archives";
    std::filesystem::create_directories(archives);
    site.writeIni("NoLoadIOServer=0\nArchiveDir=" + archives.string() +
                  "\n[Network]\nServerName=.\n[Badge]\nEnabled=N\n");
    startStation();
    window().OnTimer();
    const timedate::Seconds at = kNow - 3000;
    receive("Kept", at - 10, "K");
    const std::string kept = list().EventAt(0).Handle(), keptTrigger = std::to_string(at - 10);
    // Kept falls to 3 and remains in the list with its alert. Urgent, received next, is therefore
    // at row 0 when the hook below selects that row.
    acknowledgeRow(0);
    receive("Urgent", at, "U");
    const std::string handle = list().EventAt(0).Handle(), trigger = std::to_string(at);
    ASSERT_EQ(list().Count(), 2);
    const std::filesystem::path day = pxEvHistory(at).FullPath();
    const std::filesystem::path zip = archives / (day.stem().string() + ".zip");
    pxEvHistoryRecord history;
    ASSERT_TRUE(rowIn(day, trigger, handle, history));

    bool done = false;
    client::TArchiveDialog::StepHook = [&](const char *step) {
        // The step is reported for more than one day, so the hook waits for the report after which
        // this event's day file is gone. done lets the work happen once; later steps return here.
        if (done || std::string(step) != "day archived" || std::filesystem::exists(day))
            return;
        done = true;
        ASSERT_TRUE(std::filesystem::exists(zip));
        ui::queueDialogDriver([](ui::Dialog &d) {
            d.control<QLineEdit>(client::EvCmntDialog::CommentEditId)->setText("seen on camera");
            QTest::mouseClick(d.control<QPushButton>(ui::IdOk), Qt::LeftButton);
        });
        list().SelectRow(0);
        window().CommentSelectedEvent();
        // Comes after the comment on purpose: Urgent has no persistent priority, so its
        // acknowledgement takes it off the list and there would be no row left to comment.
        acknowledgeRow(0);
        EXPECT_EQ(list().Count(), 1) << "acknowledged and gone";
        EXPECT_EQ(SpoolTable().RecordCount(), 2) << "the comment and the acknowledgement wait";
    };
    test::ArchiveFromTheStation(window());
    client::TArchiveDialog::StepHook = {};
    // The checks inside the hook run only if the awaited step came. Without this line a run that
    // never archived the day would pass them by in silence.
    ASSERT_TRUE(done) << "the day was archived";
    ASSERT_TRUE(rowIn(day, keptTrigger, kept, history)) << "made again from its alert";
    EXPECT_STREQ(history.Text("hisOpAck"), "ADMIN");
    EXPECT_STRNE(history.Text("hisDateTimeAck"), "");
    EXPECT_EQ(SpoolTable().RecordCount(), 0) << "written after the run";

    ASSERT_TRUE(rowIn(day, trigger, handle, history)) << "the event's row is in its day again";
    EXPECT_STREQ(history.Text("hisOpAck"), "ADMIN");
    EXPECT_STRNE(history.Text("hisTimeStampAck"), "");
    EXPECT_STREQ(history.Text("hisComment"), "Y");
    EXPECT_STREQ(history.Text("hisPoint"), "U") << "the archived row, not a bare one";
    pxEvComment comments(at);
    pxEvCommentRecord comment;
    comment.SetText("commTimeStampTrig", trigger);
    comment.SetText("commEHandle", handle);
    ASSERT_TRUE(comments.Find(comment));
    EXPECT_STREQ(comment.Text("commCommentText"), "seen on camera");

    // The first run's archive was packed before the comment and the acknowledgement reached the
    // row. A second run has to pack the day again with both in it, under the same zip name.
    test::ArchiveFromTheStation(window());
    const std::filesystem::path archived = unpackedDay(zip, site.site.root() / "unpacked");
    ASSERT_TRUE(rowIn(archived, trigger, handle, history)) << "the next run's archive holds it";
    EXPECT_STREQ(history.Text("hisOpAck"), "ADMIN");
    EXPECT_STREQ(history.Text("hisComment"), "Y");
    ASSERT_TRUE(rowIn(archived, keptTrigger, kept, history));
    EXPECT_STREQ(history.Text("hisOpAck"), "ADMIN");
}

// The history is written first and the alert row second, so a station may stop between the two.
// The reload must then take the history's word and finish the alert: Kept is marked acknowledged
// at 3, and Urgent, with no persistent priority, is removed.
TEST_F(CommanderEventsTest, AReloadFinishesAnAcknowledgementThatOnlyTheHistoryHolds) {
    startStation();
    receive("Kept", kNow - 30, "K");
    receive("Urgent", kNow - 20, "U");
    const std::string urgent = list().EventAt(0).Handle(), kept = list().EventAt(1).Handle();
    stop();
    // What a station stopped between the history's acknowledgement and the alert row leaves.
    const std::string ackAt = std::to_string(kNow - 5);
    {
        pxManager manager("Commander");
        for (const auto &[handle, trigger] : {std::pair{kept, kNow - 30}, std::pair{urgent, kNow - 20}}) {
            pxEvHistory day(trigger);
            pxEvHistoryRecord row;
            row.SetText("hisTimeStampTrig", std::to_string(trigger));
            row.SetText("hisEHandle", handle);
            // Finds the row by the two key fields and stores what the callback changed when it
            // returns true. The alert rows are left as they were, still unacknowledged, which
            // makes the half-done state.
            ASSERT_TRUE(day.Modify(row, [&](pxRecord &r) {
                pxSetText(r, pxEvHistoryRecord::Index("hisOpAck"), "ADMIN");
                pxSetText(r, pxEvHistoryRecord::Index("hisTimeStampAck"), ackAt);
                return true;
            })) << handle;
        }
    }
    start();
    window().OnTimer();
    // Waits for the table as well as the list, since clearing Urgent has to show in both. Two
    // events were stored, so one left means that the reload has dealt with it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alertCount() == 1 && list().Count() == 1; }, 10000));
    const EvEvent &event = list().EventAt(0);
    EXPECT_EQ(event.Handle(), kept);
    EXPECT_TRUE(event.IsAcknowledged()) << "finished from the history";
    EXPECT_EQ(event.Priority(), 3) << "at its persistent priority";
    pxAlertRecord alert;
    ASSERT_TRUE(alertRow(kept, alert));
    EXPECT_EQ(std::strtoul(alert.Text("Flags"), nullptr, 16) & 0x1, 0x1u) << "the alert row finished too";
    EXPECT_FALSE(alertRow(urgent, alert)) << "no persistent priority: cleared";
    for (const auto &[handle, trigger] : {std::pair{kept, kNow - 30}, std::pair{urgent, kNow - 20}}) {
        pxEvHistoryRecord history;
        ASSERT_TRUE(historyRow(trigger, handle, history));
        EXPECT_STREQ(history.Text("hisOpAck"), "ADMIN") << handle;
        // The stamp is kNow - 5 while the clock stands at kNow. A reload that acknowledged the
        // events afresh instead of finishing them would leave a different time here.
        EXPECT_EQ(history.Text("hisTimeStampAck"), ackAt) << "the stored time stays: " << handle;
    }
}

// A table file's commit reaches the disk with a sync of its -wal: the history's acknowledgement
// is synced before the alert row it lets change or go, so a power cut never keeps the alert's
// change without it.
TEST_F(CommanderEventsTest, AnAcknowledgementIsSyncedInTheHistoryBeforeItsAlertRowChanges) {
    startStation();
    receive("Kept", kNow - 60);
    receive("Urgent", kNow - 50, "D2");
    const std::string day = pxEvHistory(kNow - 60).FullPath();
    const std::string alerts = pxEvAlert().FullPath();
    // Kept, at row 1, comes first: it drops to 3 and stays below Urgent, so row 0 is still Urgent
    // at the second pass. The two passes cover an alert row that is rewritten and one that is
    // deleted.
    for (int row : {1, 0}) {
        SCOPED_TRACE(list().EventAt(row).Handle());
        // The counters belong to a file and run on through the test, so each pass notes where they
        // stand and looks only at the growth.
        const std::uint64_t historyBefore = dbengine::localWriteCount(day);
        const std::uint64_t alertsBefore = dbengine::localWriteCount(alerts);
        acknowledgeRow(row);
        EXPECT_GT(dbengine::localWriteCount(day), historyBefore) << "the acknowledgement written";
        EXPECT_GT(dbengine::localWriteCount(alerts), alertsBefore) << "and the alert row changed";
        // All writes to the day file counted so far have been synced by the time the command
        // returns; one still waiting would make the two numbers differ.
        EXPECT_EQ(dbengine::localWritesSynced(day), dbengine::localWriteCount(day)) << "the history synced";
    }
    EXPECT_EQ(list().Count(), 1) << "the kept one stays";
}

// The client puts its database drive before a stored file name; the commander shows the file
// the name names.
TEST_F(CommanderEventsTest, InstructionsAndGraphicsAreTheFilesNamedAsStoredAndAutoDisplayShowsIt) {
    const std::filesystem::path onF = paths::hostPath("F:\\data");
    std::filesystem::create_directories(onF.parent_path());
    // Makes F:\data another way to the site's own data directory. The station then works on the
    // usual tables while its database drive is F, so a stored name on D would lead elsewhere if
    // that drive were put before it. Only the parent is created, because the link needs its own
    // name free.
    std::filesystem::create_directory_symlink(site.data(), onF);
    ini::writeProfileString("Commander", "DataBaseDir", "F:\\data");
    startStation();
    {
        pxException table;
        pxExceptionRecord row;
        row.SetText("Name", "Shown");
        // If the response is not there yet, the right-hand side adds it and looks again; the comma
        // gives the result of that second look, so row is filled in either case.
        ASSERT_TRUE(table.Find(row) || (test::addResponse("Shown"), table.Find(row)));
        row.SetText("Instructions", "Steps");
        row.SetText("Graphics", "Plan");
        row.SetText("Auto Display", "Y");
        // Delete is given a copy, so whatever it does to its record, row keeps the changed fields
        // that are inserted next.
        pxExceptionRecord old = row;
        table.Delete(old);
        table.Insert(row);
        pxInstruction instructions;
        pxInstructionRecord steps;
        steps.SetText("Name", "Steps");
        steps.SetText("Filename", "D:\\instruct\\steps.txt");
        instructions.Insert(steps);
    }
    test::addGraphic("Plan", "D:\\plans\\plan.bmp");
    std::filesystem::create_directories(paths::hostPath("D:\\instruct"));
    std::filesystem::create_directories(paths::hostPath("D:\\plans"));
    test::writeFile(paths::hostPath("D:\\instruct\\steps.txt"), "Shown as stored.");
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(QString::fromStdString(paths::hostPath("D:\\plans\\plan.bmp"))));
    // The response was changed in its table, behind the cache. Cleared so that the event below is
    // made with the instructions, the graphic and Auto Display just stored.
    client::ClearResponseCache();

    receive("Shown", kNow - 5);
    ASSERT_EQ(list().Count(), 1);
    ASSERT_NE(client::CurrentGraphicWindow(), nullptr) << "Auto Display opens the graphic at creation";
    EXPECT_EQ(client::CurrentGraphicWindow()->CurrentFile().toStdString(), paths::hostPath("D:\\plans\\plan.bmp"));
    list().SelectRow(0);
    window().ShowSelectedInstructions();
    ASSERT_NE(client::CurrentInstructionsWindow(), nullptr);
    EXPECT_EQ(client::CurrentInstructionsWindow()->Edit()->toPlainText().toStdString(), "Shown as stored.");
    acknowledgeRow(0);
    EXPECT_EQ(client::CurrentGraphicWindow(), nullptr) << "and closes it at the acknowledgement";
}

// The log is on for Kept, so one event gives two forms, told apart by how they start: Event Time
// for the arrival, and Ack Time with the operator's name for the acknowledgement.
TEST_F(CommanderEventsTest, ALoggedEventIsPrintedAtCreationAndAtItsAcknowledgement) {
    const std::filesystem::path logs = site.site.root() / "eventlog";
    std::filesystem::create_directories(logs);
    site.writeIni("NoLoadIOServer=0\n[Commander Prefs]\nEvLogDevice=,," + (logs / "events.pdf").string() + "\n");
    startStation();
    receive("Kept", kNow - 60);
    acknowledgeRow(0);
    stop(); // the log's documents end with the station
    std::string text;
    // The log may consist of several documents, so the text of everything in the directory is
    // joined and the two patterns are searched in the whole.
    for (const auto &entry : std::filesystem::directory_iterator(logs))
        text += test::pdfText(entry.path());
    // Only the shape of the time and date is matched. Fields that may fall on separate lines are
    // joined by any white space, so the patterns do not depend on how the text of a page is broken
    // up.
    const std::regex created("Event Time: \\d\\d:\\d\\d \\d\\d/\\d\\d/\\d\\d +Point: Door1\\s+"
                             "State: alarm +APM: APM1\\s+Network: Plant");
    const std::regex acknowledged("Ack Time: \\d\\d:\\d\\d \\d\\d/\\d\\d/\\d\\d +Point: Door1\\s+"
                                  "State: alarm +APM: APM1\\s+Operator: ADMIN +Network: Plant\\s+Event Time: ");
    EXPECT_TRUE(std::regex_search(text, created)) << "the creation form:\n" << text;
    EXPECT_TRUE(std::regex_search(text, acknowledged)) << "the acknowledge form:\n" << text;
}

// "Minimize event window when empty": the list emptied folds the frame, the first event gives
// it the size the window remembers.
TEST_F(CommanderEventsTest, TheFirstEventGivesTheFoldedFrameItsSizeBack) {
    ini::writeProfileString("Commander Prefs", "EvMinimize", "1");
    startStation();
    QWidget *frame = window().window();
    receive("Urgent", kNow - 10);
    // The list becomes empty at this point, which is what folds the frame. Urgent is used because
    // it is cleared by a single acknowledgement.
    acknowledgeRow(0); // cleared: the list is empty
    ASSERT_EQ(list().Count(), 0);
    const QSize folded = frame->size();
    const QSize remembered(window().DisplayWidth(), window().DisplayHeight());
    const QPoint corner = frame->pos();
    EXPECT_LT(folded.height(), remembered.height() / 2) << "folded";
    receive("Urgent", kNow - 5);
    EXPECT_EQ(frame->width(), remembered.width()) << "unfolded";
    // Width is compared exactly but height only from below: the frame may come out taller than the
    // height the window remembers.
    EXPECT_GE(frame->height(), remembered.height()) << "unfolded";
    EXPECT_EQ(frame->pos(), corner) << "at its corner";
    const QSize unfolded = frame->size();
    receive("Urgent", kNow - 4);
    EXPECT_EQ(frame->size(), unfolded) << "only the first event unfolds it";
}

// Tries the handle source without a station. The next handle must lie above both the ini value and
// the stored alerts, the ini must run ahead while the source lives, and after the greatest number
// counting starts again at 1 without giving a handle that is in use.
TEST(CommanderHandles, WrittenAheadAndAboveEveryStoredHandle) {
    test::StationSite site("EventHandle=5\n");
    pxManager manager("Commander");
    pxEvAlert alerts;
    alerts.Create();
    test::addAlert("0000040", "Urgent", "0", kNow);
    {
        // The ini says 5 but an alert holds 40, so the higher one decides and the first handle is
        // 41. The block ends the source's life, and with it the ini goes from its value ahead of
        // use to exactly 42, the next one free.
        commander::EvHandleSrc handles(commander::HighestStoredHandle(&alerts, {}), &alerts);
        EXPECT_EQ(handles.Next(), 41) << "above the stored alert";
        EXPECT_GT(ini::profileInt("Commander", "EventHandle", 0), 41) << "written ahead of use";
        // What a killed station leaves: the next start must not give 41 again.
    }
    EXPECT_EQ(ini::profileInt("Commander", "EventHandle", 0), 42) << "exact at a clean end";
    ini::writeProfileString("Commander", "EventHandle", "99999999");
    // Given 0 as the highest stored handle, so this time the ini value decides where to begin.
    commander::EvHandleSrc wrap(0, &alerts);
    EXPECT_EQ(wrap.Next(), 99999999);
    // Stored only after the source was made, and still passed over: the first number after the
    // greatest would be 1, the table now holds 1, so 2 is given. The alerts are thus looked at
    // while handles are taken, not just at the start.
    test::addAlert("0000001", "Urgent", "0", kNow);
    EXPECT_EQ(wrap.Next(), 2) << "past the greatest it starts at 1, over stored handles";
}

namespace {

// The same station on the SQL server: the rows are written there.
class CommanderEventsOnTheSqlServer : public CommanderEventsTest {
protected:
    void SetUp() override {
        if (!test::sharedCluster().running())
            GTEST_SKIP() << "no PostgreSQL server here: " << test::sharedCluster().failure();
        CommanderEventsTest::SetUp();
        test::emptySqlDatabase();
        site.writeIni("NoLoadIOServer=0\n" + test::sqlIniSection());
        // Set once the ini names the server and before any table is constructed, so the tables
        // made in the block below and the operators added after it go to the server.
        UsingSql = true;
        {
            pxManager manager("Commander");
            ConstructGlobalTables();
            InitializeDatabase();
            // The global tables are needed only to lay out the database and are taken down again
            // before a station starts.
            DestroyGlobalTables();
        }
        site.addOperators({{"ADMIN", "pw", 0x1FFFF}});
    }
    void TearDown() override {
        CommanderEventsTest::TearDown();
        // The connections and the flag belong to the process, not to the fixture. Both are put
        // back after the station is gone, so that the next test starts on table files again.
        pxSqlConnections() = pxConnections{};
        UsingSql = false;
    }
};

} // namespace

TEST_F(CommanderEventsOnTheSqlServer, TheRowsOfAnEventAndItsReloadLiveOnTheServer) {
    startStation();
    // Guards the rest: on table files the checks below would hold just as well and would say
    // nothing about the server.
    ASSERT_TRUE(pxEvAlert().UsesSql());
    receive("Kept", kNow - 60);
    receive("Urgent", kNow - 50, "D2");
    const std::string kept = list().EventAt(1).Handle();
    acknowledgeRow(1);
    pxAlertRecord alert;
    ASSERT_TRUE(alertRow(kept, alert));
    EXPECT_EQ(std::strtoul(alert.Text("Flags"), nullptr, 16) & 0x1, 0x1u);
    pxEvHistoryRecord history;
    ASSERT_TRUE(historyRow(kNow - 60, kept, history));
    EXPECT_STREQ(history.Text("hisOpAck"), "ADMIN");
    stop();

    start();
    window().OnTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list().Count() == 2; }, 10000));
    EXPECT_EQ(list().EventAt(1).Handle(), kept);
    EXPECT_TRUE(list().EventAt(1).IsAcknowledged());
    EXPECT_EQ(list().EventAt(1).Priority(), 3);
    // The reload has tied the listed event to its row in the server's history, not only rebuilt it
    // from the alert.
    EXPECT_NE(list().EventAt(1).HistoryRow(), nullptr) << "its history row found again";
}

// On the SQL server a run archives no history: an acknowledgement and a comment made during it
// wait in the spool and reach the event's row after it.
TEST_F(CommanderEventsOnTheSqlServer, ACommentAndAnAcknowledgementDuringARunReachTheRowAfterIt) {
    const std::filesystem::path archives = site.site.root() / "archives";
    std::filesystem::create_directories(archives);
    // The ini is written as a whole, so the server's section has to be given again beside the
    // archive settings; without it the station would not know its server.
    site.writeIni("NoLoadIOServer=0\nArchiveDir=" + archives.string() +
                  "\n[Network]\nServerName=.\n[Badge]\nEnabled=N\n" + test::sqlIniSection());
    startStation();
    window().OnTimer();
    const timedate::Seconds at = kNow - 3000;
    receive("Urgent", at, "U");
    const std::string handle = list().EventAt(0).Handle();
    client::TArchiveDialog::StepHook = [&](const char *step) {
        // Acts at the step where the station has been told of the run, as the table-file tests do;
        // from there until the end of the run its changes are held back.
        if (std::string(step) != "told")
            return;
        ui::queueDialogDriver([](ui::Dialog &d) {
            d.control<QLineEdit>(client::EvCmntDialog::CommentEditId)->setText("seen on camera");
            QTest::mouseClick(d.control<QPushButton>(ui::IdOk), Qt::LeftButton);
        });
        list().SelectRow(0);
        window().CommentSelectedEvent();
        // After the comment, because it clears the Urgent event and leaves nothing selected to
        // comment on.
        acknowledgeRow(0);
        EXPECT_EQ(SpoolTable().RecordCount(), 2) << "the comment and the acknowledgement wait";
    };
    test::ArchiveFromTheStation(window());
    client::TArchiveDialog::StepHook = {};
    EXPECT_EQ(SpoolTable().RecordCount(), 0) << "written after the run";
    pxEvHistoryRecord history;
    ASSERT_TRUE(historyRow(at, handle, history));
    EXPECT_STREQ(history.Text("hisOpAck"), "ADMIN");
    EXPECT_STREQ(history.Text("hisComment"), "Y");
}

// Takes the history table away under a running station, so the first write of an acknowledgement
// fails. Since the alert row follows only after the history, nothing may have changed: the event
// is listed, unacknowledged, still at 2 and not at its persistent 3.
TEST_F(CommanderEventsOnTheSqlServer, AnAcknowledgementThatCannotBeStoredLeavesTheEventAsItWas) {
    startStation();
    receive("Kept", kNow - 60);
    const std::string handle = list().EventAt(0).Handle();
    {
        auto &pg = test::sharedCluster();
        // A connection of the test's own, apart from the station's, so the table disappears
        // without the station having any part in it.
        auto admin = sql::Connection::open({pg.socketDir(), pg.port(), "Access", pg.user(), std::nullopt, "test"});
        ASSERT_TRUE(admin);
        const std::string day = DailyTableName("hi", pxDayOf(kNow - 60));
        ASSERT_GE(admin->execute("DROP TABLE \"" + day + "\""), 0) << day;
    }
    acknowledgeRow(0);
    ASSERT_EQ(list().Count(), 1);
    EXPECT_FALSE(list().EventAt(0).IsAcknowledged()) << "not shown as done";
    EXPECT_EQ(list().EventAt(0).Priority(), 2);
    pxAlertRecord alert;
    ASSERT_TRUE(alertRow(handle, alert));
    // Read from the table, not from the list: a restart would load this row, and it must not claim
    // an acknowledgement that the history never got.
    EXPECT_EQ(std::strtoul(alert.Text("Flags"), nullptr, 16) & 0x1, 0u) << "the alert row unchanged";
}
