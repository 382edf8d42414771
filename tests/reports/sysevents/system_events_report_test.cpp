// The System Events report: which history rows it lists over a period of days (from table files
// or from the SQL server, the same pages), its criteria in their order, the period's bounds, the
// two layouts and the word-wrapped comment, the lists of its form and what it keeps in its
// section, and a build over an archived day: a damaged archive fails the report, a cancelled
// build leaves no copy.
#include "reports/sysevents/system_events_report.h"
#include "tests/reports/history_site.h"

#include "client/archive/tarchive.h"
#include "platform/ini/ini.h"
#include "reports/build_report_dlg.h"
#include "reports/history/history_range.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QTest>
#include <cstdlib>
#include <set>

using namespace orvessa;
using namespace orvessa::reports;
using namespace orvessa::reports::test;
namespace fs = std::filesystem;

namespace {

using V = CSystemEventsView;

void SetPeriod(V &view, int startDay, QTime start, int endDay, QTime end) {
    view.Picker(V::kStartDate)->setDate(QDate(2024, 6, startDay));
    view.Picker(V::kStartTime)->setTime(start);
    view.Picker(V::kEndDate)->setDate(QDate(2024, 6, endDay));
    view.Picker(V::kEndTime)->setTime(end);
}

void SetBox(V &view, int id, bool on) {
    auto *box = view.control<QCheckBox>(id);
    ASSERT_NE(box, nullptr);
    if (box->isChecked() != on)
        box->click();
}

// Chooses the states as the user does (a click for each line that changes).
void ChooseStates(V &view, const std::vector<std::string> &states, bool all = false) {
    auto *list = view.control<ui::ListBox>(V::kStateList);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->GetCount(); ++i) {
        const std::string word = list->GetString(i).toStdString();
        list->SetSel(i, all || std::find(states.begin(), states.end(), word) != states.end());
    }
    view.notify(V::kStateList, ui::Notify::SelectionChanged);
}

// The ancillary texts of the listed events, in the report's order.
std::vector<std::string> Listed(const ui::TextRecorder &recorder) {
    std::vector<std::string> listed;
    for (const auto &t : recorder.texts())
        if (t.text.rfind("Ancillary: ", 0) == 0)
            listed.push_back(t.text.substr(11));
    return listed;
}

std::vector<std::string> Printed(V &view, int lines = 200) {
    auto recorder = CellRecorder(100, lines);
    PrintReportTo(view, recorder);
    return Listed(recorder);
}

class SystemEvents : public ::testing::TestWithParam<Engine> {};

// Three days of events; the period from the 3rd 00:00 to the 5th 10:45. The same page text from
// table files and from the SQL server.
TEST_P(SystemEvents, PagesListTheSystemEventsOfThePeriodInHistoryOrder) {
    SKIP_WITHOUT_SQL_SERVER(GetParam());
    EventSite s(GetParam());
    s.Add<pxNetwork>({{"Name", "East"}});
    const std::string longComment = "Technician called; the APM was restarted after its power supply had been "
                                    "replaced and the loop checked end to end";
    s.AddEvents({
        {At(3, 8, 0), "1", "East", "P1", "apm failed", "a1", "ADMIN", true, longComment},
        {At(3, 8, 5), "2", "East", "P1", "apm returned to normal", "a2"},
        {At(3, 9, 0), "3", "East", "P1", "alarm", "point event", "", false, "", "Door 1"},
        {At(3, 9, 1), "4", "", "", "valid access", "card event", "", false, "", "", "1234"},
        {At(5, 10, 45, 30), "5", "", "", "Logon", "a5", "", false, "short note"},
        {At(5, 10, 46, 0), "6", "", "", "Logoff", "a6"},
    });
    V view(nullptr, nullptr);
    view.OnInitialUpdate();
    SetPeriod(view, 3, QTime(0, 0), 5, QTime(10, 45));
    ChooseStates(view, {}, true);
    auto recorder = CellRecorder(80, 80);
    PrintReportTo(view, recorder);
    ASSERT_EQ(recorder.pages(), 1);
    EXPECT_EQ(view.TimeRange(), std::to_string(At(3)) + "-" + std::to_string(At(5, 10, 45) + 59));
    const auto segments = CommentSegments(longComment, 64);
    ASSERT_EQ(segments.size(), 2u);
    const std::vector<std::string> expected = {
        "Search Criteria:",
        "     Start: 00:00 06/03/24",
        "     End  : 10:45 06/05/24",
        "     Operator Action: Acknowledged  Non-Acknowledged",
        "",
        Columns("Network : East", "State    : apm failed"),
        Columns("APM     : P1", "EventTime: " + DateTimeText(At(3, 8, 0))),
        Columns("Acked By : ADMIN", "Ancillary: a1"),
        "Ack Time: " + DateTimeText(At(3, 8, 0) + 30),
        "Comment : " + segments[0],
        "          " + segments[1],
        "",
        Columns("Network : East", "State    : apm returned to normal"),
        Columns("APM     : P1", "EventTime: " + DateTimeText(At(3, 8, 5))),
        Columns("Acked By :", "Ancillary: a2"),
        "Ack Time:",
        "",
        Columns("Network :", "State    : Logon"),
        Columns("APM     :", "EventTime: " + DateTimeText(At(5, 10, 45, 30))),
        Columns("Acked By :", "Ancillary: a5"),
        "Ack Time:",
        "Comment : short note",
    };
    EXPECT_EQ(BodyLines(recorder, 1), expected);
    EXPECT_FALSE(view.History().IsDayOpen()) << "the walk ended on the row past the period";
}

// The criteria in their order, over one set of rows.
TEST_P(SystemEvents, CriteriaChooseTheRows) {
    SKIP_WITHOUT_SQL_SERVER(GetParam());
    EventSite s(GetParam());
    s.Add<pxNetwork>({{"Name", "East"}});
    s.Add<pxNetwork>({{"Name", "West"}});
    s.Add<pxAPM>({{"Name", "P1"}, {"Network", "East"}});
    s.Add<pxAPM>({{"Name", "P2"}, {"Network", "West"}});
    s.AddEvents({
        {At(4, 1), "1", "East", "P1", "apm failed", "east acked by ADMIN", "ADMIN", true},
        {At(4, 2), "2", "East", "P1", "apm failed", "east acked by nobody", "", true},
        {At(4, 3), "3", "West", "P2", "battery low", "west unacked", ""},
        {At(4, 4), "4", "West", "P2", "battery low", "west unacked with operator", "JOE"},
        {At(4, 5), "5", "", "", "Logon", "no network"},
        {At(4, 6), "6", "", "", "some state of its own", "unlisted state"},
        {At(4, 7), "7", "", "", "", "empty state"},
    });
    V view(nullptr, nullptr);
    view.OnInitialUpdate();
    SetPeriod(view, 4, QTime(0, 0), 4, QTime(23, 59));
    const std::vector<std::string> all = {"east acked by ADMIN",        "east acked by nobody", "west unacked",
                                          "west unacked with operator", "no network",           "unlisted state",
                                          "empty state"};
    struct Case {
        const char *what;
        std::string network, apm;
        std::vector<std::string> states; // empty: every state chosen
        bool acked, unacked;
        std::vector<std::string> listed;
    } cases[] = {
        {"everything", "<all>", "<all>", {}, true, true, all},
        {"<none>: rows without a network", "<none>", "<none>", {}, true, true,
         {"no network", "unlisted state", "empty state"}},
        {"a network", "West", "<all>", {}, true, true, {"west unacked", "west unacked with operator"}},
        {"a network and its APM", "East", "P1", {}, true, true, {"east acked by ADMIN", "east acked by nobody"}},
        {"states chosen", "<all>", "<all>", {"battery low", "Logon"}, true, true,
         {"west unacked", "west unacked with operator", "no network"}},
        {"only Acknowledged: an operator needed", "<all>", "<all>", {}, true, false, {"east acked by ADMIN"}},
        {"only Unacknowledged: no operator allowed", "<all>", "<all>", {}, false, true,
         {"west unacked", "no network", "unlisted state", "empty state"}},
        {"both cleared", "<all>", "<all>", {}, false, false, {}},
    };
    for (const Case &c : cases) {
        Choose(view.control<ui::ComboBox>(V::kNetworkList), c.network);
        Choose(view.control<ui::ComboBox>(V::kApmList), c.apm);
        ChooseStates(view, c.states, c.states.empty());
        SetBox(view, V::kAcknowledgedBox, c.acked);
        SetBox(view, V::kUnacknowledgedBox, c.unacked);
        EXPECT_FALSE(view.IsBuilt()) << c.what;
        EXPECT_EQ(Printed(view), c.listed) << c.what;
    }
}

// With network "<none>" the block is three lines without the comment, but it still takes the
// comment's lines on the page.
TEST_P(SystemEvents, NoNetworkLayoutLeavesTheCommentOut) {
    SKIP_WITHOUT_SQL_SERVER(GetParam());
    EventSite s(GetParam());
    s.AddEvents({{At(4, 1), "1", "", "", "Logon", "first", "ADMIN", true, std::string(130, 'x')},
                 {At(4, 2), "2", "", "", "Logoff", "second"}});
    V view(nullptr, nullptr);
    view.OnInitialUpdate();
    ChooseStates(view, {}, true);
    SetPeriod(view, 4, QTime(0, 0), 4, QTime(23, 59));
    Choose(view.control<ui::ComboBox>(V::kNetworkList), "<none>");
    auto recorder = CellRecorder(80, 80);
    PrintReportTo(view, recorder);
    const std::vector<std::string> body = BodyLines(recorder, 1);
    const std::vector<std::string> expected = {
        "Search Criteria:",
        "     Start: 00:00 06/04/24",
        "     End  : 23:59 06/04/24",
        "     Network: <none>",
        "     Apm: <none>",
        "     Operator Action: Acknowledged  Non-Acknowledged",
        "",
        Columns("State    : Logon", "Ack Time : " + DateTimeText(At(4, 1) + 30)),
        Columns("EventTime: " + DateTimeText(At(4, 1)), "Acked By : ADMIN"),
        "Ancillary: first",
        "",
        "",
        "",
        "",
        "",
        Columns("State    : Logoff", "Ack Time :"),
        Columns("EventTime: " + DateTimeText(At(4, 2)), "Acked By :"),
        "Ancillary: second",
    };
    EXPECT_EQ(body, expected);
}

INSTANTIATE_TEST_SUITE_P(Engines, SystemEvents, ::testing::Values(Engine::Files, Engine::Sql), EngineName);

// The comment's lines: the width less 16, cut before the last blank within it, a word longer than
// a line cut at the width; no character lost.
TEST(PrintComment, WrapsAtTheWidthWithoutLosingACharacter) {
    const std::string solid(200, 'c');
    EXPECT_EQ(CommentSegments(solid, 64),
              (std::vector<std::string>{std::string(64, 'c'), std::string(64, 'c'), std::string(64, 'c'), "cccccccc"}));
    EXPECT_EQ(CommentSegments("one two three", 7), (std::vector<std::string>{"one two", "three"}));
    EXPECT_EQ(CommentSegments("one two three", 8), (std::vector<std::string>{"one two", "three"}));
    EXPECT_EQ(CommentSegments("abcdefghij kl", 4), (std::vector<std::string>{"abcd", "efgh", "ij", "kl"}));
    EXPECT_EQ(CommentSegments("short", 64), std::vector<std::string>{"short"});
    EXPECT_TRUE(CommentSegments("", 64).empty());
    // Wider than the old 200-character buffer: nothing is cut off.
    const std::string wide(400, 'w');
    EXPECT_EQ(CommentSegments(wide, 284), (std::vector<std::string>{std::string(284, 'w'), std::string(116, 'w')}));
}

// A 200-character comment on 80 columns prints on four lines of at most 64 characters, and the
// item moves to the next page when it does not fit.
TEST(PrintComment, LongCommentTakesMoreLinesAndMovesToTheNextPage) {
    EventSite s(Engine::Files);
    const std::string comment(200, 'c');
    s.AddEvents({{At(4, 1), "1", "N", "P", "Logon", "first"}, {At(4, 2), "2", "N", "P", "Logoff", "second", "", false, comment}});
    V view(nullptr, nullptr);
    view.OnInitialUpdate();
    ChooseStates(view, {}, true);
    SetPeriod(view, 4, QTime(0, 0), 4, QTime(23, 59));
    // The header, five criteria lines, the first block (5 lines): the second needs 8 more.
    auto recorder = CellRecorder(80, 4 + 5 + 5 + 7);
    PrintReportTo(view, recorder);
    ASSERT_EQ(recorder.pages(), 2);
    EXPECT_EQ(Listed(recorder), (std::vector<std::string>{"first", "second"}));
    std::vector<std::string> commentLines;
    for (const auto &t : recorder.texts())
        if (t.page == 2 && t.text.find('c') != std::string::npos && t.text.find_first_not_of('c') == std::string::npos)
            commentLines.push_back(t.text);
    EXPECT_EQ(commentLines,
              (std::vector<std::string>{std::string(64, 'c'), std::string(64, 'c'), std::string(64, 'c'), "cccccccc"}));
}

// The state list, the lists of the networks and APMs, and the section's keys.
TEST(SystemEventsForm, ListsAndSettings) {
    EventSite s(Engine::Files, "[System Events Report]\nAcknowledged=No\nStates=3,5,\n");
    s.Add<pxNetwork>({{"Name", "East"}});
    s.Add<pxNetwork>({{"Name", "West"}});
    s.Add<pxAPM>({{"Name", "P1"}, {"Network", "East"}});
    s.Add<pxAPM>({{"Name", "P2"}, {"Network", "West"}});
    s.Add<pxAPM>({{"Name", "P3"}, {"Network", "East"}});
    auto view = std::make_unique<V>(nullptr, nullptr);
    view->OnInitialUpdate();
    auto *states = view->control<ui::ListBox>(V::kStateList);
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(states->GetCount(), 38);
    std::vector<std::string> words = V::StateWords();
    ASSERT_EQ(words.size(), 38u);
    EXPECT_EQ(words.front(), "loop failed");
    EXPECT_EQ(words[words.size() - 2], "connected");
    std::sort(words.begin(), words.end(), [](const std::string &a, const std::string &b) {
        return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(states->GetString(0).toStdString(), words[0]);
    EXPECT_EQ(states->GetSelIndexes(), (std::vector<int>{3, 5}));
    EXPECT_FALSE(view->control<QCheckBox>(V::kAcknowledgedBox)->isChecked());
    EXPECT_TRUE(view->control<QCheckBox>(V::kUnacknowledgedBox)->isChecked());

    auto *networks = view->control<ui::ComboBox>(V::kNetworkList);
    auto *apms = view->control<ui::ComboBox>(V::kApmList);
    EXPECT_EQ(ListLines(networks), (std::vector<std::string>{"<all>", "<none>", "East", "West"}));
    EXPECT_EQ(ListLines(apms), (std::vector<std::string>{"<all>", "P1", "P2", "P3"}));
    Choose(networks, "East");
    EXPECT_EQ(ListLines(apms), (std::vector<std::string>{"<all>", "<none>", "P1", "P3"}));
    EXPECT_EQ(apms->GetSelIndex(), 0);
    Choose(networks, "<none>");
    EXPECT_EQ(ListLines(apms), (std::vector<std::string>{"<none>"}));
    Choose(networks, "<all>");
    EXPECT_EQ(ListLines(apms), (std::vector<std::string>{"<all>", "P1", "P2", "P3"}));

    SetBox(*view, V::kAcknowledgedBox, true);
    SetBox(*view, V::kUnacknowledgedBox, false);
    ChooseStates(*view, {states->GetString(0).toStdString(), states->GetString(7).toStdString()});
    view.reset();
    EXPECT_EQ(ini::profileString(kSystemEventsTitle, "Acknowledged", ""), "Yes");
    EXPECT_EQ(ini::profileString(kSystemEventsTitle, "Unacknowledged", ""), "No");
    EXPECT_EQ(ini::profileString(kSystemEventsTitle, "States", ""), "0,7,");
}

// An archived day in the period: read from its copy; a damaged archive fails the report with
// the day named and nothing printed; a build cancelled on an archived day leaves no copy.
TEST(SystemEventsArchives, ArchivedDaysDamagedArchivesAndCancelledBuilds) {
    EventSite s(Engine::Files);
    std::vector<Event> events;
    for (int i = 0; i < 6000; ++i)
        events.push_back({At(3, 0, 0, i), std::to_string(i), "", "", "Logon", "e" + std::to_string(i)});
    s.AddDayOfEvents(events);
    s.Archive(false);
    ASSERT_TRUE(fs::exists(s.ArchiveFolder() / "hi060324.zip"));
    ASSERT_FALSE(fs::exists(s.History() / "hi060324.db"));
    s.AddEvents({{At(4, 1), "x", "", "", "Logoff", "live"}});
    V view(nullptr, nullptr);
    view.OnInitialUpdate();
    ChooseStates(view, {}, true);
    SetPeriod(view, 3, QTime(0, 0), 4, QTime(23, 59));
    const auto listed = Printed(view, 40000);
    ASSERT_EQ(listed.size(), 6001u);
    EXPECT_EQ(listed.back(), "live");
    EXPECT_TRUE(s.site.boxes.boxes.empty());
    EXPECT_EQ(s.Copies(), 0) << "the last row read closed the day";

    // A period ending inside the archived day: the first row past it ends the walk, and the day.
    SetPeriod(view, 3, QTime(0, 0), 3, QTime(0, 10));
    const auto early = Printed(view, 40000);
    ASSERT_EQ(early.size(), 660u);
    EXPECT_EQ(early.back(), "e659");
    EXPECT_FALSE(view.History().IsDayOpen());
    EXPECT_EQ(s.Copies(), 0);
    SetPeriod(view, 3, QTime(0, 0), 4, QTime(23, 59));

    // Cancelled while it reads the archived day.
    view.ClearReport();
    bool copyWhileBuilding = false;
    ui::queueDialogDriver([&](ui::Dialog &dialog) {
        for (int i = 0; i < 2000 && view.History().CopyFolder().empty(); ++i)
            QTest::qWait(1);
        copyWhileBuilding = !view.History().CopyFolder().empty() && fs::exists(view.History().CopyFolder());
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    auto cancelled = CellRecorder(100, 40000);
    PrintReportTo(view, cancelled);
    EXPECT_TRUE(copyWhileBuilding);
    EXPECT_EQ(cancelled.documents(), 0);
    EXPECT_TRUE(view.History().CopyFolder().empty());
    EXPECT_TRUE(fs::is_empty(s.tmp)) << "no copy (and no spill file) left";

    // Damaged.
    s.site.boxes.boxes.clear();
    orvessa::test::writeFile(s.ArchiveFolder() / "hi060324.zip", "not a zip");
    auto damaged = CellRecorder(100, 40000);
    PrintReportTo(view, damaged);
    EXPECT_EQ(damaged.documents(), 0);
    ASSERT_EQ(s.site.boxes.boxes.size(), 1u);
    EXPECT_NE(s.site.boxes.boxes[0].text.find("06/03/24"), std::string::npos) << s.site.boxes.boxes[0].text;
    EXPECT_FALSE(view.IsBuilt());
    EXPECT_TRUE(fs::is_empty(s.tmp));
}

} // namespace
