// The Card Events report: which history rows it lists over a period of days (from table files or
// from the SQL server, the same pages), its criteria in their order, the period's bounds, the two
// block sizes and the word-wrapped comment, the lists of its form and the switches kept in its
// section, and a week with an archived day.
#include "reports/cardevents/card_events_report.h"
#include "tests/reports/history_site.h"

#include "platform/ini/ini.h"
#include "reports/history/history_range.h"
#include "reports/sysevents/system_events_report.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>

using namespace orvessa;
using namespace orvessa::reports;
using namespace orvessa::reports::test;
namespace fs = std::filesystem;

namespace {

using V = CCardeventsView;

// Sets the four pickers, with both days in June 2024. The end is given to the minute, and the
// report includes that whole minute.
void SetPeriod(V &view, int startDay, QTime start, int endDay, QTime end) {
    view.Picker(V::kStartDate)->setDate(QDate(2024, 6, startDay));
    view.Picker(V::kStartTime)->setTime(start);
    view.Picker(V::kEndDate)->setDate(QDate(2024, 6, endDay));
    view.Picker(V::kEndTime)->setTime(end);
}

// Clicks instead of setting the state, so that whatever the view ties to a click runs too; a click
// toggles, so a box already as wanted is left alone.
void SetBox(V &view, int id, bool on) {
    auto *box = view.control<QCheckBox>(id);
    ASSERT_NE(box, nullptr);
    if (box->isChecked() != on)
        box->click();
}

void SetEdit(V &view, int id, const std::string &text) {
    auto *edit = view.control<QLineEdit>(id);
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromStdString(text));
}

std::string Time(timedate::Seconds at) {
    char text[32];
    return timedate(at).Format(text, sizeof text, "%H:%M %m/%d/%y");
}

// The ancillary texts of the listed events, in the report's order.
std::vector<std::string> Listed(const ui::TextRecorder &recorder) {
    // Matches the label only at the start of a text and cuts its 11 characters, so "Ancillary: a1"
    // gives "a1". Events are thus known by the ancillary text the test gave them.
    std::vector<std::string> listed;
    for (const auto &t : recorder.texts())
        if (t.text.rfind("Ancillary: ", 0) == 0)
            listed.push_back(t.text.substr(11));
    return listed;
}

// A page of 400 lines keeps these short lists from depending on page breaks.
std::vector<std::string> Printed(V &view, int lines = 400) {
    auto recorder = CellRecorder(100, lines);
    PrintReportTo(view, recorder);
    return Listed(recorder);
}

// The text anc fills two fields of the event, one of them the ancillary text that Listed reads
// back, so it names the event in a test. No operator or acknowledgement is set, which makes the
// event unacknowledged until a test changes it.
Event Card(timedate::Seconds at, const std::string &anc, const std::string &card, const std::string &state = "valid access") {
    Event e{at, anc, "East", "P1", state, anc};
    e.point = "Door 1";
    e.card = card;
    e.holder = "Ann Lee";
    return e;
}

// Carries only the engine; each TEST_P below runs once on table files and once on the SQL server.
class CardEvents : public ::testing::TestWithParam<Engine> {};

// Three days of events; the period from the 3rd 00:00 to the 5th 10:45. The same page text from
// table files and from the SQL server.
TEST_P(CardEvents, PagesListTheCardEventsOfThePeriodInHistoryOrder) {
    SKIP_WITHOUT_SQL_SERVER(GetParam());
    EventSite s(GetParam());
    s.Add<pxNetwork>({{"Name", "East"}});
    const std::string longComment = "Card was reported lost by its holder in the morning; security kept the "
                                    "visitor at the front desk until the supervisor came";
    // The fullest event: "E" gives the "Entry:" prefix, and the operator and acknowledgement fill
    // the two Ack fields, with a time 30 seconds after the event.
    Event first = Card(At(3, 8, 0), "a1", "1234");
    first.entryExit = "E";
    first.op = "ADMIN";
    first.acked = true;
    first.comment = longComment;
    Event exit = Card(At(3, 8, 5), "a2", "77", "under DURESS");
    exit.entryExit = "X";
    exit.holder = "Bo Ek";
    // Half a minute past the end shown as 10:45 and still listed, because the range runs to
    // 10:45:59; a6 at 10:46:00 is one second too late. With no entryExit, its state is printed
    // bare.
    Event late = Card(At(5, 10, 45, 30), "a5", "9");
    late.comment = "short note";
    s.AddEvents({
        first,
        exit,
        {At(3, 9, 0), "3", "East", "P1", "alarm", "point event", "", false, "", "Door 1"},
        {At(3, 9, 1), "4", "East", "P1", "apm failed", "system event"},
        late,
        Card(At(5, 10, 46, 0), "a6", "10"),
    });
    V view(nullptr, nullptr);
    view.OnInitialUpdate();
    SetPeriod(view, 3, QTime(0, 0), 5, QTime(10, 45));
    auto recorder = CellRecorder(80, 80);
    PrintReportTo(view, recorder);
    ASSERT_EQ(recorder.pages(), 1);
    EXPECT_EQ(view.TimeRange(), std::to_string(At(3)) + "-" + std::to_string(At(5, 10, 45) + 59));
    // 80 columns less 16 leave 64 for a comment. The text needs two pieces, and the second is
    // indented by 11 blanks, the width of the "Comment  : " label.
    const auto pieces = CommentSegments(longComment, 64);
    ASSERT_EQ(pieces.size(), 2u);
    const std::vector<std::string> expected = {
        "Search Criteria:",
        "     Start: 00:00 06/03/24",
        "     End  : 10:45 06/05/24",
        "     Operator Action: Acknowledged  Non-Acknowledged",
        "",
        Columns("Network  : East", "Event : Entry: valid access"),
        Columns("APM      : P1", "Time  : " + Time(At(3, 8, 0))),
        Columns("Access Pt: Door 1", "Name  : Ann Lee"),
        Columns("Ancillary: a1", "Number: 1234"),
        Columns("Ack Time : " + Time(At(3, 8, 0) + 30), "Ack By: ADMIN"),
        "Comment  : " + pieces[0],
        "           " + pieces[1],
        "",
        Columns("Network  : East", "Event : Exit under DURESS"),
        Columns("APM      : P1", "Time  : " + Time(At(3, 8, 5))),
        Columns("Access Pt: Door 1", "Name  : Bo Ek"),
        Columns("Ancillary: a2", "Number: 77"),
        Columns("Ack Time :", "Ack By:"),
        "",
        Columns("Network  : East", "Event : valid access"),
        Columns("APM      : P1", "Time  : " + Time(At(5, 10, 45, 30))),
        Columns("Access Pt: Door 1", "Name  : Ann Lee"),
        Columns("Ancillary: a5", "Number: 9"),
        Columns("Ack Time :", "Ack By:"),
        "Comment  : short note",
    };
    EXPECT_EQ(BodyLines(recorder, 1), expected);
    EXPECT_FALSE(view.History().IsDayOpen());

    // "Acknowledged" cleared: no acknowledgement values, each block one line shorter.
    SetBox(view, V::kAcknowledgedBox, false);
    auto shorter = CellRecorder(80, 80);
    PrintReportTo(view, shorter);
    const std::vector<std::string> body = BodyLines(shorter, 1);
    ASSERT_GE(body.size(), 12u);
    EXPECT_EQ(body[3], "     Operator Action: Non-Acknowledged");
    // Only the unacknowledged events: a2's block of four lines, a blank, then a5's.
    EXPECT_EQ(body[8], Columns("Ancillary: a2", "Number: 77"));
    EXPECT_EQ(body[9], "");
    EXPECT_EQ(body[10], Columns("Network  : East", "Event : valid access"));
    // The blank after "Ack" matters: it finds "Ack Time" and "Ack By" but not the word
    // "Non-Acknowledged" in the criteria.
    for (const std::string &line : body)
        EXPECT_EQ(line.find("Ack "), std::string::npos) << line;
}

// The criteria in their order, over one set of rows.
TEST_P(CardEvents, CriteriaChooseTheRows) {
    SKIP_WITHOUT_SQL_SERVER(GetParam());
    EventSite s(GetParam());
    s.Add<pxNetwork>({{"Name", "East"}});
    s.Add<pxNetwork>({{"Name", "West"}});
    s.Add<pxAccessPoint>({{"Name", "Door 1"}, {"Network", "East"}});
    s.Add<pxAccessPoint>({{"Name", "Door 2"}, {"Network", "West"}});
    Event acked = Card(At(4, 1), "acked", "100");
    acked.op = "ADMIN";
    acked.acked = true;
    Event west = Card(At(4, 2), "west door 2", "250", "under DURESS");
    west.net = "West";
    west.point = "Door 2";
    west.holder = "Bo Ek";
    // Begins with the words "under DURESS" and goes on, so it tells an exact match of the event
    // type from a match on its start.
    Event duressLike = Card(At(4, 3), "duress with more", "300", "under DURESS alarm");
    Event noCard = Card(At(4, 4), "no card", "");
    // Has an operator but no acknowledgement; the operator alone makes it count as acknowledged
    // below.
    Event opNoTime = Card(At(4, 5), "operator without time", "400");
    opNoTime.op = "JOE";
    s.AddEvents({acked, west, duressLike, noCard, opNoTime});
    V view(nullptr, nullptr);
    view.OnInitialUpdate();
    SetPeriod(view, 4, QTime(0, 0), 4, QTime(23, 59));

    using Rows = std::vector<std::string>;
    EXPECT_EQ(Printed(view), (Rows{"acked", "west door 2", "duress with more", "operator without time"}))
        << "an event without a card is never listed";
    struct Case {
        int id;
        std::string text;
        Rows listed;
    };
    // "Bo*" matches by wildcard, and "ann lee" fails on its case. Either end of a card range may
    // be left out: 200-350 takes 250 and 300, 350- takes only 400, and -100 takes 100 itself, so
    // the upper end belongs to the range.
    const std::vector<Case> cases = {
        {V::kNameEdit, "Bo*", {"west door 2"}},
        {V::kNameEdit, "ann lee", {}},
        {V::kCardRangeEdit, "200-350", {"west door 2", "duress with more"}},
        {V::kCardRangeEdit, "350-", {"operator without time"}},
        {V::kCardRangeEdit, "-100", {"acked"}},
    };
    for (const Case &c : cases) {
        SetEdit(view, c.id, c.text);
        EXPECT_EQ(Printed(view), c.listed) << c.text;
        SetEdit(view, c.id, "");
    }
    Choose(view.control<ui::ComboBox>(V::kEventTypeList), "under DURESS");
    EXPECT_EQ(Printed(view), Rows{"west door 2"}) << "exactly that state word";
    Choose(view.control<ui::ComboBox>(V::kEventTypeList), "<all>");
    Choose(view.control<ui::ComboBox>(V::kNetworkList), "West");
    EXPECT_EQ(Printed(view), Rows{"west door 2"});
    // The network goes back to all before a door is chosen, because the door list holds only the
    // doors of the chosen network, and Door 1 is in East.
    Choose(view.control<ui::ComboBox>(V::kNetworkList), "<all>");
    Choose(view.control<ui::ComboBox>(V::kDoorList), "Door 1");
    EXPECT_EQ(Printed(view), (Rows{"acked", "duress with more", "operator without time"}));
    Choose(view.control<ui::ComboBox>(V::kDoorList), "<all>");

    // The operator action: a named operator counts as acknowledged, as it always has.
    SetBox(view, V::kUnacknowledgedBox, false);
    EXPECT_EQ(Printed(view), (Rows{"acked", "operator without time"}));
    SetBox(view, V::kAcknowledgedBox, false);
    EXPECT_TRUE(Printed(view).empty()) << "both boxes cleared: an empty report";
    SetBox(view, V::kUnacknowledgedBox, true);
    EXPECT_EQ(Printed(view), (Rows{"west door 2", "duress with more"})) << "a later build works";
}

INSTANTIATE_TEST_SUITE_P(Engines, CardEvents, ::testing::Values(Engine::Files, Engine::Sql), EngineName);

// Comments wrap at the width less 16 (64 on 80 columns), at blanks; a longer word is cut with no
// character lost; an event that does not fit moves to the next page whole.
TEST(CardEventsPages, CommentsWrapAndEventsMoveWhole) {
    EventSite s(Engine::Files);
    std::string words;
    while (words.size() < 200)
        words += "word" + std::to_string(words.size()) + " ";
    // The loop ends at 207 characters and the cut leaves the "w" of "word199" last. The text must
    // not end in a blank, since wrapping drops the blank at a break and the joined pieces below
    // are compared with the whole text.
    words.resize(200);
    const std::string solid(100, 'c');
    Event a = Card(At(4, 1), "first", "1");
    a.comment = words;
    Event b = Card(At(4, 2), "second", "2");
    b.comment = solid;
    s.AddEvents({a, b});
    V view(nullptr, nullptr);
    view.OnInitialUpdate();
    SetPeriod(view, 4, QTime(0, 0), 4, QTime(23, 59));
    // The header, four criteria lines with the blank, the first block (5 + 4 comment lines + 1):
    // the second block needs 7 lines and has 6.
    auto recorder = CellRecorder(80, 4 + 4 + 10 + 6);
    PrintReportTo(view, recorder);
    ASSERT_EQ(recorder.pages(), 2);
    std::vector<std::string> firstPieces, secondPieces;
    // Column 11 is where comment text begins, after its label, on first and later lines alike.
    // With one event on each page, the page number tells whose piece it is.
    for (const auto &t : recorder.texts())
        if (t.column == 11)
            (t.page == 1 ? firstPieces : secondPieces).push_back(t.text);
    ASSERT_EQ(firstPieces.size(), 4u);
    std::string joined;
    for (const std::string &piece : firstPieces) {
        EXPECT_LE(piece.size(), 64u);
        EXPECT_NE(piece.front(), ' ');
        joined += (joined.empty() ? "" : " ") + piece;
    }
    EXPECT_EQ(joined, words) << "broken at blanks, each blank dropped once";
    EXPECT_EQ(secondPieces, (std::vector<std::string>{std::string(64, 'c'), std::string(36, 'c')}));
    EXPECT_EQ(Listed(recorder), (std::vector<std::string>{"first", "second"}));
}

// The lists of the form and the section's keys.
TEST(CardEventsForm, ListsAndSettings) {
    // Only Acknowledged is given, so the checks below show both a stored No and the default of the
    // missing Unacknowledged, which is on.
    EventSite s(Engine::Files, "[Card Events Report]\nAcknowledged=No\n");
    s.Add<pxNetwork>({{"Name", "East"}});
    s.Add<pxNetwork>({{"Name", "West"}});
    s.Add<pxAccessPoint>({{"Name", "Door 1"}, {"Network", "East"}, {"APM", "P1"}});
    s.Add<pxAccessPoint>({{"Name", "Door 1"}, {"Network", "East"}, {"APM", "P2"}});
    s.Add<pxAccessPoint>({{"Name", "Gate"}, {"Network", "West"}});
    // Held by pointer so that the test can destroy it: the boxes' values are looked up in the
    // settings after the view has gone.
    auto view = std::make_unique<V>(nullptr, nullptr);
    view->OnInitialUpdate();
    EXPECT_EQ(V::EventWords(),
              (std::vector<std::string>{"valid access", "under DURESS", "mask error", "parity error", "site code violation",
                                        "incorrect PIN", "time schedule violation", "pass-back violation",
                                        "card number invalid", "lock violation"}));
    auto *types = view->control<ui::ComboBox>(V::kEventTypeList);
    EXPECT_EQ(types->GetCount(), 11);
    EXPECT_EQ(types->GetSelString().toStdString(), "<all>");
    auto *networks = view->control<ui::ComboBox>(V::kNetworkList);
    auto *doors = view->control<ui::ComboBox>(V::kDoorList);
    EXPECT_EQ(ListLines(networks), (std::vector<std::string>{"<all>", "East", "West"}));
    EXPECT_EQ(ListLines(doors), (std::vector<std::string>{"<all>", "Door 1", "Gate"})) << "each name once";
    // Choosing a network refills the doors and puts their choice back to all, so no door of
    // another network stays chosen.
    Choose(networks, "West");
    EXPECT_EQ(ListLines(doors), (std::vector<std::string>{"<all>", "Gate"}));
    EXPECT_EQ(doors->GetSelString().toStdString(), "<all>");
    Choose(networks, "<all>");
    EXPECT_EQ(ListLines(doors), (std::vector<std::string>{"<all>", "Door 1", "Gate"}));
    EXPECT_FALSE(view->control<QCheckBox>(V::kAcknowledgedBox)->isChecked());
    EXPECT_TRUE(view->control<QCheckBox>(V::kUnacknowledgedBox)->isChecked());
    EXPECT_EQ(view->Picker(V::kStartTime)->time(), QTime(0, 0));
    EXPECT_EQ(view->Picker(V::kEndTime)->time().second(), 59);

    // Both boxes are turned round from what was loaded, so neither value found afterwards can be
    // left over from the start.
    SetBox(*view, V::kAcknowledgedBox, true);
    SetBox(*view, V::kUnacknowledgedBox, false);
    view.reset();
    EXPECT_EQ(ini::profileString(kCardEventsTitle, "Acknowledged", ""), "Yes");
    EXPECT_EQ(ini::profileString(kCardEventsTitle, "Unacknowledged", ""), "No");
}

// A week whose third day was archived (its tables removed): its events come from the copy, in
// order with the live days, and no copy is left behind.
TEST(CardEventsArchives, AWeekWithAnArchivedDay) {
    EventSite s(Engine::Files);
    s.AddEvents({Card(At(5, 9), "archived", "5"), Card(At(5, 10), "archived too", "6")});
    // Only the 5th has events when Archive runs; the other days are added afterwards, so they stay
    // live tables and the week mixes both kinds.
    s.Archive(false);
    // The day names the file as month, day, year: 060524 is 5 June 2024. The live table must be
    // gone, or the events could come from it and the test would prove nothing about the archive.
    ASSERT_TRUE(fs::exists(s.ArchiveFolder() / "hi060524.zip"));
    ASSERT_FALSE(fs::exists(s.History() / "hi060524.db"));
    for (int day : {3, 4, 6, 7, 8, 9})
        s.AddEvents({Card(At(day, 12), "day " + std::to_string(day), std::to_string(day))});
    V view(nullptr, nullptr);
    view.OnInitialUpdate();
    SetPeriod(view, 3, QTime(0, 0), 9, QTime(23, 59));
    // The archived pair must stand between day 4 and day 6, in their place by time rather than at
    // the end.
    EXPECT_EQ(Printed(view),
              (std::vector<std::string>{"day 3", "day 4", "archived", "archived too", "day 6", "day 7", "day 8", "day 9"}));
    EXPECT_EQ(s.Copies(), 0);
    EXPECT_TRUE(s.site.boxes.boxes.empty());
}

} // namespace
