/*
 * Checks when the next automatic archive run is planned, when it counts as due, how its time is
 * shown and how the schedule is kept in the ini file. FixedClock stops the time in UTC, schedule()
 * fills in the preferences, and ComputeNextAutoArchive works out the next run from both.
 * SaveAutoArchivePrefs plans anew and puts the result in the preferences as well as the file;
 * IsAutoArchiveDue then compares it with the clock. Expected times come from at(), which takes its
 * seconds from the clock, so the clock has to be set before at() is called.
 */
#include "common/auto_archive_prefs.h"
#include "common/timedate.h"
#include "platform/ini/ini.h"
#include "tests/support/temp_site.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using namespace orvessa;

namespace {

// UTC and a clock standing at the given time, for one test.
class FixedClock {
public:
    FixedClock(int year, int month, int day, int hour, int minute, int second = 0) {
        setenv("TZ", "UTC", 1);
        // The C library takes up the changed TZ here; timegm below reads the same fields as UTC,
        // so both agree on the hour.
        tzset();
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        const std::time_t now = timegm(&t);
        timedate::SetClock([now] { return now; });
    }
    // Taken down in reverse: the real clock first, then the time zone, with tzset again so that
    // UTC does not stay in force.
    ~FixedClock() {
        timedate::SetClock({});
        unsetenv("TZ");
        tzset();
    }
};

// The timedate seconds of a wall-clock hour.
std::int64_t at(int year, int month, int day, int hour) { return timedate(hour, 0, month - 1, day, year).GetSeconds(); }

// Values are passed on unchecked, so that cases can ask for hour 30 or day 9. Day of week 0 is
// Sunday.
AutoArchivePrefs schedule(int frequency, int hour, int dayOfWeek = 0, int dayOfMonth = 1) {
    AutoArchivePrefs p;
    p.SetFrequency(frequency);
    p.SetHour(hour);
    p.SetDayOfWeek(dayOfWeek);
    p.SetDayOfMonth(dayOfMonth);
    return p;
}

} // namespace

TEST(AutoArchive, NextTimeAfterNow) {
    FixedClock clock(2026, 3, 11, 10, 30); // a Wednesday
    struct Case {
        const char *what;
        AutoArchivePrefs prefs;
        std::int64_t next;
    };
    // Built after the clock is set, because at() reads it. At 10:30 the hour 10 has passed, so
    // daily at 10 means tomorrow. Values out of range fall back instead of wrapping: hour 30
    // becomes 0, not 6, and weekday 9 becomes Sunday, not Tuesday. Day of month 28 stands for the
    // last day, hence 31 March.
    const Case cases[] = {
        {"none", schedule(ArchiveNone, 12), 0},
        // Any other frequency is a number of seconds from now; none is before now.
        {"frequency 7: seven seconds on", schedule(7, 12), at(2026, 3, 11, 10) + 30 * 60 + 7},
        {"frequency 5400: an hour and a half on", schedule(5400, 12), at(2026, 3, 11, 12)},
        {"frequency -60: never", schedule(-60, 12), 0},
        {"daily, later today", schedule(ArchiveDaily, 12), at(2026, 3, 11, 12)},
        {"daily, hour passed", schedule(ArchiveDaily, 9), at(2026, 3, 12, 9)},
        {"daily, this hour", schedule(ArchiveDaily, 10), at(2026, 3, 12, 10)},
        {"daily, hour 30 is midnight", schedule(ArchiveDaily, 30), at(2026, 3, 12, 0)},
        {"weekly, today later", schedule(ArchiveWeekly, 11, 3), at(2026, 3, 11, 11)},
        {"weekly, today passed", schedule(ArchiveWeekly, 10, 3), at(2026, 3, 18, 10)},
        {"weekly, Monday", schedule(ArchiveWeekly, 2, 1), at(2026, 3, 16, 2)},
        {"weekly, Saturday", schedule(ArchiveWeekly, 23, 6), at(2026, 3, 14, 23)},
        {"weekly, day 9 is Sunday", schedule(ArchiveWeekly, 0, 9), at(2026, 3, 15, 0)},
        {"monthly, later this month", schedule(ArchiveMonthly, 1, 0, 15), at(2026, 3, 15, 1)},
        {"monthly, passed", schedule(ArchiveMonthly, 1, 0, 5), at(2026, 4, 5, 1)},
        {"monthly, last day", schedule(ArchiveMonthly, 22, 0, 28), at(2026, 3, 31, 22)},
        {"monthly, day 0 is the 1st", schedule(ArchiveMonthly, 0, 0, 0), at(2026, 4, 1, 0)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ComputeNextAutoArchive(c.prefs), c.next) << c.what;
}

// A schedule of seconds runs: due once its seconds have passed, and planned again from then.
TEST(AutoArchive, AFrequencyOfSecondsComesDueAndMovesOn) {
    // Outlives the first clock and site, to carry the planned time over to the later clock.
    std::int64_t planned = 0;
    {
        FixedClock clock(2026, 3, 11, 10, 30);
        test::TempSite site;
        AutoArchivePrefs prefs = schedule(90, 0);
        // Saving plans the run: 90 seconds from 10:30:00 is 10:31:30, which GetNext then returns.
        SaveAutoArchivePrefs(prefs);
        planned = prefs.GetNext();
        EXPECT_EQ(planned, timedate().GetSeconds() + 90);
        EXPECT_FALSE(IsAutoArchiveDue(prefs));
    }
    // One second past the planned 10:31:30, since a run is not yet due in the very second it is
    // planned for.
    FixedClock later(2026, 3, 11, 10, 31, 31);
    AutoArchivePrefs prefs = schedule(90, 0);
    prefs.SetNext(planned);
    EXPECT_TRUE(IsAutoArchiveDue(prefs)) << "91 seconds on";
    // The new time counts from now, not from the planned time: 10:33:01 instead of 10:33:00.
    EXPECT_EQ(ComputeNextAutoArchive(prefs), timedate().GetSeconds() + 90);
}

TEST(AutoArchive, LastDayFollowsTheMonth) {
    // February 2026 has 28 days, so 28 and 31 both give the 28th, while 27 is taken literally.
    FixedClock clock(2026, 2, 20, 8, 0);
    EXPECT_EQ(ComputeNextAutoArchive(schedule(ArchiveMonthly, 3, 0, 28)), at(2026, 2, 28, 3));
    EXPECT_EQ(ComputeNextAutoArchive(schedule(ArchiveMonthly, 3, 0, 31)), at(2026, 2, 28, 3));
    EXPECT_EQ(ComputeNextAutoArchive(schedule(ArchiveMonthly, 3, 0, 27)), at(2026, 2, 27, 3));
    // Replaces the February clock. On 31 December 03:00 has passed, so the run moves to January of
    // the next year, where day 28 shows its meaning of last day: the 31st.
    FixedClock december(2026, 12, 31, 23, 0);
    EXPECT_EQ(ComputeNextAutoArchive(schedule(ArchiveMonthly, 3, 0, 28)), at(2027, 1, 31, 3));
}

TEST(AutoArchive, LoadsAndSavesTheSchedule) {
    test::TempSite site;
    // With no entries the schedule is off, on day 1 of the month, with nothing planned.
    site.writeIni("");
    AutoArchivePrefs prefs;
    LoadAutoArchivePrefs(prefs);
    EXPECT_EQ(prefs.GetFrequency(), ArchiveNone);
    EXPECT_EQ(prefs.GetDayOfMonth(), 1);
    EXPECT_EQ(prefs.GetNext(), 0);

    site.writeIni("[Commander Prefs]\nAutoArchive Frequency=2\nAutoArchive Day Of Week=5\n"
                  "AutoArchive Day Of Month=31\nAutoArchive TimeOfDay=4\nAutoArchive Next=4102462800\n");
    LoadAutoArchivePrefs(prefs);
    EXPECT_EQ(prefs.GetFrequency(), ArchiveWeekly);
    EXPECT_EQ(prefs.GetDayOfWeek(), 5);
    EXPECT_EQ(prefs.GetDayOfMonth(), 31);
    EXPECT_EQ(prefs.GetHour(), 4);
    // The value is above 2147483647, so it survives only if reading and storing it use 64 bits.
    EXPECT_EQ(prefs.GetNext(), 4102462800) << "past 2038";

    FixedClock clock(2026, 3, 11, 10, 30);
    prefs.SetFrequency(ArchiveDaily);
    // Hour 4 is still the one loaded above. At 10:30 it has passed, so the saved time is tomorrow
    // at 04:00 and replaces the loaded one.
    SaveAutoArchivePrefs(prefs);
    EXPECT_EQ(prefs.GetNext(), at(2026, 3, 12, 4));
    // The default of -1 would show that the entry was not written.
    EXPECT_EQ(ini::profileInt("Commander Prefs", "AutoArchive Frequency", -1), 1);
    EXPECT_EQ(ini::profileString("Commander Prefs", "AutoArchive Next", ""), std::to_string(at(2026, 3, 12, 4)));
}

// The hour itself is already past; the last day follows leap years; December rolls over.
TEST(AutoArchive, EdgesOfTheHourAndTheYear) {
    // The expected time is kept in parts because each case sets its own clock; calling at() in the
    // table would use the wrong one.
    struct Case {
        const char *name;
        int year, month, day, hour, minute, second;
        AutoArchivePrefs prefs;
        int nextYear, nextMonth, nextDay, nextHour; // read with the clock set
    };
    const Case cases[] = {
        {"daily 8, at 07:59:59", 2026, 3, 11, 7, 59, 59, schedule(ArchiveDaily, 8), 2026, 3, 11, 8},
        {"daily 8, at 08:00:00", 2026, 3, 11, 8, 0, 0, schedule(ArchiveDaily, 8), 2026, 3, 12, 8},
        {"weekly Sunday, on a Wednesday", 2026, 3, 11, 9, 0, 0, schedule(ArchiveWeekly, 1, 0), 2026, 3, 15, 1},
        {"weekly Sunday, on Sunday after the hour", 2026, 3, 15, 9, 0, 0, schedule(ArchiveWeekly, 1, 0),
         2026, 3, 22, 1},
        {"monthly 31st, February of a leap year", 2028, 2, 3, 9, 0, 0, schedule(ArchiveMonthly, 5, 0, 31),
         2028, 2, 29, 5},
        {"monthly last day, 31 December after the hour", 2026, 12, 31, 9, 0, 0, schedule(ArchiveMonthly, 5, 0, 28),
         2027, 1, 31, 5},
        {"monthly 15th, on 20 December", 2026, 12, 20, 9, 0, 0, schedule(ArchiveMonthly, 5, 0, 15),
         2027, 1, 15, 5},
    };
    for (const Case &c : cases) {
        FixedClock clock(c.year, c.month, c.day, c.hour, c.minute, c.second);
        // at() keeps the second of the clock.
        EXPECT_EQ(ComputeNextAutoArchive(c.prefs), at(c.nextYear, c.nextMonth, c.nextDay, c.nextHour) - c.second)
            << c.name;
    }
}

TEST(AutoArchive, DueOnlyAfterTheNextTimeAndShownOnlyAsARealTime) {
    FixedClock clock(2026, 3, 11, 10, 30);
    const std::int64_t now = timedate().GetSeconds();
    AutoArchivePrefs prefs;
    EXPECT_FALSE(IsAutoArchiveDue(prefs)) << "0: nothing planned";
    prefs.SetNext(now);
    // Due means strictly later than planned.
    EXPECT_FALSE(IsAutoArchiveDue(prefs)) << "this very second";
    prefs.SetNext(now - 1);
    EXPECT_TRUE(IsAutoArchiveDue(prefs)) << "one second later";

    char buffer[80] = "x";
    // 604799 is one second less than a week; so small a value counts as no time, like 0 and a
    // negative one. The result is an empty text, not a failure, so the buffer is returned.
    for (std::int64_t value : {std::int64_t{0}, std::int64_t{604799}, std::int64_t{-5}}) {
        ASSERT_NE(FormatAutoArchiveTime(value, buffer, sizeof buffer, "%A"), nullptr);
        EXPECT_STREQ(buffer, "") << value;
    }
    EXPECT_STREQ(FormatAutoArchiveTime(at(2026, 3, 12, 8), buffer, sizeof buffer, "%A, %B %d, %Y at %I:00 %p"),
                 "Thursday, March 12, 2026 at 08:00 AM");
    // Five characters cannot hold "Thursday", and nullptr reports it.
    EXPECT_EQ(FormatAutoArchiveTime(at(2026, 3, 12, 8), buffer, 5, "%A, %B %d"), nullptr) << "does not fit";
    // A missing buffer gives nullptr even for the value 0, which otherwise yields an empty text.
    EXPECT_EQ(FormatAutoArchiveTime(0, nullptr, 10, "%A"), nullptr);
}
