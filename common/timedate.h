#pragma once
// The date-time value of the suite. Its seconds value is local wall-clock time counted as
// (days since 1 January 1970) x 86400 + time of day + 18000: one number that orders, stores
// (as decimal text in the tables) and travels between the programs. Beside it the value
// keeps the broken-down fields for display, editing and calendar arithmetic.
//
// Seconds are 64-bit, so dates after January 2038 work; the texts stay as they always were
// ("%m/%d/%y", "%H:%M").
#include <concepts>
#include <cstdint>
#include <ctime>
#include <functional>

// A calendar date; month 0-11.
struct CalendarDate {
    int year = 1;
    int month = 0;
    int day = 1;
};

class timedate {
public:
    using Seconds = std::int64_t;
    // The wall clock SetNow reads: seconds since the Unix epoch, turned into local time by
    // the process's time zone. Tests replace it to set "now".
    using Clock = std::function<std::time_t()>;

    static constexpr Seconds kSecondsPerDay = 86400;
    static constexpr Seconds kOffset = 18000;
    // Values below this (compared unsigned; 0 means "no time") leave the fields as they were.
    static constexpr Seconds kFirstDerivedSeconds = 100000;
    static constexpr std::int64_t kDayNumber1970 = 719165;

    // Now, from the clock.
    timedate();
    // From a seconds value; the fields follow when the value is one that derives them.
    template <std::integral Integer>
    explicit timedate(Integer seconds) : timedate(FromSecondsTag{}, static_cast<Seconds>(seconds)) {}
    // Now, then Parse of the text.
    explicit timedate(const char *text);
    // Now, then each part that is not negative put in its place (month 0-11; a year of 140
    // or less counts from 1900); the second stays that of the clock.
    timedate(int hour, int minute, int month, int day, int year);
    // From a C broken-down time (tm_year counts from 1900, tm_mon 0-11), such as a file's
    // modification time. Only the seconds value is meant to be read.
    explicit timedate(const std::tm &brokenDown);

    Seconds GetSeconds() const { return seconds_; }
    int Second() const { return second_; }
    int Minute() const { return minute_; }
    int Hour() const { return hour_; }
    int Day() const { return day_; }
    int Month() const { return month_; }
    int Year() const { return year_; }
    int WeekDay() const { return weekDay_; }

    void SetNow();
    Seconds SetSeconds(Seconds value);
    Seconds AddSeconds(Seconds n);
    // 00:00:00 of the same day.
    Seconds StartOfDay();
    Seconds DateOnly() { return StartOfDay(); }
    // 00:00:00 on day 1 of the month n months on (n may be negative).
    Seconds StartOfMonthPlus(int n);
    bool IsLeapYear() const;
    int DaysInMonth() const;

    // strftime of the fields into buffer, at most size bytes with the terminating zero (size
    // is capped at 80). The buffer, or null when it is null or the text did not fit.
    char *Format(char *buffer, int size, const char *pattern) const;
    // "%H:%M" into a buffer of at least 6 bytes; "%m/%d/%y" into one of at least 11.
    // The buffer (an empty text if the fields cannot be shown), or null when it is null.
    char *FormatTime(char *buffer) const;
    char *FormatDate(char *buffer) const;

    // Blank-separated words: "h:m" sets hour and minute (second 0); "m/d/y" sets the date,
    // where a year of 0-36 means 2000-2036 and 37-137 means 1937-2037 ("m/d" keeps the
    // year). Other words are ignored; a word naming no valid time or date changes nothing.
    // True when the text set a time or a date (the seconds value is then recomputed).
    bool Parse(const char *text);
    // Parse, but a year of 0-99 names the year with those last two digits from 80 years before
    // this year to 19 after it, so that "12/31/40" written today is a date to come. For the
    // dates of a card's access, which reach past 2036.
    bool ParseNearToday(const char *text);
    // The year of that window around thisYear for a year of 0-99.
    static int YearNear(int twoDigitYear, int thisYear);

    // Calendar: Julian up to 4 October 1582, Gregorian from 15 October 1582 (consecutive
    // days). Day number 1 is 1 January of year 1; -1 for a date that is not valid.
    static std::int64_t DateToDayNumber(const CalendarDate &date);
    // False when the day number names no date of years 1 to 9999.
    static bool DateFromDayNumber(std::int64_t dayNumber, CalendarDate &date);
    // 0 = Sunday; -1 for a negative day number.
    static int DayOfWeek(std::int64_t dayNumber);
    static bool IsLeapYearOf(int year);
    static bool IsValidDate(const CalendarDate &date);
    static int MonthLength(int year, int month);

    // Replaces the clock SetNow reads; an empty clock restores the system clock. Returns the
    // clock it replaced.
    static Clock SetClock(Clock clock);
    // The clock's reading: seconds since the Unix epoch.
    static std::time_t ClockNow();

private:
    struct FromSecondsTag {};
    timedate(FromSecondsTag, Seconds seconds);

    // Seconds of the fields; a year of 140 or less first has 1900 added in place. 0 for a
    // date that is not valid.
    Seconds ToSeconds();
    // False (fields untouched) when the value lies outside years 1 to 9999.
    bool FromSeconds(Seconds seconds);
    void RefreshFields();
    bool ParseTimeWord(const char *word, const char *end);
    bool ParseText(const char *text, bool nearToday);
    bool ParseDateWord(const char *word, const char *end, bool nearToday);

    Seconds seconds_ = 0;
    int second_ = 0;
    int minute_ = 0;
    int hour_ = 0;
    int day_ = 1;
    int month_ = 0;
    int year_ = 1970;
    int weekDay_ = 4;
    int yearDay_ = 0;
    int daylightSaving_ = 0; // kept for the broken-down layout; not maintained
};
