// The seventeen conditions in a running server, against real table files: card texts and
// codes, card and point groups, point states read afresh, unsigned counters, timers on the
// server's tick, the time slots of "iftime" across days, time schedules, the computer's name and
// the operator of the operator link.
#include "tests/ioserver/ecl/ecl_fixture.h"
#include "ioserver/ecl/ecl_lines.h"

#include <gtest/gtest.h>

#include <ctime>
#include <unistd.h>

namespace orvessa::test {
namespace {

using EclConditions = EclSite;

// Parses the text as a line of a module file and evaluates it directly, so no file is loaded and
// no pass runs. An evaluation can change the script: a true "iftime" uses up its slot for the day,
// and "iftimerexpired" with a restart argument starts the timer anew. Calling this twice with one
// line may therefore give two answers.
bool holds(Script &script, const std::string &line) { return script.Evaluate(ecl::ClassifyLine(line)); }

// The assertion leaves only this helper when the insert fails; the calling test goes on with the
// row missing.
void addPoint(const std::string &network, const std::string &apm, const std::string &name, const std::string &state) {
    pxPointRecord row;
    row.SetText("Name", name);
    row.SetText("Network", network);
    row.SetText("APM", apm);
    row.SetText("Current State", state);
    pxPoint table;
    ASSERT_TRUE(table.Insert(row)) << name;
}

// Rewrites the state of an existing row straight in the table, without telling the window or the
// script.
void setPointState(const std::string &network, const std::string &apm, const std::string &name,
                   const std::string &state) {
    pxPointRecord row;
    row.SetText("Name", name);
    row.SetText("Network", network);
    row.SetText("APM", apm);
    pxPoint table;
    ASSERT_TRUE(table.Find(row));
    // Set after Find, which fills the row from the table; a state set earlier would be overwritten
    // by the stored one.
    row.SetText("Current State", state);
    ASSERT_TRUE(table.Update(row));
}

// One row is one membership, and the group exists only as the rows sharing its name. The insert
// does not need the point itself to exist, which the fixture uses for "Ghost".
void addPointGroupMember(const std::string &group, const std::string &network, const std::string &apm,
                         const std::string &point) {
    pxPointGroupRecord row;
    row.SetText("Name", group);
    row.SetText("Point", point);
    row.SetText("APM", apm);
    row.SetText("Network", network);
    row.SetText("Type", "Door");
    pxPointGroup table;
    ASSERT_TRUE(table.Insert(row)) << group;
}

void addCardGroupMember(const std::string &group, const std::string &card) {
    pxCardGroupsRecord row;
    row.SetText("Name", group);
    row.SetText("Number", card);
    pxCardGroups table;
    ASSERT_TRUE(table.Insert(row)) << group;
}

// The line is a std::string because some cases are put together at run time, such as the one with
// forty extra letters.
struct ConditionCase {
    const char *name;
    std::string line;
    bool expected;
};

// Runs the cases in order on one script, so whatever an earlier line changes is seen by later
// ones. A failed case does not stop the rest, and its name is printed because every failure
// reports the same source line.
void expectAll(Script &script, const std::vector<ConditionCase> &cases) {
    for (const ConditionCase &c : cases)
        EXPECT_EQ(holds(script, c.line), c.expected) << c.name << ": " << c.line;
}

// The base constructor has already started the server when these rows are inserted, so the tests
// also show that the conditions find rows added to a running server.
class EclTableConditions : public EclSite {
protected:
    EclTableConditions() {
        // The states used here, as the cases below read them: 1 is closed, 2 open, 3 secure, 5
        // access, 10 latch on (counts as open) and 11 latch off (counts as closed).
        addPoint("Main", "North", "Door1", "5");
        addPoint("Main", "North", "Out1", "10");
        addPoint("Main", "North", "Out2", "11");
        addPoint("Main", "North", "In1", "1");
        addPoint("Main", "North", "Door2", "3");
        addPoint("Main", "North", "Gate", "2");
        addPointGroupMember("Lobby", "Main", "North", "Door1");
        addPointGroupMember("Lobby", "Main", "North", "Ghost"); // a member without a point row
        addCardGroupMember("Night Crew", "1234");
        // Only the row is needed: cond.ecl is not written, since these tests do not load the
        // module.
        addRow("cond", "cond.ecl");
    }
};

TEST_F(EclTableConditions, PointStatesAreReadFromTheirRowsEachTime) {
    Script script(*host, "cond");
    // The argument is network, APM and point separated by "@". Fewer than three parts or an empty
    // one makes the condition false, while a fourth is ignored. The overlong point name must fail
    // rather than be cut down to one that matches.
    expectAll(script, {
                          {"access is not open", "ifpointopen Main@North@Door1", false},
                          {"access", "ifpointaccess Main@North@Door1", true},
                          {"in parentheses", "ifpointaccess(Main@North@Door1)", true},
                          {"two parts", "ifpointaccess North@Door1", false},
                          {"an empty first part", "ifpointaccess @North@Door1", false},
                          {"a fourth part is not read", "ifpointaccess Main@North@Door1@x", true},
                          {"no such point", "ifpointaccess Main@North@Door9", false},
                          {"latch on is open", "ifpointopen Main@North@Out1", true},
                          {"latch off is closed", "ifpointclosed Main@North@Out2", true},
                          {"closed", "ifpointclosed Main@North@In1", true},
                          {"open is not closed", "ifpointclosed Main@North@Gate", false},
                          {"open", "ifpointopen Main@North@Gate", true},
                          {"secure", "ifpointsecure Main@North@Door2", true},
                          {"a part longer than a name", "ifpointsecure Main@North@Door2" + std::string(40, 'x'), false},
                      });
    // The same script has already seen state 5 for this door. Both answers must now flip, which a
    // state remembered from the first evaluation would prevent.
    setPointState("Main", "North", "Door1", "2"); // another program writes the row
    EXPECT_TRUE(holds(script, "ifpointopen Main@North@Door1"));
    EXPECT_FALSE(holds(script, "ifpointaccess Main@North@Door1"));
}

TEST_F(EclTableConditions, GroupsOfCardsAndPointsAreLookedUpInTheirTables) {
    Script script(*host, "cond");
    // The group conditions name only the group; the card and the point they look for come from
    // this event.
    script.SetEvent({.cardText = "1234", .network = "Main", .apm = "North", .point = "Door1"});
    expectAll(script, {
                          {"card in group", "ifcardingroup Night Crew", true},
                          {"card in group, parentheses", "ifcardingroup(Night Crew)", true},
                          {"another group", "ifcardingroup Day Crew", false},
                          {"no group named", "ifcardingroup", false},
                          {"point in group", "ifpointingroup Lobby", true},
                          {"another point group", "ifpointingroup Yard", false},
                          {"no point group named", "ifpointingroup", false},
                      });
    // The two answers are false for different reasons: 9999 has no membership row, while Ghost has
    // one in Lobby but no row in the point table.
    script.SetEvent({.cardText = "9999", .network = "Main", .apm = "North", .point = "Ghost"});
    EXPECT_FALSE(holds(script, "ifcardingroup Night Crew")) << "a card outside the group";
    EXPECT_FALSE(holds(script, "ifpointingroup Lobby")) << "a member whose point has no row";
}

TEST_F(EclConditions, CardTextsAndCodes) {
    addRow("cards", "cards.ecl");
    Script script(*host, "cards");
    script.SetEvent({.cardText = "1234", .code = 2048});
    expectAll(script, {
                          {"equal", "ifcardequal 1234", true},
                          {"quoted", "ifcardequal \"1234\"", true},
                          {"a trailing blank counts", "ifcardequal 1234 ", false},
                          {"another card", "ifcardequal 12345", false},
                          {"empty argument", "ifcardequal", false},
                          {"valid at an entry reader", "ifcardvalid", true},
                          {"not invalid", "ifcardinvalid", false},
                      });
    // Each entry is code, expected valid, expected invalid. The two conditions are not opposites:
    // 2049 to 2051 and 2058 satisfy neither. Valid holds for 2048 and 3072. Invalid is checked at
    // 2052 and 2057 with their outer neighbours 2051 and 2058, and again 1024 higher at 3076 and
    // 3081.
    const std::vector<std::tuple<int, bool, bool>> codes = {
        {3072, true, false}, {2049, false, false}, {2050, false, false}, {2051, false, false}, {2052, false, true},
        {2057, false, true}, {2058, false, false}, {3075, false, false}, {3076, false, true},  {3081, false, true},
        {0, false, false},   {2, false, false},
    };
    for (const auto &[code, valid, invalid] : codes) {
        script.SetEvent({.cardText = "1234", .code = code});
        EXPECT_EQ(holds(script, "ifcardvalid"), valid) << code;
        EXPECT_EQ(holds(script, "ifcardinvalid"), invalid) << code;
    }
    script.SetEvent({.cardText = "ABC"});
    EXPECT_FALSE(holds(script, "ifcardequal abc")) << "compared with regard to case";
    // Card text and argument are now both empty and so equal, yet the condition must stay false.
    script.SetEvent({});
    EXPECT_FALSE(holds(script, "ifcardequal")) << "an empty text names no card";
}

TEST_F(EclConditions, CountersCompareUnsignedInSlots1To999) {
    addRow("counters", "counters.ecl");
    Script script(*host, "counters");
    // Counters start at 0, so "ifcounterequal 999,0" is true while slots 0 and 1000 give false for
    // the same value: the slot number alone decides. The argument -1 is taken as 4294967295, which
    // makes 0 less than it.
    expectAll(script, {
                          {"5 at 0 is not above 0", "ifcountergreater 5,0", false},
                          {"5 at 0 is below 3", "ifcounterless 5,3", true},
                          {"slot 0 does not exist", "ifcounterequal 0,0", false},
                          {"slot 1000 does not exist", "ifcounterequal 1000,0", false},
                          {"slot 999 exists", "ifcounterequal 999,0", true},
                          {"a negative value is a large one", "ifcounterless 5,-1", true},
                      });
    script.SetCounter(5, 1);
    expectAll(script, {
                          {"5 at 1 is above 0", "ifcountergreater 5,0", true},
                          {"5 at 1 is below 3", "ifcounterless 5,3", true},
                          {"equal", "ifcounterequal(5,1)", true},
                          {"a negative value is not below 1", "ifcountergreater 5,-1", false},
                      });
    // Less is strict: 3 is not below 3.
    script.SetCounter(5, 3);
    EXPECT_FALSE(holds(script, "ifcounterless 5,3"));
    // Read as signed, -2 would be below 1000 and the condition false.
    script.SetCounter(7, -2);
    EXPECT_TRUE(holds(script, "ifcountergreater 7,1000")) << "compared as 4294967294";
}

TEST_F(EclConditions, TimersExpireOnTheServersTickAndRestartWhenAsked) {
    std::uint32_t now = 5000;
    // The script reads its ticks from this variable, so time moves only where the test adds to it.
    SetTickSource([&] { return now; });
    addRow("timers", "timers.ecl");
    Script script(*host, "timers");
    EXPECT_FALSE(holds(script, "iftimerexpired 2")) << "never set";
    script.MakeTimer(2).Start(0);
    now += 60000;
    EXPECT_FALSE(holds(script, "iftimerexpired 2")) << "set to 0, it never runs";
    // Started at tick 65000, the timer is due at 75000. It is false at 74999 and true at 75000, so
    // the limit itself counts as expired. The false evaluation must not restart it although the
    // line asks for a restart, or 75000 would be too early.
    script.MakeTimer(4).Start(10000);
    now += 9999;
    EXPECT_FALSE(holds(script, "iftimerexpired 4,1"));
    now += 1;
    EXPECT_TRUE(holds(script, "iftimerexpired 4,1"));
    EXPECT_FALSE(holds(script, "iftimerexpired 4,1")) << "restarted";
    // The restart happened at 75000, so the next expiry falls at 85000. These lines leave out the
    // second argument, and the timer stays expired however often it is asked.
    now += 10000;
    EXPECT_TRUE(holds(script, "iftimerexpired 4"));
    EXPECT_TRUE(holds(script, "iftimerexpired 4")) << "without restart it stays expired";
    EXPECT_FALSE(holds(script, "iftimerexpired 1000"));
    // The source refers to the local variable now, so it must be taken out before the test
    // returns.
    SetTickSource({});
}

// Local time of a day of March 2024 (day 4 is a Monday).
std::time_t localTime(int day, int hour, int minute, int second = 0) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    // Months count from 0, so 2 is March.
    t.tm_mon = 2;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // Lets mktime work out whether summer time applies, so the hour is right in the zone of the
    // machine.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Replaces the program's clock for as long as the object lives. The clock function holds a pointer
// to this object, so it must stay where it is, and a test sets the time by assigning now.
class ClockSet {
public:
    ClockSet() {
        previous_ = timedate::SetClock([this] { return now; });
    }
    // Puts the earlier clock back even when an assertion ends the test early.
    ~ClockSet() { timedate::SetClock(previous_); }
    std::time_t now = 0;

private:
    timedate::Clock previous_;
};

TEST_F(EclConditions, EachTimeSlotFiresOnceADayInItsMinute) {
    addRow("clock", "clock.ecl");
    // Made before the script and so destroyed after it: the script's whole life lies inside that
    // of the set clock.
    ClockSet clock;
    Script script(*host, "clock");
    struct Step {
        const char *name;
        int day, hour, minute, second;
        std::string line;
        bool expected;
    };
    // The steps share one script and build on each other, since a slot remembers the day it last
    // fired; reordering them changes the answers. The second argument is the minute of the day:
    // 8:00 is 8 * 60 = 480 and 23:59 is 1439. Slots 0 and 1000 are tried in the right minute, so
    // only their number makes them false. The value 1920 is 1440 + 480, which would match at 8:00
    // if it were wrapped round to one day.
    const std::vector<Step> steps = {
        {"a minute early", 4, 7, 59, 59, "iftime 5,480", false},
        {"in its minute", 4, 8, 0, 0, "iftime 5,480", true},
        {"once", 4, 8, 0, 40, "iftime 5,480", false},
        {"another slot, its own minute", 4, 8, 1, 0, "iftime 6,481", true},
        {"the next day, same minute", 5, 8, 0, 10, "iftime 5,480", true},
        {"the other slot the next day", 5, 8, 1, 10, "iftime 6,481", true},
        {"after a day without evaluation", 7, 8, 0, 5, "iftime 5,480", true},
        {"evaluated the same day again", 7, 8, 0, 50, "iftime 5,480", false},
        {"slot 0", 7, 8, 0, 50, "iftime 0,480", false},
        {"slot 1000", 7, 8, 0, 50, "iftime 1000,480", false},
        {"a minute that is no minute of a day", 7, 8, 0, 50, "iftime 7,1920", false},
        {"midnight", 8, 0, 0, 0, "iftime 8,0", true},
        {"the last minute", 8, 23, 59, 30, "iftime 9,1439", true},
    };
    for (const Step &s : steps) {
        clock.now = localTime(s.day, s.hour, s.minute, s.second);
        EXPECT_EQ(holds(script, s.line), s.expected) << s.name << ": " << s.line;
    }
}

TEST_F(EclConditions, ScheduleNamesKeepTheirCommas) {
    pxTimeScheduleRecord schedule;
    schedule.SetText("Name", "Night,Shift");
    schedule.SetText("Number", "1");
    ASSERT_TRUE(pxTimeSchedule().Insert(schedule));
    pxTimeIntervalRecord interval;
    interval.SetText("Name", "All day");
    // The interval belongs to its schedule by this name, which must match the schedule's "Name"
    // including the comma.
    interval.SetText("Time Schedule Name", "Night,Shift");
    interval.SetText("Start Time", "00:00");
    interval.SetText("Stop Time", "23:59");
    static constexpr pxTimeIntervalRecord::FieldName kDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                                "Friday", "Saturday", "Sunday"};
    // This test runs on the real clock, so each weekday is marked to keep the result from
    // depending on the day it runs.
    for (const pxTimeIntervalRecord::FieldName day : kDays)
        interval.SetText(day, "Y");
    ASSERT_TRUE(pxTimeInterval().Insert(interval));
    // The window was started before these rows existed and has to load the schedules again.
    window->LoadTimeSchedules();
    addRow("ts", "ts.ecl");
    Script script(*host, "ts");
    // A comma separates arguments in conditions such as "iftime", but here the whole rest of the
    // line is the name. "Night" alone must not match.
    expectAll(script, {
                          {"the name with its comma", "iftsactive Night,Shift", true},
                          {"in parentheses", "iftsactive(Night,Shift)", true},
                          {"the part before the comma", "iftsactive Night", false},
                          {"built in", "iftsactive <Always>", true},
                          {"built in never", "iftsactive <Never>", false},
                          {"unknown", "iftsactive Weekend", false},
                      });
}

TEST_F(EclConditions, TheComputerNameMatchesInAnyCaseTheOperatorExactly) {
    addRow("who", "who.ecl");
    Script script(*host, "who");
    char name[256] = {};
    // One byte less than the zeroed buffer, so the name is terminated even if gethostname cuts it
    // short.
    ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
    std::string upper = name, lower = name;
    // The cast matters because toupper is undefined for negative values, which a plain char can
    // hold.
    for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    window->SetOperator(std::string("ADMIN"));
    // The names with an extra letter at the end show that a matching beginning is not enough.
    expectAll(script, {
                          {"computer, capitals", "ifcomputername " + upper, true},
                          {"computer, small letters", "ifcomputername " + lower, true},
                          {"another computer", "ifcomputername " + lower + "x", false},
                          {"operator", "ifuserid ADMIN", true},
                          {"operator, small letters", "ifuserid admin", false},
                          {"another operator", "ifuserid ADMINS", false},
                      });
    // The script was made while the operator was ADMIN, so the name has to be asked for at each
    // evaluation.
    window->SetOperator(std::string("GUARD"));
    EXPECT_TRUE(holds(script, "ifuserid GUARD")) << "the name the window received last";
}

} // namespace
} // namespace orvessa::test
