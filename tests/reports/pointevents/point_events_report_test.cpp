// The Point Events report: which history rows it lists over a period of days (from table files or
// from the SQL server, the same pages), its criteria in their order (card events never, the
// point's row, type and groups), the block with its comment moving whole to the next page, the
// cascading lists of its form and the switches kept in its section, and a week with an archived
// day.
#include "reports/pointevents/point_events_report.h"
#include "tests/reports/history_site.h"

#include "platform/ini/ini.h"
#include "reports/history/history_range.h"
#include "reports/sysevents/system_events_report.h"

#include <QCheckBox>
#include <QDateTimeEdit>

using namespace orvessa;
using namespace orvessa::reports;
using namespace orvessa::reports::test;
namespace fs = std::filesystem;

namespace {

using V = CPointevents;
using Rows = std::vector<std::string>;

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

std::string Time(timedate::Seconds at) {
    char text[32];
    return timedate(at).Format(text, sizeof text, "%H:%M %m/%d/%y");
}

std::vector<std::string> Listed(const ui::TextRecorder &recorder) {
    std::vector<std::string> listed;
    for (const auto &t : recorder.texts())
        if (t.text.rfind("Ancillary: ", 0) == 0)
            listed.push_back(t.text.substr(11));
    return listed;
}

Rows Printed(V &view, int lines = 400) {
    auto recorder = CellRecorder(100, lines);
    PrintReportTo(view, recorder);
    return Listed(recorder);
}

Event PointEvent(timedate::Seconds at, const std::string &anc, const std::string &point, const std::string &state = "alarm") {
    Event e{at, anc, "East", "P1", state, anc};
    e.point = point;
    return e;
}

// Points of network East on APM P1: a door, an input in groups G1 and G2, an output.
void AddPoints(EventSite &s) {
    s.Add<pxNetwork>({{"Name", "East"}});
    s.Add<pxNetwork>({{"Name", "West"}});
    s.Add<pxPoint>({{"Name", "Door 1"}, {"Network", "East"}, {"APM", "P1"}, {"Type", "Access"}});
    s.Add<pxPoint>({{"Name", "Input 1"}, {"Network", "East"}, {"APM", "P1"}, {"Type", "Input"}});
    s.Add<pxPoint>({{"Name", "Output 1"}, {"Network", "East"}, {"APM", "P1"}, {"Type", "Output"}});
    s.Add<pxPoint>({{"Name", "Input 9"}, {"Network", "West"}, {"APM", "P9"}, {"Type", "Input"}});
    s.Add<pxPointGroupType>({{"Name", "G1"}});
    s.Add<pxPointGroupType>({{"Name", "G2"}});
    s.Add<pxPointGroupType>({{"Name", "G3"}});
    for (const char *group : {"G1", "G2"})
        s.Add<pxPointGroup>({{"Name", group}, {"Point", "Input 1"}, {"APM", "P1"}, {"Network", "East"}, {"Type", "Input"}});
    s.Add<pxPointGroup>({{"Name", "G1"}, {"Point", "Output 1"}, {"APM", "P1"}, {"Network", "East"}, {"Type", "Output"}});
    s.Add<pxPointGroup>({{"Name", "G3"}, {"Point", "Input 9"}, {"APM", "P9"}, {"Network", "West"}, {"Type", "Input"}});
}

class PointEvents : public ::testing::TestWithParam<Engine> {};

// Three days of events; the period from the 3rd 00:00 to the 5th 10:45. The same page text from
// table files and from the SQL server.
TEST_P(PointEvents, PagesListThePointEventsOfThePeriodInHistoryOrder) {
    SKIP_WITHOUT_SQL_SERVER(GetParam());
    EventSite s(GetParam());
    AddPoints(s);
    const std::string longComment = "Technician found the input wiring loose behind the panel and fixed it; the "
                                    "zone was tested from both ends";
    Event first = PointEvent(At(3, 8, 0), "a1", "Door 1", "door ajar");
    first.op = "ADMIN";
    first.acked = true;
    first.comment = longComment;
    Event valid = PointEvent(At(3, 8, 1), "valid access", "Door 1", "valid access");
    valid.card = "1234";
    Event invalid = PointEvent(At(3, 8, 2), "invalid access", "Door 1", "card number invalid");
    invalid.card = "99";
    Event late = PointEvent(At(5, 10, 45, 30), "a5", "Output 1", "latched on");
    late.comment = "short note";
    s.AddEvents({
        first,
        valid,
        invalid,
        PointEvent(At(3, 9, 0), "a2", "Input 1"),
        PointEvent(At(3, 9, 5), "deleted point", "Input 7"),
        {At(4, 1, 0), "s", "East", "P1", "apm failed", "system event"},
        PointEvent(At(4, 2, 0), "a4", "Input 1", "closed"),
        late,
        PointEvent(At(5, 10, 46, 0), "too late", "Input 1"),
    });
    V view(nullptr, nullptr);
    view.OnInitialUpdate();
    SetPeriod(view, 3, QTime(0, 0), 5, QTime(10, 45));
    auto recorder = CellRecorder(80, 80);
    PrintReportTo(view, recorder);
    ASSERT_EQ(recorder.pages(), 1);
    EXPECT_EQ(view.TimeRange(), std::to_string(At(3)) + "-" + std::to_string(At(5, 10, 45) + 59));
    const auto pieces = CommentSegments(longComment, 64);
    ASSERT_EQ(pieces.size(), 2u);
    const Rows expected = {
        "Search Criteria:",
        "     Start: 00:00 06/03/24",
        "     End  : 10:45 06/05/24",
        "     Point Type(s): Access  Input  Output",
        "     Operator Action: Acknowledged  Non-Acknowledged",
        "",
        Columns("Network : East", "State    : door ajar"),
        Columns("APM     : P1", "EventTime: " + Time(At(3, 8, 0))),
        Columns("Point   : Door 1", "Ancillary: a1"),
        Columns("Ack Time: " + Time(At(3, 8, 0) + 30), "Acked By : ADMIN"),
        "Comment : " + pieces[0],
        "          " + pieces[1],
        "",
        Columns("Network : East", "State    : alarm"),
        Columns("APM     : P1", "EventTime: " + Time(At(3, 9, 0))),
        Columns("Point   : Input 1", "Ancillary: a2"),
        Columns("Ack Time:", "Acked By :"),
        "",
        Columns("Network : East", "State    : closed"),
        Columns("APM     : P1", "EventTime: " + Time(At(4, 2, 0))),
        Columns("Point   : Input 1", "Ancillary: a4"),
        Columns("Ack Time:", "Acked By :"),
        "",
        Columns("Network : East", "State    : latched on"),
        Columns("APM     : P1", "EventTime: " + Time(At(5, 10, 45, 30))),
        Columns("Point   : Output 1", "Ancillary: a5"),
        Columns("Ack Time:", "Acked By :"),
        "Comment : short note",
    };
    EXPECT_EQ(BodyLines(recorder, 1), expected);
    // Door 1, Input 1, Input 7 (gone), Output 1 and the APM event's empty point: each once.
    EXPECT_EQ(view.PointLookups(), 5) << "each point's row read once per build";
    EXPECT_FALSE(view.History().IsDayOpen());

    // "Acknowledged" cleared: a block of three lines.
    SetBox(view, V::kAcknowledgedBox, false);
    auto shorter = CellRecorder(80, 80);
    PrintReportTo(view, shorter);
    const Rows body = BodyLines(shorter, 1);
    ASSERT_GE(body.size(), 10u);
    EXPECT_EQ(body[8], Columns("Point   : Input 1", "Ancillary: a2"));
    EXPECT_EQ(body[9], "");
}

// The criteria in their order, over one set of rows.
TEST_P(PointEvents, CriteriaChooseTheRows) {
    SKIP_WITHOUT_SQL_SERVER(GetParam());
    EventSite s(GetParam());
    AddPoints(s);
    Event acked = PointEvent(At(4, 1), "acked", "Door 1");
    acked.op = "ADMIN";
    acked.acked = true;
    Event timeNoOp = PointEvent(At(4, 2), "time without operator", "Input 1");
    timeNoOp.acked = true;
    Event opNoTime = PointEvent(At(4, 3), "operator without time", "Output 1");
    opNoTime.op = "JOE";
    Event west = PointEvent(At(4, 4), "west", "Input 9", "closed");
    west.net = "West";
    west.apm = "P9";
    s.AddEvents({acked, timeNoOp, opNoTime, west, PointEvent(At(4, 5), "input", "Input 1", "open")});
    V view(nullptr, nullptr);
    view.OnInitialUpdate();
    SetPeriod(view, 4, QTime(0, 0), 4, QTime(23, 59));
    EXPECT_EQ(Printed(view), (Rows{"acked", "time without operator", "operator without time", "west", "input"}));

    SetBox(view, V::kUnacknowledgedBox, false);
    EXPECT_EQ(Printed(view), Rows{"acked"}) << "a non-zero acknowledge time and a named operator";
    SetBox(view, V::kAcknowledgedBox, false);
    EXPECT_TRUE(Printed(view).empty()) << "both boxes cleared: an empty report";
    SetBox(view, V::kUnacknowledgedBox, true);
    EXPECT_EQ(Printed(view), (Rows{"west", "input"})) << "a later build works";
    SetBox(view, V::kAcknowledgedBox, true);

    struct Case {
        int box;
        Rows listed;
    };
    for (const Case &c : {Case{V::kDoorBox, {"time without operator", "operator without time", "west", "input"}},
                          Case{V::kInputBox, {"acked", "operator without time"}},
                          Case{V::kOutputBox, {"acked", "time without operator", "west", "input"}}}) {
        SetBox(view, c.box, false);
        EXPECT_EQ(Printed(view), c.listed) << c.box;
        SetBox(view, c.box, true);
    }

    Choose(view.control<ui::ComboBox>(V::kStateList), "closed");
    EXPECT_EQ(Printed(view), Rows{"west"});
    Choose(view.control<ui::ComboBox>(V::kStateList), "<all>");
    Choose(view.control<ui::ComboBox>(V::kPointList), "Input 1");
    EXPECT_EQ(Printed(view), (Rows{"time without operator", "input"}));
    Choose(view.control<ui::ComboBox>(V::kPointList), "<all>");
    // The input is in G1 and G2: either keeps it; the output is in G1 only.
    Choose(view.control<ui::ComboBox>(V::kGroupList), "G2");
    EXPECT_EQ(Printed(view), (Rows{"time without operator", "input"}));
    Choose(view.control<ui::ComboBox>(V::kGroupList), "G1");
    EXPECT_EQ(Printed(view), (Rows{"time without operator", "operator without time", "input"}));
    // Each point the walk meets is looked up once: with G1 named, only G1's two points come.
    EXPECT_EQ(view.PointLookups(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, PointEvents, ::testing::Values(Engine::Files, Engine::Sql), EngineName);

// An event whose comment does not fit on the rest of the page moves whole to the next page.
TEST(PointEventsPages, ALongCommentMovesTheEventWhole) {
    EventSite s(Engine::Files);
    AddPoints(s);
    Event second = PointEvent(At(4, 2), "second", "Input 1");
    second.comment = std::string(200, 'c');
    s.AddEvents({PointEvent(At(4, 1), "first", "Door 1"), second});
    V view(nullptr, nullptr);
    view.OnInitialUpdate();
    SetPeriod(view, 4, QTime(0, 0), 4, QTime(23, 59));
    // The header, five criteria lines and a blank, the first block (4 + 1): the second needs 8.
    auto recorder = CellRecorder(80, 4 + 6 + 5 + 7);
    PrintReportTo(view, recorder);
    ASSERT_EQ(recorder.pages(), 2);
    std::vector<std::string> page2;
    for (const auto &t : recorder.texts())
        if (t.page == 2 && t.text.rfind("Ancillary: ", 0) == 0)
            page2.push_back(t.text);
    EXPECT_EQ(page2, Rows{"Ancillary: second"});
    EXPECT_EQ(Listed(recorder), (Rows{"first", "second"}));
}

// The cascading lists of the form and the section's keys.
TEST(PointEventsForm, ListsAndSettings) {
    EventSite s(Engine::Files, "[Point Events Report]\nInputPoints=No\nAcknowledged=no\n");
    AddPoints(s);
    auto view = std::make_unique<V>(nullptr, nullptr);
    view->OnInitialUpdate();
    EXPECT_EQ(V::StateWords().size(), 18u);
    EXPECT_EQ(V::StateWords().front(), "unknown");
    EXPECT_EQ(V::StateWords().back(), "general error");
    auto *networks = view->control<ui::ComboBox>(V::kNetworkList);
    auto *groups = view->control<ui::ComboBox>(V::kGroupList);
    auto *points = view->control<ui::ComboBox>(V::kPointList);
    EXPECT_EQ(ListLines(networks), (Rows{"<all>", "East", "West"}));
    EXPECT_EQ(ListLines(groups), (Rows{"<all>", "G1", "G2", "G3"}));
    EXPECT_EQ(ListLines(points), (Rows{"<all>", "Door 1", "Input 1", "Input 9", "Output 1"}));
    Choose(networks, "West");
    EXPECT_EQ(ListLines(groups), (Rows{"<all>", "G3"}));
    EXPECT_EQ(ListLines(points), (Rows{"<all>", "Input 9"}));
    Choose(networks, "East");
    EXPECT_EQ(ListLines(groups), (Rows{"<all>", "G1", "G2"}));
    Choose(groups, "G1");
    EXPECT_EQ(ListLines(points), (Rows{"<all>", "Input 1", "Output 1"}));
    EXPECT_EQ(points->GetSelString().toStdString(), "<all>");
    Choose(groups, "<all>");
    EXPECT_EQ(ListLines(points), (Rows{"<all>", "Door 1", "Input 1", "Output 1"}));
    EXPECT_FALSE(view->control<QCheckBox>(V::kInputBox)->isChecked());
    EXPECT_TRUE(view->control<QCheckBox>(V::kAcknowledgedBox)->isChecked()) << "only \"No\" clears a switch";
    EXPECT_TRUE(view->control<QCheckBox>(V::kDoorBox)->isChecked());

    SetBox(*view, V::kInputBox, true);
    SetBox(*view, V::kOutputBox, false);
    view.reset();
    EXPECT_EQ(ini::profileString(kPointEventsTitle, "InputPoints", ""), "Yes");
    EXPECT_EQ(ini::profileString(kPointEventsTitle, "OutputPoints", ""), "No");
    EXPECT_EQ(ini::profileString(kPointEventsTitle, "AccessPoints", ""), "Yes");
}

// A week whose third day was archived: its events come from the copy, and a period that ends on
// the day before the archived one never extracts it.
TEST(PointEventsArchives, AWeekWithAnArchivedDay) {
    EventSite s(Engine::Files);
    AddPoints(s);
    s.AddEvents({PointEvent(At(5, 9), "archived", "Door 1"), PointEvent(At(5, 10), "archived too", "Input 1")});
    s.Archive(false);
    ASSERT_TRUE(fs::exists(s.ArchiveFolder() / "hi060524.zip"));
    for (int day : {3, 4, 6, 7, 8, 9})
        s.AddEvents({PointEvent(At(day, 12), "day " + std::to_string(day), "Output 1")});
    V view(nullptr, nullptr);
    view.OnInitialUpdate();
    Choose(view.control<ui::ComboBox>(V::kGroupList), "G1");
    SetPeriod(view, 3, QTime(0, 0), 9, QTime(23, 59));
    EXPECT_EQ(Printed(view), (Rows{"day 3", "day 4", "archived too", "day 6", "day 7", "day 8", "day 9"}));
    EXPECT_EQ(s.Copies(), 0);
    EXPECT_TRUE(s.site.boxes.boxes.empty());
}

} // namespace
