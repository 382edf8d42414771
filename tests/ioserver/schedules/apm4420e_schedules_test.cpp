// What a 4420e keeps of the schedules, as the panel takes it: the two holiday lists (for this
// panel or the whole network), the point schedules by slot with the zones a point's own
// schedule fills left out, and the zone table, sent when changed or all at once. The mends:
// an eleventh holiday of a list and a schedule slot beyond 24 are not sent but logged, once a
// download.
#include "tests/ioserver/panels/apm4420e_fixture.h"

namespace orvessa::test {
namespace {

// Queues holiday, schedule and zone downloads on a Rig4420e and compares the exact lines, the
// state the panel keeps and the text logged to stderr. Each test fills the tables first, then
// calls start(), then wraps one download in linesOf, and withoutClock filters the result before it
// is compared. Expected lines stand in queue order, where the line built last comes first, so
// clears precede the entries they belong with. Every test runs once on Link::Pty and once on
// Link::Tcp.
const std::string kChristmas = "00:00,12/25-23:59,12/25";
const std::string kBoxingDay = "00:00,12/26-23:59,12/26";
const std::string kNewYear = "00:00,01/01-23:59,01/01";

// The last argument names the lists: "1" puts a holiday on list 1, while "12" puts New Year on
// both, so three rows fill four entries. The A, B and C prefixes make name order and insert order
// the same.
void addThreeHolidays(Rig4420e &rig) {
    rig.addHoliday("A Christmas", "00:00", "12/25", "23:59", "12/25", "1");
    rig.addHoliday("B Boxing Day", "00:00", "12/26", "23:59", "12/26", "1");
    rig.addHoliday("C New Year", "00:00", "01/01", "23:59", "01/01", "12");
}

// The lines of the three holidays as queued: the last built first.
std::vector<std::string> threeHolidays(const std::string &to, bool clears) {
    std::vector<std::string> lines;
    if (clears) {
        // List 2 holds only New Year at entry 0, so entries 1 to 9 are cleared. List 1 uses
        // entries 0 to 2 and clears 3 to 9 below.
        for (int entry = 9; entry >= 1; --entry)
            lines.push_back(holidayClear(to, 2, entry));
        for (int entry = 9; entry >= 3; --entry)
            lines.push_back(holidayClear(to, 1, entry));
    }
    // The two digits before ";" are the list and the entry counted from 0, so "12" is the third
    // entry of list 1 and "20" the first of list 2.
    for (const std::string &line : {"20;" + kNewYear, "12;" + kNewYear, "11;" + kBoxingDay, "10;" + kChristmas})
        lines.push_back("H " + to + "-" + line);
    return lines;
}

// Empty on purpose: it only carries the link parameter. Each test builds its own rig, because the
// set-up and the rows differ from case to case.
class Apm4420eSchedules : public ::testing::TestWithParam<Link> {};

TEST_P(Apm4420eSchedules, HolidaysFillTheTwoListsAndClearTheRestFromTheLastLineBuilt) {
    // Without clearing, only the four filled entries go out. With global set, the same twenty
    // lines are addressed to "00" instead of the panel's "07".
    const struct {
        const char *name;
        bool noClearing, global;
        std::string to;
    } cases[] = {
        {"this panel, with clears", false, false, "07"},
        {"this panel, no clears", true, false, "07"},
        {"the whole network", false, true, "00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rig4420e rig({.link = GetParam()});
        addThreeHolidays(rig);
        rig.start();
        const auto lines = withoutClock(rig.linesOf([&] { rig.apm4420e().SendHolidays(c.noClearing, c.global); }));
        EXPECT_EQ(lines, threeHolidays(c.to, !c.noClearing)) << c.name << ": " << joined(lines);
        // Keys are list and entry, both as sent. Clears leave nothing behind, so four entries
        // remain in every case, with or without clearing and for either address.
        const auto &kept = rig.panel().holidays();
        ASSERT_EQ(kept.size(), 4u) << c.name;
        EXPECT_EQ(kept.at({1, 0}).startDate, "12/25") << c.name;
        EXPECT_EQ(kept.at({1, 2}).stopTime, "23:59") << c.name;
        EXPECT_EQ(kept.at({2, 0}).startDate, "01/01") << c.name;
        EXPECT_EQ(rig.services.progressText, "") << c.name;
    }
}

TEST_P(Apm4420eSchedules, AListHoldsTenHolidaysAndTheRestAreLoggedOnce) {
    Rig4420e rig({.link = GetParam()});
    // Twelve holidays on list 1 are two more than it holds. Numbering from 10 keeps every name and
    // date at two digits, so entry n falls on 07/1n for n from 0 to 9.
    for (int n = 0; n < 12; ++n)
        rig.addHoliday("Day " + std::to_string(10 + n), "00:00", "07/" + std::to_string(10 + n), "23:59",
                       "07/" + std::to_string(10 + n), "1");
    rig.start();
    std::string log;
    const auto lines = withoutClock(rig.linesOf([&] {
        ::testing::internal::CaptureStderr();
        rig.apm4420e().SendHolidays(false, false);
        log = ::testing::internal::GetCapturedStderr();
    }));
    // Ten clears for the empty list 2 and ten filled entries of list 1 make twenty. Index 10 is
    // therefore the first list 1 line, which is its highest entry, 9.
    ASSERT_EQ(lines.size(), 20u) << joined(lines);
    EXPECT_EQ(lines.front(), holidayClear("07", 2, 9));
    EXPECT_EQ(lines[10], "H 07-19;00:00,07/19-23:59,07/19") << "the tenth of list 1 is its last";
    EXPECT_EQ(lines.back(), "H 07-10;00:00,07/10-23:59,07/10");
    // In "H 07-19;" the semicolon stands at index 7. An entry numbered 10 would give "H 07-110;"
    // and move it to index 8.
    for (const std::string &line : lines)
        EXPECT_EQ(line.find(";", 5), 7u) << line << ": two digits of list and entry";
    EXPECT_EQ(log, "North@Lobby: 2 holidays beyond the ten of a list not sent\n");
    EXPECT_EQ(rig.panel().holidays().size(), 10u);
}

// Zones of door 1: A "Morning", B "Evening", C "Lunch", I "Keypad", J "Door J", K "Door K";
// of door 2: J "Door 2 J".
void addZoneTable(Rig4420e &rig) {
    const std::pair<const char *, const char *> zones[] = {
        {"A", "Morning"}, {"B", "Evening"}, {"C", "Lunch"}, {"I", "Keypad"}, {"J", "Door J"}, {"K", "Door K"}};
    for (const auto &[zone, interval] : zones)
        rig.addZone("1", zone, interval);
    rig.addZone("2", "J", "Door 2 J");
    // Each call ties an interval to a schedule, and a schedule's letters are those of the zones
    // with its intervals. "Door hours" holds "Door J" and "Lunch", so it gives J and C before any
    // letter is left out.
    rig.addNamedInterval("Morning", "Mornings");
    rig.addNamedInterval("Evening", "Evenings");
    rig.addNamedInterval("Door J", "Door hours");
    rig.addNamedInterval("Lunch", "Door hours");
    rig.addNamedInterval("Keypad", "Contact hours");
    rig.addNamedInterval("Lunch", "Contact hours");
    rig.addNamedInterval("Keypad", "Keypad hours");
    rig.addNamedInterval("Morning", "Keypad hours");
    // "Back door hours" mixes an interval of door 2 with "Morning", which only door 1 has as a
    // zone, so the letter A must not turn up for door 2.
    rig.addNamedInterval("Door 2 J", "Back door hours");
    rig.addNamedInterval("Morning", "Back door hours");
}

// "Q 07-nn;" for the slots given, highest first.
std::vector<std::string> scheduleClears(std::initializer_list<int> unused) {
    std::vector<std::string> lines;
    for (int slot : unused)
        lines.push_back(PanelLine("Q 07-%02d;", slot));
    // Callers list the slots in ascending order. Reversing them matches the queue, where the line
    // built last comes first.
    std::reverse(lines.begin(), lines.end());
    return lines;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One download case: the rig's set-up, the points to add, and what must be queued, kept and
// logged. An empty log means that the download writes nothing to stderr.
struct ScheduleCase {
    const char *name;
    ApmSetUp setUp;
    std::function<void(Rig4420e &)> points;
    std::vector<std::string> lines;    // as queued
    std::map<int, std::string> kept;   // the panel's schedules afterwards
    std::string log{};                 // what the download logged
};

// Slots 1 to 13 are cleared when no point fills them, and a filled slot's line follows the clears.
// An empty letter list looks just like a clear, but its place after the clears shows that it was
// built from a point. Such a slot is missing from the kept schedules.
std::vector<ScheduleCase> scheduleCases() {
    return {
        {"an input and an output",
         {},
         [](Rig4420e &r) {
             // Address 101 takes slot 1 and 301 takes slot 10. The output's line was built last,
             // so slot 10 comes before slot 1.
             r.addScheduledPoint("Input 1", "101", "Input", "Mornings");
             r.addScheduledPoint("Output 1", "301", "Output", "Evenings");
         },
         concat(scheduleClears({2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13}), {"Q 07-10;B", "Q 07-01;A"}),
         {{1, "A"}, {10, "B"}}},
        {"a door leaves out its own zones and the special letters of its contact",
         {},
         [](Rig4420e &r) {
             r.addScheduledPoint("Front", "20", "Access", "Door hours");
             r.setContactSchedule("Front", "Contact hours");
             r.addScheduledPoint("Tamper", "9", "Input", "Mornings");
         },
         concat(scheduleClears({2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13}), {"Q 07-01;C", "Q 07-10;C"}),
         {{1, "C"}, {10, "C"}}},
        {"output 2 leaves out zone I",
         {},
         [](Rig4420e &r) { r.addScheduledPoint("Keypad", "302", "Output", "Keypad hours"); },
         concat(scheduleClears({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13}), {"Q 07-11;A"}),
         {{11, "A"}}},
        {"the second door takes the letters of door 2",
         {.dualDoor = true},
         [](Rig4420e &r) { r.addScheduledPoint("Back", "21", "Access", "Back door hours"); },
         concat(scheduleClears({1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}), {"Q 07-02;", "Q 07-12;"}),
         {}},
        {"a point without a schedule clears its slot",
         {},
         [](Rig4420e &r) { r.addApmPoint("Input 4", "104", "Input"); },
         concat(scheduleClears({1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13}), {"Q 07-04;"}),
         {}},
        {"slots outside 1-24 are not sent",
         {},
         [](Rig4420e &r) {
             // Input 124 gives slot 24, the last one allowed, and is sent although the clears stop
             // at 13. Input 130 would be slot 30 and output 316 slot 25 (301 is slot 10), and
             // address 0 has no slot, which makes the three that are logged.
             r.addScheduledPoint("Input 24", "124", "Input", "Mornings");
             r.addScheduledPoint("Input 30", "130", "Input", "Mornings");
             r.addScheduledPoint("Output 16", "316", "Output", "Mornings");
             r.addScheduledPoint("Spare", "0", "Input", "Mornings");
         },
         concat(scheduleClears({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), {"Q 07-24;A"}),
         {{24, "A"}},
         "North@Lobby: 3 point schedules without a slot from 1 to 24 not sent\n"},
    };
}

TEST_P(Apm4420eSchedules, EachPointScheduleFillsItsSlotAndTheUnusedSlotsAreCleared) {
    // Taken by value because the link of the current run is written into the case's set-up before
    // the rig is built from it.
    for (ScheduleCase c : scheduleCases()) {
        SCOPED_TRACE(c.name);
        c.setUp.link = GetParam();
        Rig4420e rig(c.setUp);
        addZoneTable(rig);
        c.points(rig);
        rig.start();
        std::string log;
        const auto lines = withoutClock(rig.linesOf([&] {
            ::testing::internal::CaptureStderr();
            rig.apm4420e().SendPointSchedules();
            log = ::testing::internal::GetCapturedStderr();
        }));
        EXPECT_EQ(lines, c.lines) << c.name << ": " << joined(lines);
        EXPECT_EQ(rig.panel().schedules(), c.kept) << c.name;
        EXPECT_EQ(log, c.log) << c.name;
    }
}

TEST_P(Apm4420eSchedules, ChangedZonesAreSentOnceAndTheWholeTableOnAReload) {
    Rig4420e rig({.link = GetParam()});
    // The last argument is the zone's modified mark. A ("Y") and C ("D", with no interval) are due
    // to be sent, while B ("N") is not.
    rig.addZone("1", "A", "Weekday", "Y");
    rig.addZone("1", "B", "Weekday", "N");
    rig.addZone("1", "C", "", "D");
    rig.addApmPoint("Front", "20", "Access");
    rig.start();
    // C has no interval, so it goes out as 00:00-00:00 with no days and for both holiday lists,
    // which empties it. A gets no H2 line here, though the full reload below does send one.
    const std::vector<std::string> changed{"Z 07-A;08:00-17:00,1,2,3,4,5", "Z 07-A;09:00-12:00,H1",
                                           "Z 07-C;00:00-00:00,", "Z 07-C;00:00-00:00,H1", "Z 07-C;00:00-00:00,H2"};
    EXPECT_EQ(withoutClock(rig.linesOf([&] { rig.apm().SendScheduleZones(20, "Office", true); })), changed);
    EXPECT_EQ(rig.zoneModified("1", "A"), "N");
    EXPECT_EQ(rig.zoneModified("1", "C"), "N");
    // The first call set the marks of A and C to "N", so an identical second call finds nothing to
    // send.
    EXPECT_TRUE(withoutClock(rig.linesOf([&] { rig.apm().SendScheduleZones(20, "Office", true); })).empty())
        << "sent once";
    // Only A is kept: B was not sent, and the empty times sent for C leave no zone behind.
    ASSERT_EQ(rig.panel().zones().size(), 1u);
    EXPECT_EQ(rig.panel().zones().at('A').h1, "09:00-12:00");

    const auto *door = dynamic_cast<StandInDoor *>(rig.apm().PointAt(20));
    ASSERT_NE(door, nullptr);
    const std::vector<std::string> every{"Z 07-A;08:00-17:00,1,2,3,4,5", "Z 07-A;09:00-12:00,H1",
                                         "Z 07-A;00:00-00:00,H2",        "Z 07-B;08:00-17:00,1,2,3,4,5",
                                         "Z 07-B;09:00-12:00,H1",        "Z 07-B;00:00-00:00,H2",
                                         "Z 07-C;00:00-00:00,",          "Z 07-C;00:00-00:00,H1",
                                         "Z 07-C;00:00-00:00,H2"};
    const auto reload = withoutClock(rig.linesOf([&] { rig.apm().ReloadTimeSchedules(); }));
    ASSERT_GE(reload.size(), every.size());
    // The reload ignores the marks: all three zones go out with three lines each, including B,
    // which was never marked. Only these first nine lines are compared in full, since the point
    // schedules follow them.
    EXPECT_EQ(std::vector<std::string>(reload.begin(), reload.begin() + 9), every);
    EXPECT_TRUE(reload[9].starts_with("Q 07-")) << "then the point schedules: " << joined(reload);
    EXPECT_EQ(door->intervalLoads, 1) << "and the door's own intervals";
    EXPECT_EQ(rig.zoneModified("1", "B"), "N");
}

INSTANTIATE_TEST_SUITE_P(Lines, Apm4420eSchedules, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const auto &info) { return linkName(info.param); });

} // namespace
} // namespace orvessa::test
