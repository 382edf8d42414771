/*
 * Checks the date class: seconds to fields and back, text parsing, calendar arithmetic and
 * formatting. The stored value is wall-clock time counted from 1970 plus 18000, so midnight on 1
 * January 1970 is 18000 and not 0. Months count from 0 and weekdays from Sunday as 0. A default
 * timedate starts from the clock, so tests that depend on "now" first create a ZoneAndClock, which
 * must stay alive while they build their dates.
 */
#include "common/timedate.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

namespace {

// The process's time zone and the clock "now" reads, set for one test and put back after.
class ZoneAndClock {
public:
    // The old TZ is copied into a string before setenv, because the pointer from getenv may not
    // survive the change. tzset makes the C library take up the new zone. SetClock hands back the
    // previous clock, which the destructor needs.
    ZoneAndClock(const char *zone, std::time_t now) {
        if (const char *old = std::getenv("TZ"))
            oldZone_ = old;
        setenv("TZ", zone, 1);
        tzset();
        oldClock_ = timedate::SetClock([now] { return now; });
    }
    // An empty oldZone_ stands for no zone to bring back, so the variable is removed. tzset has to
    // run again after TZ is changed, or the next test would go on in this test's zone.
    ~ZoneAndClock() {
        if (oldZone_.empty())
            unsetenv("TZ");
        else
            setenv("TZ", oldZone_.c_str(), 1);
        tzset();
        timedate::SetClock(oldClock_);
    }

private:
    std::string oldZone_;
    timedate::Clock oldClock_;
};

// 2024-06-12 14:30:45 UTC, a Wednesday.
constexpr std::time_t kJune2024 = 1718202645;

// month counts from 0 and day from 1, so 12 June 2024 is {2024, 5, 12, ...}.
struct Fields {
    int year, month, day, hour, minute, second;
};

// label names the case in each message, since the callers run through tables and the line number
// alone would not tell which row failed.
void expectFields(const timedate &t, Fields want, const std::string &label) {
    EXPECT_EQ(t.Year(), want.year) << label;
    EXPECT_EQ(t.Month(), want.month) << label;
    EXPECT_EQ(t.Day(), want.day) << label;
    EXPECT_EQ(t.Hour(), want.hour) << label;
    EXPECT_EQ(t.Minute(), want.minute) << label;
    EXPECT_EQ(t.Second(), want.second) << label;
}

} // namespace

TEST(Timedate, SecondsOfKnownMoments) {
    ZoneAndClock zone("UTC0", kJune2024);
    struct Case {
        const char *text;
        timedate::Seconds seconds;
    };
    // The zone is UTC and the values still carry the 18000, so the offset does not come from the
    // zone. For 1 January 2000, 946684800 + 18000 = 946702800. A parsed time has no seconds, which
    // is why 22:14 ends at 2147483640, seven below the 32-bit limit.
    const Case cases[] = {
        {"00:00 1/1/1970", 18000},
        {"00:00 1/1/2000", 946702800},
        {"00:00 1/1/00", 946702800},
        {"22:14 1/18/2038", 2147483640},   // last minute the 32-bit value reached
        {"00:00 1/1/2040", 2209006800},
        {"23:59 12/31/9999", 253402300740 + 18000},
        {"00:00 12/31/1969", 18000 - 86400},
    };
    for (const auto &c : cases) {
        timedate t;
        ASSERT_TRUE(t.Parse(c.text)) << c.text;
        EXPECT_EQ(t.GetSeconds(), c.seconds) << c.text;
    }
}

TEST(Timedate, FieldsFromSeconds) {
    struct Case {
        timedate::Seconds seconds;
        Fields fields;
        int weekDay;
    };
    // The fields come from the value less 18000: 100000 - 18000 = 82000 seconds, which is 22:46:40
    // on the first day. 100000 is also the smallest positive value tested that sets the fields;
    // the next test covers those below it.
    const Case cases[] = {
        {100000, {1970, 0, 1, 22, 46, 40}, 4},
        {946702800, {2000, 0, 1, 0, 0, 0}, 6},
        {2147483647, {2038, 0, 18, 22, 14, 7}, 1},
        {2147483648, {2038, 0, 18, 22, 14, 8}, 1},
        {4102444800 + 18000 + 86399, {2100, 0, 1, 23, 59, 59}, 5},
        {-1, {1969, 11, 31, 18, 59, 59}, 3}, // below the epoch: derived, not wrapped
        {-3600LL * 24 * 365 * 40, {1930, 0, 10, 19, 0, 0}, 5},
    };
    for (const auto &c : cases) {
        const timedate t(c.seconds);
        EXPECT_EQ(t.GetSeconds(), c.seconds);
        expectFields(t, c.fields, std::to_string(c.seconds));
        EXPECT_EQ(t.WeekDay(), c.weekDay) << c.seconds;
    }
}

TEST(Timedate, SmallValuesKeepTheFields) {
    ZoneAndClock zone("UTC0", kJune2024);
    timedate t;
    // Values from 0 to 99999 are stored, but the fields keep what the clock gave at construction.
    // Value and fields therefore disagree afterwards.
    for (const timedate::Seconds small : {timedate::Seconds{0}, timedate::Seconds{1}, timedate::Seconds{99999}}) {
        EXPECT_EQ(t.SetSeconds(small), small);
        expectFields(t, {2024, 5, 12, 14, 30, 45}, std::to_string(small));
    }
    // Far outside the calendar the value is kept but the fields stay as they were.
    t.SetSeconds(946702800);
    // -62135596800 is the Unix time of 1 January of year 1 in the Gregorian calendar carried
    // backwards. The Julian start of that year lies two days earlier, and 400 more days put the
    // value before both.
    const timedate::Seconds beforeYearOne = -62135596800 - 86400 * 400;
    // The 64-bit extremes also check the offset arithmetic: taking 18000 from INT64_MIN would
    // overflow.
    for (const timedate::Seconds far : {timedate::Seconds{INT64_MAX}, timedate::Seconds{INT64_MIN}, beforeYearOne}) {
        EXPECT_EQ(t.SetSeconds(far), far);
        expectFields(t, {2000, 0, 1, 0, 0, 0}, std::to_string(far));
    }
}

// Each block has its own ZoneAndClock, so one zone and clock are put back before the next are set.
TEST(Timedate, NowFollowsClockAndZone) {
    {
        // The offset of 18000 is five hours: in a zone five hours behind UTC the value is Unix time.
        ZoneAndClock zone("EST5", kJune2024);
        const timedate now;
        EXPECT_EQ(now.GetSeconds(), kJune2024);
        expectFields(now, {2024, 5, 12, 9, 30, 45}, "EST5");
        EXPECT_EQ(now.WeekDay(), 3);
    }
    {
        ZoneAndClock zone("UTC0", kJune2024);
        // The wall clock shows 14:30:45 here, five hours more than in EST5, and the value grows by
        // the same 18000.
        EXPECT_EQ(timedate().GetSeconds(), kJune2024 + 18000);
    }
    {
        // Summer time moves the wall clock, and the value with it.
        ZoneAndClock zone("EST5EDT,M3.2.0,M11.1.0", kJune2024);
        // June is summer time, four hours behind UTC, so the wall clock shows 10:30:45: 18000 -
        // 14400 = 3600 above Unix time.
        EXPECT_EQ(timedate().GetSeconds(), kJune2024 + 3600);
    }
    {
        // After January 2038 on the clock.
        ZoneAndClock zone("EST5", 2500000000);
        EXPECT_EQ(timedate().GetSeconds(), 2500000000);
        EXPECT_EQ(timedate().Year(), 2049);
    }
}

TEST(Timedate, PartsReplaceTheClocksFields) {
    ZoneAndClock zone("UTC0", kJune2024);
    // The arguments are hour, minute, month, day and year. A -1 keeps the clock's field, and the
    // seconds have no argument, so they stay at 45.
    const timedate todayAt(7, 15, -1, -1, -1);
    expectFields(todayAt, {2024, 5, 12, 7, 15, 45}, "today at 07:15");
    // From 14:30 back to 07:15 is seven hours and fifteen minutes.
    EXPECT_EQ(todayAt.GetSeconds(), timedate(kJune2024 + 18000).GetSeconds() - (14 - 7) * 3600 - 15 * 60);

    // Month 1 is February, and the 29th exists because 96 is read as the leap year 1996.
    const timedate twoDigitYear(0, 0, 1, 29, 96);
    EXPECT_EQ(twoDigitYear.Year(), 1996);
    EXPECT_EQ(twoDigitYear.WeekDay(), 4);
}

TEST(Timedate, FromCBrokenDownTime) {
    std::tm fileTime{};
    fileTime.tm_year = 141; // 2041
    fileTime.tm_mon = 2;
    fileTime.tm_mday = 4;
    fileTime.tm_hour = 8;
    fileTime.tm_min = 5;
    fileTime.tm_sec = 9;
    timedate reference(0);
    // Parse sets the seconds to 0, so the nine seconds from tm_sec are added on in the comparison.
    ASSERT_TRUE(reference.Parse("08:05 3/4/2041"));
    EXPECT_EQ(timedate(fileTime).GetSeconds(), reference.GetSeconds() + 9);
}

TEST(Timedate, ParseSetsWhatTheWordsName) {
    ZoneAndClock zone("UTC0", kJune2024);
    struct Case {
        const char *text;
        Fields fields;
    };
    // A time word sets the seconds to 0, while a date word leaves the whole time alone, so
    // date-only cases expect the clock's 14:30:45. Years 0 to 36 mean 2000 to 2036, 37 to 140 are
    // added to 1900, and larger ones are taken as written.
    const Case cases[] = {
        {"08:05 3/4/99", {1999, 2, 4, 8, 5, 0}},
        {"2/29/24", {2024, 1, 29, 14, 30, 45}},       // a date alone keeps the time
        {"9:07", {2024, 5, 12, 9, 7, 0}},             // a time alone keeps the date
        {"12/31/36", {2036, 11, 31, 14, 30, 45}},     // last year of the 2000s window
        {"1/1/37", {1937, 0, 1, 14, 30, 45}},         // first year of the 1900s window
        {"1/1/137", {2037, 0, 1, 14, 30, 45}},
        {"1/1/138", {2038, 0, 1, 14, 30, 45}},        // years up to 140 count from 1900
        {"7/4/2040", {2040, 6, 4, 14, 30, 45}},
        {"12/25", {2024, 11, 25, 14, 30, 45}},         // month and day keep the year
        {"  3/4/99   08:05  ", {1999, 2, 4, 8, 5, 0}}, // word order and extra blanks
        {"from 3/4/99 at 08:05 hrs", {1999, 2, 4, 8, 5, 0}},
        {"3/4/99abc", {1999, 2, 4, 14, 30, 45}},       // the numbers are read, the rest not
        {"2/29/1500", {1500, 1, 29, 14, 30, 45}},      // Julian leap year
    };
    for (const auto &c : cases) {
        // A new object for each case, so that the parts a text does not name come from the clock
        // and not from the case before.
        timedate t;
        EXPECT_TRUE(t.Parse(c.text)) << c.text;
        expectFields(t, c.fields, c.text);
    }
}

// Card access dates: a two-digit year is the one from 80 years before this year to 19 after.
TEST(Timedate, ParseNearTodayReadsTheCenturyAroundThisYear) {
    // Gives noon on 12 June of the year as Unix time. timegm reads the fields as UTC, whatever TZ
    // is at that moment, and mid-year keeps the date far from a change of year.
    auto midJune = [](int year) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = 5;
        tm.tm_mday = 12;
        tm.tm_hour = 12;
        return timegm(&tm);
    };
    // The window moves with the current year. In 2081 it runs from 2001 to 2100, so "01" is 2001
    // and "00" is 2100.
    const struct {
        int thisYear;
        const char *text;
        int year;
    } cases[] = {
        {2024, "12/31/43", 2043}, {2024, "1/1/44", 1944},  // the window's last and first years
        {2024, "12/31/36", 2036}, {2024, "1/1/37", 2037},  // where the fixed reading turned to 19xx
        {2024, "12/31/99", 1999}, {2024, "1/1/00", 2000},  {2024, "6/12/24", 2024},
        {2026, "12/31/45", 2045}, {2026, "1/1/46", 1946},
        {2080, "1/1/00", 2000},   {2080, "12/31/99", 2099}, // the window is 2000-2099
        {2081, "1/1/00", 2100},   {2081, "1/1/01", 2001},
        {2024, "1/1/137", 2037},  {2024, "3/4/2041", 2041}, {2024, "3/4/1999", 1999}, // not two digits
    };
    for (const auto &c : cases) {
        // Set before t is built and put back at the end of each pass, so each row has its own
        // "today".
        ZoneAndClock zone("UTC0", midJune(c.thisYear));
        timedate t;
        EXPECT_TRUE(t.ParseNearToday(c.text)) << c.thisYear << " " << c.text;
        EXPECT_EQ(t.Year(), c.year) << c.thisYear << " " << c.text;
    }
    // Plain Parse keeps its fixed reading.
    ZoneAndClock zone("UTC0", midJune(2026));
    timedate t;
    // ParseNearToday would give 2040 here, as the window for 2026 reaches 2045.
    ASSERT_TRUE(t.Parse("12/31/40"));
    EXPECT_EQ(t.Year(), 1940);
}

TEST(Timedate, MalformedTextChangesNothing) {
    ZoneAndClock zone("UTC0", kJune2024);
    // Covers missing parts, signs, numbers just past their range such as 24:00, 12:60 and year
    // 10000, and numbers too large for an int. The last entry has bytes above 127, which are
    // negative where char is signed and must not go unconverted into the C character functions.
    const char *const texts[] = {
        nullptr, "", "     ", "today", "2/29/23", "2/29/1900", "13/1/99", "0/1/99", "1/0/99",
        "1/32/99", "4/31/99", "24:00", "12:60", ":30", "8:", "/5/6", "5/", "5//6", "a/b/c",
        "-1/2/3", "1/2/-3", "+1:05", "99999999999:00", "1/1/99999999999", "1/1/10000",
        "\xff:\xff",
    };
    for (const char *text : texts) {
        timedate t;
        // Both value and fields are compared after the failure, so a half-applied date would show
        // up.
        const auto before = t.GetSeconds();
        EXPECT_FALSE(t.Parse(text)) << (text ? text : "(null)");
        EXPECT_EQ(t.GetSeconds(), before) << (text ? text : "(null)");
        expectFields(t, {2024, 5, 12, 14, 30, 45}, text ? text : "(null)");
    }
    // A good word beside a bad one still counts.
    timedate t;
    // The date word is taken and the refused time leaves 14:30:45 in place. The result is true as
    // soon as one word was usable.
    EXPECT_TRUE(t.Parse("25:00 3/4/99"));
    expectFields(t, {1999, 2, 4, 14, 30, 45}, "25:00 3/4/99");
}

TEST(Timedate, ParseKeepsWeekDayInStep) {
    // This is Saturday 1 January 2000, so a weekday left over from before Parse would be 6.
    timedate t(946702800);
    ASSERT_TRUE(t.Parse("3/4/99"));
    EXPECT_EQ(t.WeekDay(), 4); // Thursday 4 March 1999
    t.StartOfMonthPlus(1);
    EXPECT_EQ(t.WeekDay(), 4); // Thursday 1 April 1999
}

TEST(Timedate, DayNumbersAcrossTheCalendarChange) {
    struct Case {
        CalendarDate date;
        std::int64_t dayNumber;
    };
    // Day 1 is 1 January of year 1, and the months count from 0. 4 and 15 October 1582 get
    // neighbouring numbers because no dates lie between them. A date that does not exist gives -1,
    // as month 12 does here.
    const Case cases[] = {
        {{1, 0, 1}, 1},
        {{1582, 9, 4}, 577737},
        {{1582, 9, 15}, 577738},
        {{1970, 0, 1}, 719165},
        {{2000, 0, 1}, 730122},
        {{1582, 1, 29}, -1},  // not a leap year
        {{2024, 12, 1}, -1},
        {{0, 0, 1}, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(timedate::DateToDayNumber(c.date), c.dayNumber)
            << c.date.year << "-" << c.date.month + 1 << "-" << c.date.day;

    // The numbers fit (n + 5) % 7 with Sunday as 0: 719165 leaves 6, and 6 + 5 = 11 gives 4.
    EXPECT_EQ(timedate::DayOfWeek(719165), 4);   // Thursday 1 January 1970
    EXPECT_EQ(timedate::DayOfWeek(577738), 5);   // Friday 15 October 1582
    EXPECT_EQ(timedate::DayOfWeek(-1), -1);
    CalendarDate date;
    EXPECT_FALSE(timedate::DateFromDayNumber(0, date));
    // The last valid day, 31 December 9999, is 3652061, so 0 and 3652062 are the first numbers
    // outside on either side.
    EXPECT_FALSE(timedate::DateFromDayNumber(3652062, date));
}

TEST(Timedate, DayNumbersRoundTripEveryDate) {
    // Counts one up for each existing date, which proves that the numbers have neither gaps nor
    // repeats.
    std::int64_t expected = 1;
    for (int year = 1; year <= 9999; ++year) {
        for (int month = 0; month < 12; ++month) {
            for (int day = 1; day <= timedate::MonthLength(year, month); ++day) {
                // Skips 5 to 14 October 1582 without raising expected, so the 15th has to follow
                // the 4th directly.
                if (year == 1582 && month == 9 && day > 4 && day < 15)
                    continue; // the dropped days
                const CalendarDate in{year, month, day};
                const auto n = timedate::DateToDayNumber(in);
                // ASSERT ends the test at the first mismatch; an EXPECT could report millions of
                // dates after a single shift.
                ASSERT_EQ(n, expected) << year << "-" << month + 1 << "-" << day;
                CalendarDate out;
                ASSERT_TRUE(timedate::DateFromDayNumber(n, out)) << n;
                ASSERT_TRUE(out.year == year && out.month == month && out.day == day) << n;
                ++expected;
            }
        }
    }
}

TEST(Timedate, LeapYears) {
    struct Case {
        int year;
        bool leap;
    };
    // 1500 is leap by the Julian rule. After the change a century year is leap when 400 divides
    // it, so 1600 and 2000 are, while 1700, 1900 and 2100 are not.
    for (const Case c : {Case{1500, true}, {1582, false}, {1600, true}, {1700, false}, {1900, false},
                         {2000, true}, {2023, false}, {2024, true}, {2100, false}})
        EXPECT_EQ(timedate::IsLeapYearOf(c.year), c.leap) << c.year;

    timedate t(0);
    ASSERT_TRUE(t.Parse("2/1/23"));
    EXPECT_EQ(t.DaysInMonth(), 28);
    ASSERT_TRUE(t.Parse("2/1/24"));
    EXPECT_EQ(t.DaysInMonth(), 29);
    EXPECT_TRUE(t.IsLeapYear());
    ASSERT_TRUE(t.Parse("2/1/2100"));
    EXPECT_EQ(t.DaysInMonth(), 28);
    ASSERT_TRUE(t.Parse("9/1/24"));
    EXPECT_EQ(t.DaysInMonth(), 30);
}

TEST(Timedate, StartsOfDaysAndMonths) {
    timedate t(0);
    ASSERT_TRUE(t.Parse("18:45 12/15/2037"));
    // Each operation works on its own copy, because these methods change the object they are
    // called on.
    timedate day = t;
    EXPECT_EQ(day.StartOfDay(), t.GetSeconds() - 18 * 3600 - 45 * 60);
    expectFields(day, {2037, 11, 15, 0, 0, 0}, "start of day");
    EXPECT_EQ(day.DateOnly(), day.GetSeconds());

    timedate next = t;
    next.StartOfMonthPlus(1);
    expectFields(next, {2038, 0, 1, 0, 0, 0}, "December plus 1");
    timedate same = t;
    same.StartOfMonthPlus(0);
    expectFields(same, {2037, 11, 1, 0, 0, 0}, "plus 0");
    timedate far = t;
    // December is month 11, and 11 + 25 = 36 is three full years and month 0: January 2040.
    far.StartOfMonthPlus(25);
    expectFields(far, {2040, 0, 1, 0, 0, 0}, "plus 25");
    timedate back = t;
    back.StartOfMonthPlus(-12);
    expectFields(back, {2036, 11, 1, 0, 0, 0}, "minus 12");
    // Building a second object from the seconds shows that the value moved together with the
    // fields.
    EXPECT_EQ(timedate(back.GetSeconds()).Month(), 11);
}

TEST(Timedate, AddSecondsCarriesAcross2038) {
    timedate t(2147483647);
    // Returns the new value: 2147483647 + 86400 = 2147570047.
    EXPECT_EQ(t.AddSeconds(86400), 2147570047);
    expectFields(t, {2038, 0, 19, 22, 14, 7}, "a day past the 32-bit end");
    EXPECT_EQ(t.AddSeconds(INT64_MAX), 2147570047); // would overflow: unchanged
}

TEST(Timedate, Formats) {
    timedate t(0);
    ASSERT_TRUE(t.Parse("08:05 3/4/99"));
    // time and line fit exactly: "08:05" takes 5 characters and the end mark, and the line below
    // takes 15 and the end mark.
    char date[11], time[6], line[16];
    EXPECT_STREQ(t.FormatDate(date), "03/04/99");
    EXPECT_STREQ(t.FormatTime(time), "08:05");
    EXPECT_STREQ(t.Format(line, sizeof line, "%H:%M %m/%d/%y "), "08:05 03/04/99 ");
    EXPECT_EQ(t.Format(line, 15, "%H:%M %m/%d/%y "), nullptr); // one byte short
    EXPECT_EQ(t.Format(nullptr, 16, "%H:%M"), nullptr);
    EXPECT_EQ(t.FormatDate(nullptr), nullptr);
    EXPECT_EQ(t.FormatTime(nullptr), nullptr);

    char wide[200];
    // %A, %B and %p depend on the locale; the expected words are those of the C locale.
    EXPECT_STREQ(t.Format(wide, sizeof wide, "%A, %B %d, %Y at %I:00 %p"), "Thursday, March 04, 1999 at 08:00 AM");
    // The formatting area is 80 bytes whatever the buffer.
    EXPECT_EQ(t.Format(wide, sizeof wide, std::string(100, 'x').c_str()), nullptr);

    ASSERT_TRUE(t.Parse("2/29/2040"));
    EXPECT_STREQ(t.FormatDate(date), "02/29/40");
}
