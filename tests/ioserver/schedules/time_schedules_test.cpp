// The server's cache of time schedules and holidays on real table files: the built-in names,
// whole minutes at both ends of an interval, weekdays and the holiday times, damaged texts,
// schedules added while the server runs, names that do not exist, the limits of the cache, and
// the holiday mode the lists give.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/pxtables.h"
#include "ioserver/schedules/time_schedules.h"
#include "tests/ioserver/lines/port_fixture.h"
#include "platform/ini/ini.h"

#include <string>
#include <vector>

namespace orvessa::test {
namespace {

// Seconds on the timedate scale of a local date and time (month 1-12).
timedate::Seconds at(int year, int month, int day, int hour, int minute, int second = 0) {
    // DateToDayNumber takes months from 0, hence month - 1. The time of day is added as plain
    // seconds with no time zone conversion: 08:05 adds 8 * 3600 + 5 * 60 = 29100 to the start of
    // the day.
    const std::int64_t days = timedate::DateToDayNumber({year, month - 1, day}) - timedate::kDayNumber1970;
    return days * timedate::kSecondsPerDay + hour * 3600 + minute * 60 + second + timedate::kOffset;
}

// Monday 4 March 2024.
constexpr int kYear = 2024, kMonth = 3, kMonday = 4, kTuesday = 5;

// Texts for one interval row. Holiday times left at 00:00-00:00 still cover the minute after
// midnight, because the stop minute counts. The days text needs seven letters, as addInterval
// reads one for each weekday.
struct IntervalRow {
    std::string name;
    std::string start, stop, h1Start = "00:00", h1Stop = "00:00", h2Start = "00:00", h2Stop = "00:00";
    std::string days = "YNNNNNN"; // Monday ... Sunday
};

// Dates are "MM/DD" without a year, so a holiday returns every year and may run over the year's
// end. Both flags false puts the row on no list.
struct HolidayRow {
    std::string name, startDate, startTime, stopDate, stopTime;
    bool list1 = false, list2 = false;
};

// Gives each test real table files in a temporary directory. The ini must be written before
// pxManager is created, and InitializeDatabase fills in the starting tables, which include the
// rows "<Always>" and "<Never>". The cache starts unloaded, so a test decides when rows are first
// read.
class TimeSchedules : public ::testing::Test {
protected:
    TimeSchedules() {
        site.writeIni("[Commander]\nDataBaseDir=" + site.root().string() + "\n[IOServer]\n");
        UsingSql = false;
        manager = std::make_unique<pxManager>("IOServer");
        ConstructGlobalTables();
        InitializeDatabase();
        DestroyGlobalTables();
    }

    // Intervals refer to their schedule by name. A cache that is already loaded learns of the new
    // rows only when it loads again.
    static void addSchedule(const std::string &name, const std::vector<IntervalRow> &intervals) {
        pxTimeScheduleRecord schedule;
        schedule.SetText("Name", name);
        schedule.SetText("Number", std::to_string(intervals.size()));
        ASSERT_TRUE(pxTimeSchedule().Insert(schedule)) << name;
        for (const IntervalRow &i : intervals)
            addInterval(name, i);
    }
    // Can also add an interval to a schedule that already exists. It leaves that schedule's
    // "Number" as it is, and the cache finds the interval all the same.
    static void addInterval(const std::string &schedule, const IntervalRow &i) {
        static constexpr pxTimeIntervalRecord::FieldName kDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                                    "Friday", "Saturday", "Sunday"};
        pxTimeIntervalRecord row;
        row.SetText("Name", i.name);
        row.SetText("Time Schedule Name", schedule);
        row.SetText("Start Time", i.start);
        row.SetText("Stop Time", i.stop);
        row.SetText("H1 Start Time", i.h1Start);
        row.SetText("H1 Stop Time", i.h1Stop);
        row.SetText("H2 Start Time", i.h2Start);
        row.SetText("H2 Stop Time", i.h2Stop);
        // The letter at position 0 is Monday's and the one at 6 Sunday's, unlike timedate, where
        // Sunday is 0.
        for (std::size_t d = 0; d < 7; ++d)
            row.SetText(kDays[d], std::string(1, i.days[d]));
        ASSERT_TRUE(pxTimeInterval().Insert(row)) << schedule << " " << i.name;
    }
    static void addHoliday(const HolidayRow &h) {
        pxHolidayRecord row;
        row.SetText("Name", h.name);
        row.SetText("Start Date", h.startDate);
        row.SetText("Start Time", h.startTime);
        row.SetText("Stop Date", h.stopDate);
        row.SetText("Stop Time", h.stopTime);
        row.SetText("List 1", h.list1 ? "Y" : "N");
        row.SetText("List 2", h.list2 ? "Y" : "N");
        ASSERT_TRUE(pxHoliday().Insert(row)) << h.name;
    }
    // Collects all rows and ends the selection before the first delete, so that no row is removed
    // from under a running SelectNext.
    template <class Table, class Row> static void deleteAll() {
        Table table;
        Row row;
        std::vector<Row> rows;
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            rows.push_back(row);
        table.SelectEnd();
        for (Row &each : rows)
            ASSERT_TRUE(table.Delete(each)) << table.TableName();
    }

    // Members are destroyed in reverse order: the cache and the manager go before the site whose
    // directory holds their tables.
    TempSite site;
    ManualTicks ticks;
    std::unique_ptr<pxManager> manager;
    TimeScheduleCache cache;
};

TEST_F(TimeSchedules, TheBuiltInNamesNeedNoRowsAndTheEmptyNameIsNeverActive) {
    // Removes even the stored rows for "<Always>" and "<Never>", so the answers below cannot come
    // from a table.
    deleteAll<pxTimeSchedule, pxTimeScheduleRecord>();
    deleteAll<pxTimeInterval, pxTimeIntervalRecord>();
    cache.Load();
    ASSERT_EQ(cache.ScheduleCount(), 0u);
    // An unknown name normally triggers a reload, so an unchanged count shows that these three
    // names, the empty one included, are answered before any search.
    const int loads = cache.Loads();
    for (const timedate::Seconds time : {at(kYear, kMonth, kMonday, 0, 0), at(kYear, kMonth, kTuesday, 23, 59, 59)}) {
        EXPECT_TRUE(cache.IsActive("<Always>", time));
        EXPECT_FALSE(cache.IsActive("<Never>", time));
        EXPECT_FALSE(cache.IsActive("", time));
    }
    EXPECT_EQ(cache.Loads(), loads) << "the built-in names are not looked for in the tables";
}

// Times are compared by whole minutes with both ends included: a stop of 17:00 holds through
// 17:00:59 and ends at 17:01:00. In mode 0 the marked weekdays count. In modes 1 and 2 only the H1
// or H2 times count, so "Office", marked for Monday alone, is active on a Tuesday at 10:30 in mode
// 1.
TEST_F(TimeSchedules, AnIntervalHoldsInWholeMinutesOnItsWeekdaysOrByTheHolidayTimes) {
    addSchedule("Office", {{"Day", "08:00", "17:00", "10:00", "11:00", "12:00", "13:00", "YNNNNNN"}});
    // Starts at minute 1320 and stops at minute 360. No minute is both at or after the first and
    // at or before the second, so the interval never holds, not even at its own start.
    addSchedule("Night", {{"Night", "22:00", "06:00", "22:00", "06:00", "22:00", "06:00", "YYYYYYY"}});
    // Hour and minute are read as numbers, so "8:5" is 08:05 and needs no leading zeros.
    addSchedule("Short", {{"Short", "8:5", "8:07", "00:00", "00:00", "00:00", "00:00", "YNNNNNN"}});
    cache.Load();
    struct {
        const char *what;
        const char *schedule;
        int mode;
        timedate::Seconds time;
        bool active;
    } const cases[] = {
        {"08:00:00 on Monday", "Office", 0, at(kYear, kMonth, kMonday, 8, 0, 0), true},
        {"17:00:59 on Monday", "Office", 0, at(kYear, kMonth, kMonday, 17, 0, 59), true},
        {"07:59:59 on Monday", "Office", 0, at(kYear, kMonth, kMonday, 7, 59, 59), false},
        {"17:01:00 on Monday", "Office", 0, at(kYear, kMonth, kMonday, 17, 1, 0), false},
        {"noon on Tuesday, a day not marked", "Office", 0, at(kYear, kMonth, kTuesday, 12, 0), false},
        {"noon on the next Monday", "Office", 0, at(kYear, kMonth, kMonday + 7, 12, 0), true},
        {"22:00-06:00 at 23:00", "Night", 0, at(kYear, kMonth, kMonday, 23, 0), false},
        {"22:00-06:00 at 03:00", "Night", 0, at(kYear, kMonth, kMonday, 3, 0), false},
        {"22:00-06:00 at 22:00 in mode 1", "Night", 1, at(kYear, kMonth, kMonday, 22, 0), false},
        {"mode 1: H1 times on Tuesday", "Office", 1, at(kYear, kMonth, kTuesday, 10, 30), true},
        {"mode 1: the ordinary times no longer", "Office", 1, at(kYear, kMonth, kMonday, 8, 30), false},
        {"mode 1: H1 stop's last second", "Office", 1, at(kYear, kMonth, kTuesday, 11, 0, 59), true},
        {"mode 2: H2 times on Sunday", "Office", 2, at(kYear, kMonth, kMonday + 6, 12, 30), true},
        {"mode 2: H1 times no longer", "Office", 2, at(kYear, kMonth, kTuesday, 10, 30), false},
        {"mode 3: nothing holds", "Office", 3, at(kYear, kMonth, kMonday, 12, 0), false},
        {"\"8:5\" reads as 08:05", "Short", 0, at(kYear, kMonth, kMonday, 8, 5), true},
        {"before \"8:5\"", "Short", 0, at(kYear, kMonth, kMonday, 8, 4, 59), false},
    };
    for (const auto &c : cases) {
        // Sets the mode directly, so the holiday table plays no part and even a mode that no list
        // gives, 3, can be tried.
        cache.SetHolidayMode(c.mode);
        EXPECT_EQ(cache.IsActive(c.schedule, c.time), c.active) << c.what;
    }
}

TEST_F(TimeSchedules, TheWeekdayIsTheCalendarsOnEveryDayOfAWeek) {
    // The marks are for Monday, Wednesday, Friday and Sunday. The pattern is uneven across the
    // week's end, with Sunday and Monday both marked, so a weekday that is off by one shows up.
    addSchedule("Each", {{"Each", "00:00", "23:59", "00:00", "00:00", "00:00", "00:00", "YNYNYNY"}});
    cache.Load();
    // Fourteen days cross the week's end twice, which also checks the step from Sunday, 0, back to
    // Monday, 1.
    for (int day = 0; day < 14; ++day) {
        const timedate::Seconds noon = at(kYear, kMonth, kMonday + day, 12, 0);
        const int weekDay = timedate(noon).WeekDay(); // 0 Sunday
        const bool marked = weekDay == 1 || weekDay == 3 || weekDay == 5 || weekDay == 0;
        EXPECT_EQ(cache.IsActive("Each", noon), marked) << "day " << day << ", weekday " << weekDay;
    }
}

// A time text without ":" takes the hour and minute of the interval looked at before it.
TEST_F(TimeSchedules, ATimeTextWithoutAColonKeepsTheTimeOfTheIntervalBefore) {
    // At 09:30 on Monday A (08:00-09:00) fails, then B keeps A's start and runs 08:00-10:00, so it
    // holds. On Tuesday A and B are not marked and leave no time behind, so C has 00:00 at both
    // ends and holds for that one minute.
    addSchedule("Patchy", {{"A first", "08:00", "09:00", "00:00", "00:00", "00:00", "00:00", "YNNNNNN"},
                           {"B second", "", "10:00", "00:00", "00:00", "00:00", "00:00", "YNNNNNN"},
                           {"C third", "x", "y", "00:00", "00:00", "00:00", "00:00", "NYNNNNN"}});
    cache.Load();
    EXPECT_TRUE(cache.IsActive("Patchy", at(kYear, kMonth, kMonday, 9, 30))) << "B runs from A's start";
    EXPECT_FALSE(cache.IsActive("Patchy", at(kYear, kMonth, kMonday, 10, 1)));
    EXPECT_TRUE(cache.IsActive("Patchy", at(kYear, kMonth, kTuesday, 0, 0, 30)))
        << "C, the first looked at on Tuesday, from 00:00 to 00:00";
    EXPECT_FALSE(cache.IsActive("Patchy", at(kYear, kMonth, kTuesday, 0, 1)));
}

TEST_F(TimeSchedules, AScheduleAddedLaterIsFoundByOneReloadAndAMissingNameRestsTenSeconds) {
    // Loaded before the schedule is added, so the first question about "Late" must miss the cache
    // and force a reload.
    cache.Load();
    const timedate::Seconds noon = at(kYear, kMonth, kMonday, 12, 0);
    addSchedule("Late", {{"Late", "11:00", "13:00", "00:00", "00:00", "00:00", "00:00", "YNNNNNN"}});
    int loads = cache.Loads();
    EXPECT_TRUE(cache.IsActive("Late", noon));
    EXPECT_EQ(cache.Loads(), loads + 1) << "one reload found it";
    EXPECT_TRUE(cache.IsActive("Late", noon));
    EXPECT_EQ(cache.Loads(), loads + 1) << "and it stays cached";

    loads = cache.Loads();
    EXPECT_FALSE(cache.IsActive("Ghost", noon));
    EXPECT_EQ(cache.Loads(), loads + 1);
    // Nineteen steps of 500 ms make 9.5 s, still inside the ten seconds of rest. The step after
    // the loop reaches exactly 10 s, and the name is looked for again.
    for (int tick = 0; tick < 19; ++tick) {
        ticks.advance(500);
        EXPECT_FALSE(cache.IsActive("Ghost", noon));
    }
    EXPECT_EQ(cache.Loads(), loads + 1) << "asked every tick, the missing name reloads nothing for 10 s";
    // Adding the row does not end the rest by itself. It is found only because the next question
    // comes when the ten seconds are over.
    addSchedule("Ghost", {{"Ghost", "11:00", "13:00", "00:00", "00:00", "00:00", "00:00", "YNNNNNN"}});
    ticks.advance(500);
    EXPECT_TRUE(cache.IsActive("Ghost", noon)) << "10 s on, it is looked for again";
    EXPECT_EQ(cache.Loads(), loads + 2);
}

// The cache keeps 1024 schedules and 8 intervals for each. Rows beyond either limit are skipped
// and logged, while everything before them goes on working.
TEST_F(TimeSchedules, RowsBeyondTheLimitsAreLeftOutAndTheRestWorks) {
    std::vector<IntervalRow> nine;
    for (int i = 1; i <= 9; ++i) {
        const std::string hour = "0" + std::to_string(i);
        // Interval n runs from 0n:00 to 0n:30, so a question at a quarter past an hour meets one
        // interval at most.
        nine.push_back({"I" + std::to_string(i), hour + ":00", hour + ":30", "00:00", "00:00", "00:00", "00:00", "YNNNNNN"});
    }
    addSchedule("Nine", nine);
    {
        // Beside "<Always>", "<Never>" and "Nine", 1,022 more: the last, "S1022", is the 1,025th row.
        pxTimeSchedule table;
        // Groups the 1022 inserts into one set of changes, which must be ended before the cache
        // loads the table.
        ASSERT_TRUE(table.BeginChanges());
        for (int i = 1; i <= 1022; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "S%04d", i);
            pxTimeScheduleRecord row;
            row.SetText("Name", name);
            ASSERT_TRUE(table.Insert(row)) << name;
        }
        ASSERT_TRUE(table.EndChanges());
    }
    const IntervalRow allDay{"All", "00:00", "23:59", "00:00", "23:59", "00:00", "23:59", "YYYYYYY"};
    // The last schedule inside the limit and the first one outside get the same interval, so a
    // different answer can come only from the limit.
    addInterval("S1021", allDay);
    addInterval("S1022", allDay);
    testing::internal::CaptureStderr();
    // Loads twice because each limit may be logged only once, however often the rows are read.
    cache.Load();
    cache.Load();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(cache.ScheduleCount(), TimeScheduleCache::kMaxSchedules);

    const timedate::Seconds monday = at(kYear, kMonth, kMonday, 0, 0);
    // 8 * 3600 + 900 is 08:15, inside I8 (08:00-08:30). The next line asks at 09:15, which only
    // the ninth interval would cover.
    EXPECT_TRUE(cache.IsActive("Nine", monday + 8 * 3600 + 900)) << "the eighth interval";
    EXPECT_FALSE(cache.IsActive("Nine", monday + 9 * 3600 + 900)) << "the ninth is left out";
    EXPECT_TRUE(cache.IsActive("S1021", monday + 3600)) << "the 1,024th schedule";
    EXPECT_FALSE(cache.IsActive("S1022", monday + 3600)) << "the 1,025th is left out";
    EXPECT_TRUE(cache.IsActive("<Always>", monday));

    // Counts how often a text appears in the log. Searching on from at + 1 finds each later
    // occurrence without meeting the same one again.
    const auto count = [&](const std::string &text) {
        std::size_t n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("beyond the first 1024"), 1u) << "one line, however often it loads\n" << log;
    EXPECT_EQ(count("\"Nine\" has more than 8 intervals; \"I9\""), 1u) << log;
}

TEST_F(TimeSchedules, AnIntervalPastMidnightIsLoggedOnce) {
    // The start lies after the stop, an interval that can never hold, so the log is the only sign
    // of it. The second load must not repeat the line.
    addSchedule("Night", {{"Night", "22:00", "06:00", "00:00", "00:00", "00:00", "00:00", "YYYYYYY"}});
    testing::internal::CaptureStderr();
    cache.Load();
    cache.Load();
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string line = "interval \"Night\" runs past midnight (22:00-06:00)";
    const std::size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
}

// List 1 gives mode 1 and wins over list 2, which gives mode 2, whether they meet in one row or in
// two. The stop minute counts in full: a stop at 12:00 still holds at 12:00:59 and no longer at
// 12:01:00. When the start date comes after the stop date, the holiday runs over the year's end,
// so 12/31 to 01/01 covers both days but not June. A row without dates never counts.
TEST_F(TimeSchedules, TheHolidayModeComesFromTheListsListOneFirst) {
    const timedate::Seconds christmasEve = at(kYear, 12, 24, 12, 0);
    struct {
        const char *what;
        std::vector<HolidayRow> holidays;
        timedate::Seconds time;
        int mode;
    } const cases[] = {
        {"none", {}, christmasEve, 0},
        {"list 2 alone", {{"Eve", "12/24", "00:00", "12/24", "23:59", false, true}}, christmasEve, 2},
        {"list 1 and list 2 overlapping",
         {{"Eve", "12/24", "00:00", "12/24", "23:59", false, true}, {"Week", "12/20", "00:00", "12/28", "23:59", true, false}},
         christmasEve, 1},
        {"one row on both lists", {{"Both", "12/24", "00:00", "12/24", "23:59", true, true}}, christmasEve, 1},
        {"stop's last second", {{"Eve", "12/24", "00:00", "12/24", "12:00", true, false}}, christmasEve + 59, 1},
        {"a minute past the stop", {{"Eve", "12/24", "00:00", "12/24", "12:00", true, false}}, christmasEve + 60, 0},
        {"on no list", {{"Eve", "12/24", "00:00", "12/24", "23:59", false, false}}, christmasEve, 0},
        {"over the year's end, in January",
         {{"Turn", "12/31", "00:00", "01/01", "23:59", true, false}}, at(kYear, 1, 1, 9, 0), 1},
        {"over the year's end, on 31 December",
         {{"Turn", "12/31", "00:00", "01/01", "23:59", true, false}}, at(kYear, 12, 31, 9, 0), 1},
        {"over the year's end, in June", {{"Turn", "12/31", "00:00", "01/01", "23:59", true, false}},
         at(kYear, 6, 15, 9, 0), 0},
        {"no dates", {{"Undated", "", "00:00", "", "23:59", true, false}}, christmasEve, 0},
    };
    for (const auto &c : cases) {
        // All cases share one cache and none calls Load, so HolidayModeAt must see the rows as
        // they now stand. Rows left from the case before would change its answer.
        deleteAll<pxHoliday, pxHolidayRecord>();
        for (const HolidayRow &h : c.holidays)
            addHoliday(h);
        EXPECT_EQ(cache.HolidayModeAt(c.time), c.mode) << c.what;
    }
}

TEST_F(TimeSchedules, AnEleventhHolidayOfAListIsLeftOutAndTheTenBeforeItCount) {
    for (int i = 1; i <= 11; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "H%02d", i);
        char date[8];
        // Puts holiday i on the tenth of month i, so no two overlap and a date picks out exactly
        // one row: 10/10 is the tenth and 11/10 the eleventh.
        std::snprintf(date, sizeof date, "%02d/10", i);
        addHoliday({name, date, "00:00", date, "23:59", true, false});
    }
    EXPECT_EQ(cache.HolidayModeAt(at(kYear, 10, 10, 12, 0)), 1) << "the tenth";
    // No other row covers 10 November, so mode 0 shows that the eleventh holiday was dropped and
    // did not push out an earlier one.
    EXPECT_EQ(cache.HolidayModeAt(at(kYear, 11, 10, 12, 0)), 0) << "the eleventh is left out";
}

} // namespace
} // namespace orvessa::test
