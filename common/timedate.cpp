/*
 * Keeps one moment in two forms, a count of seconds and the separate date and time fields, and
 * converts between them through a running day number that is 1 on 1 January of year 1. Changes to
 * the fields are followed by ToSeconds, which also derives the weekday and day of year; changes to
 * the count go through RefreshFields and FromSeconds. Months count from 0 in the fields. The
 * current time comes from a replaceable clock shared by all objects behind a mutex.
 */
#include "common/timedate.h"

#include <cstring>
#include <mutex>
#include <utility>

namespace {

constexpr int kMonthLengths[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};
// Days of the year before the first of each month.
constexpr int kDaysBeforeMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};
// 4 October 1582 (Julian) is followed by 15 October 1582 (Gregorian).
constexpr std::int64_t kLastJulianDay = 577737;
constexpr int kDroppedDays = 10;
constexpr int kLastYear = 9999;
constexpr int kFormatArea = 80;

std::mutex clockMutex;
timedate::Clock clockSource;

// The clock function runs while clockMutex is held, so it must not call SetClock or ClockNow
// itself.
std::time_t readClock() {
    std::lock_guard lock(clockMutex);
    return clockSource ? clockSource() : std::time(nullptr);
}

// Rounds down where C++ division rounds toward zero: -1 by 12 gives -1, not 0. That keeps the
// remainders in FromSeconds and StartOfMonthPlus from going negative.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t lastDayNumber() {
    static const std::int64_t last = timedate::DateToDayNumber({kLastYear, 11, 31});
    return last;
}

// Seconds of the first and last moments whose fields can be derived (years 1 to 9999).
timedate::Seconds firstDerivable() {
    return (1 - timedate::kDayNumber1970) * timedate::kSecondsPerDay + timedate::kOffset;
}
timedate::Seconds lastDerivable() {
    static const timedate::Seconds last =
        (lastDayNumber() - timedate::kDayNumber1970 + 1) * timedate::kSecondsPerDay - 1 + timedate::kOffset;
    return last;
}

// Reads 1 to 9 decimal digits at p; advances p. False when there is no digit or too many.
bool readNumber(const char *&p, const char *end, int &value) {
    const char *start = p;
    value = 0;
    // Stopping at nine digits keeps value within an int; a tenth digit makes the return below
    // false.
    while (p < end && *p >= '0' && *p <= '9' && p - start < 9)
        value = value * 10 + (*p++ - '0');
    if (p == start)
        return false;
    return !(p < end && *p >= '0' && *p <= '9');
}

bool readSeparator(const char *&p, const char *end, char separator) {
    if (p < end && *p == separator) {
        ++p;
        return true;
    }
    return false;
}

// Two-digit years written by "%y" and typed into the date fields.
int expandTypedYear(int year) {
    // Gives 36 as 2036, 37 as 1937 and 124 as 2024; from 138 up the year passes unchanged.
    if (year >= 0 && year <= 36)
        year += 2000;
    if (year >= 37 && year <= 137)
        year += 1900;
    return year;
}

// A field of 140 or less counts from 1900, so 124 becomes 2024 and 140 becomes 2040; 141 is taken
// as the year itself.
int yearFromField(int year) {
    return year <= 140 ? year + 1900 : year;
}

// 0 for 1 January; the calendar's own count, as strftime's "%j" shows it.
int dayOfYear(const CalendarDate &date) {
    return kDaysBeforeMonth[timedate::IsLeapYearOf(date.year) ? 1 : 0][date.month] + date.day - 1;
}

} // namespace

timedate::timedate() {
    SetNow();
}

timedate::timedate(FromSecondsTag, Seconds seconds) {
    SetSeconds(seconds);
}

timedate::timedate(const char *text) {
    // Parts the text leaves out keep the current values, so "10:30" means today at 10:30.
    SetNow();
    Parse(text);
}

timedate::timedate(int hour, int minute, int month, int day, int year) {
    // A negative argument keeps the clock's value for that part. The seconds are the clock's too,
    // as no argument sets them.
    SetNow();
    if (hour >= 0)
        hour_ = hour;
    if (minute >= 0)
        minute_ = minute;
    if (month >= 0)
        month_ = month;
    if (day >= 0)
        day_ = day;
    if (year >= 0)
        year_ = year;
    seconds_ = ToSeconds();
}

timedate::timedate(const std::tm &brokenDown) {
    second_ = brokenDown.tm_sec;
    minute_ = brokenDown.tm_min;
    hour_ = brokenDown.tm_hour;
    day_ = brokenDown.tm_mday;
    month_ = brokenDown.tm_mon;
    year_ = brokenDown.tm_year + 1900;
    seconds_ = ToSeconds();
}

timedate::Clock timedate::SetClock(Clock clock) {
    std::lock_guard lock(clockMutex);
    return std::exchange(clockSource, std::move(clock));
}

std::time_t timedate::ClockNow() { return readClock(); }

void timedate::SetNow() {
    const std::time_t now = readClock();
    std::tm local{};
    if (!localtime_r(&now, &local))
        return;
    year_ = local.tm_year + 1900;
    month_ = local.tm_mon;
    weekDay_ = local.tm_wday;
    day_ = local.tm_mday;
    hour_ = local.tm_hour;
    minute_ = local.tm_min;
    second_ = local.tm_sec > 59 ? 59 : local.tm_sec; // a leap second shows as :59
    // Built from the local fields, not copied from now, so the count follows local wall-clock
    // time.
    seconds_ = ToSeconds();
}

timedate::Seconds timedate::SetSeconds(Seconds value) {
    seconds_ = value;
    RefreshFields();
    return seconds_;
}

timedate::Seconds timedate::AddSeconds(Seconds n) {
    Seconds sum;
    // A sum that overflows leaves the object unchanged, and the old count is returned.
    if (!__builtin_add_overflow(seconds_, n, &sum))
        SetSeconds(sum);
    return seconds_;
}

timedate::Seconds timedate::StartOfDay() {
    hour_ = minute_ = second_ = 0;
    seconds_ = ToSeconds();
    return seconds_;
}

timedate::Seconds timedate::StartOfMonthPlus(int n) {
    hour_ = minute_ = second_ = 0;
    // Every month has a first day, so 31 January plus 1 gives 1 February.
    day_ = 1;
    const std::int64_t months = static_cast<std::int64_t>(month_) + n;
    // November is 10: plus 3 makes 13, which gives the next year and month 1, February. January
    // minus 1 makes -1, the year before and month 11.
    year_ = static_cast<int>(year_ + floorDiv(months, 12));
    month_ = static_cast<int>(months - floorDiv(months, 12) * 12);
    seconds_ = ToSeconds();
    return seconds_;
}

bool timedate::IsLeapYear() const {
    int year = year_;
    if (year >= 0 && year <= 37)
        year += 2000;
    else if (year >= 38 && year <= 139)
        year += 1900;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int timedate::DaysInMonth() const {
    if (month_ < 0 || month_ > 11)
        return 0;
    return kMonthLengths[IsLeapYear() ? 1 : 0][month_];
}

char *timedate::Format(char *buffer, int size, const char *pattern) const {
    if (!buffer || !pattern || size <= 0)
        return nullptr;
    // The text is made in a local area first, so on failure the caller's buffer stays as it was.
    // Results are limited to 79 characters and a terminator, whatever size is given.
    if (size > kFormatArea)
        size = kFormatArea;
    std::tm fields{};
    fields.tm_sec = second_;
    fields.tm_min = minute_;
    fields.tm_hour = hour_;
    fields.tm_mday = day_;
    fields.tm_mon = month_;
    fields.tm_year = year_ - 1900;
    fields.tm_wday = weekDay_;
    fields.tm_yday = yearDay_;
    fields.tm_isdst = 0;
    char area[kFormatArea];
    const std::size_t length = std::strftime(area, static_cast<std::size_t>(size), pattern, &fields);
    // strftime returns 0 both for text that does not fit and for empty text; only an empty pattern
    // makes 0 a success.
    if (length == 0 && *pattern != '\0')
        return nullptr;
    std::memcpy(buffer, area, length);
    buffer[length] = '\0';
    return buffer;
}

char *timedate::FormatTime(char *buffer) const {
    if (!buffer)
        return nullptr;
    if (!Format(buffer, 6, "%H:%M"))
        buffer[0] = '\0';
    return buffer;
}

char *timedate::FormatDate(char *buffer) const {
    if (!buffer)
        return nullptr;
    if (!Format(buffer, 11, "%m/%d/%y"))
        buffer[0] = '\0';
    return buffer;
}

bool timedate::Parse(const char *text) { return ParseText(text, false); }

bool timedate::ParseNearToday(const char *text) { return ParseText(text, true); }

int timedate::YearNear(int twoDigitYear, int thisYear) {
    // The hundred-year window runs from 80 years back to 19 ahead. In 2024 it starts at 1944, so
    // 44 gives 1944, while 43 gives 1943, too early, and moves to 2043.
    const int first = thisYear - 80;
    const int year = first - first % 100 + twoDigitYear;
    return year < first ? year + 100 : year;
}

bool timedate::ParseText(const char *text, bool nearToday) {
    if (!text)
        return false;
    bool changed = false;
    const char *p = text;
    while (*p) {
        while (*p == ' ' || *p == '\t')
            ++p;
        const char *word = p;
        while (*p && *p != ' ' && *p != '\t')
            ++p;
        if (p == word)
            break;
        // Each word is judged alone: a colon makes it a time, a slash a date, and others are
        // skipped. A refused word changes no field and does not undo an accepted one.
        if (std::memchr(word, ':', p - word))
            changed |= ParseTimeWord(word, p);
        else if (std::memchr(word, '/', p - word))
            changed |= ParseDateWord(word, p, nearToday);
    }
    if (changed)
        seconds_ = ToSeconds();
    return changed;
}

bool timedate::ParseTimeWord(const char *p, const char *end) {
    int hour, minute;
    if (!readNumber(p, end, hour) || !readSeparator(p, end, ':') || !readNumber(p, end, minute))
        return false;
    if (hour > 23 || minute > 59)
        return false;
    hour_ = hour;
    minute_ = minute;
    second_ = 0;
    return true;
}

bool timedate::ParseDateWord(const char *p, const char *end, bool nearToday) {
    int month, day, year = year_;
    if (!readNumber(p, end, month) || !readSeparator(p, end, '/') || !readNumber(p, end, day))
        return false;
    if (readSeparator(p, end, '/')) {
        if (!readNumber(p, end, year))
            return false;
        year = nearToday && year <= 99 ? YearNear(year, timedate().Year()) : expandTypedYear(year);
    }
    // Typed months run from 1, the fields from 0. The date is checked whole before any field is
    // set, so 2/30 changes nothing.
    const CalendarDate date{yearFromField(year), month - 1, day};
    if (date.year > kLastYear || !IsValidDate(date))
        return false;
    year_ = date.year;
    month_ = date.month;
    day_ = date.day;
    return true;
}

timedate::Seconds timedate::ToSeconds() {
    year_ = yearFromField(year_);
    const std::int64_t dayNumber = DateToDayNumber({year_, month_, day_});
    // An impossible date gives 0 and leaves the old weekday and day of year.
    if (dayNumber < 0)
        return 0;
    weekDay_ = DayOfWeek(dayNumber);
    yearDay_ = dayOfYear({year_, month_, day_});
    return (dayNumber - kDayNumber1970) * kSecondsPerDay + static_cast<Seconds>(hour_) * 3600 +
           static_cast<Seconds>(minute_) * 60 + second_ + kOffset;
}

bool timedate::FromSeconds(Seconds seconds) {
    if (seconds < firstDerivable() || seconds > lastDerivable())
        return false;
    const Seconds local = seconds - kOffset;
    // Rounding down puts a moment before 1970 in the day it belongs to: local = -1 gives days = -1
    // and the last second of that day.
    const std::int64_t days = floorDiv(local, kSecondsPerDay);
    const Seconds timeOfDay = local - days * kSecondsPerDay;
    CalendarDate date;
    if (!DateFromDayNumber(kDayNumber1970 + days, date))
        return false;
    year_ = date.year;
    month_ = date.month;
    day_ = date.day;
    hour_ = static_cast<int>(timeOfDay / 3600);
    minute_ = static_cast<int>(timeOfDay / 60 % 60);
    second_ = static_cast<int>(timeOfDay % 60);
    weekDay_ = DayOfWeek(kDayNumber1970 + days);
    yearDay_ = dayOfYear(date);
    return true;
}

void timedate::RefreshFields() {
    // As unsigned, negative counts turn into very large values. A count that fails here, or that
    // FromSeconds refuses, leaves the fields as they were.
    if (static_cast<std::uint64_t>(seconds_) >= static_cast<std::uint64_t>(kFirstDerivedSeconds))
        FromSeconds(seconds_);
}

bool timedate::IsLeapYearOf(int year) {
    if (year % 4 != 0)
        return false;
    // Up to 1581 each fourth year is leap, so 1500 is; later century years must divide by 400, so
    // 1900 is not and 2000 is.
    if (year <= 1581)
        return true;
    return year % 100 != 0 || year % 400 == 0;
}

int timedate::MonthLength(int year, int month) {
    if (month < 0 || month > 11)
        return 0;
    return kMonthLengths[IsLeapYearOf(year) ? 1 : 0][month];
}

bool timedate::IsValidDate(const CalendarDate &date) {
    return date.month >= 0 && date.month <= 11 && date.year >= 1 && date.day >= 1 &&
           date.day <= MonthLength(date.year, date.month);
}

std::int64_t timedate::DateToDayNumber(const CalendarDate &date) {
    if (!IsValidDate(date))
        return -1;
    const std::int64_t y = date.year - 1;
    std::int64_t n = 365 * y + y / 4 - y / 100 + y / 400;
    // For early years the else branch takes the century terms back out, leaving the Julian count
    // of y / 4 leap days. The 12 is what those terms come to at 1581, 15 - 3, so the two rules
    // join there.
    if (y > 1528)
        n += 12;
    else
        n += y / 100 - y / 400;
    n += dayOfYear(date) + 1;
    // 4 October 1582 counts to 577737 and stays; 15 October counts to 577748 and drops to 577738,
    // the next number.
    if (n > kLastJulianDay)
        n -= kDroppedDays;
    return n;
}

bool timedate::DateFromDayNumber(std::int64_t dayNumber, CalendarDate &date) {
    if (dayNumber < 1 || dayNumber > lastDayNumber())
        return false;
    std::int64_t a = dayNumber;
    if (a > kLastJulianDay)
        a += kDroppedDays;
    std::int64_t n = a / 365;
    std::int64_t r = a % 365;
    // From 1582 to 1699 the century terms, 15 - 3 and then 16 - 4, equal the 12, so plain n / 4
    // serves on both sides of the calendar change.
    if (n < 1700)
        r -= n / 4;
    else
        r = r - n / 4 + n / 100 - n / 400 - 12;
    // r is zero or less when dividing by 365 counted a year too many. Day 365 gives n = 1, r = 0;
    // adding the 365 days of year 1 gives n = 0, r = 365, which is 31 December of year 1.
    while (r <= 0) {
        r += IsLeapYearOf(static_cast<int>(n)) ? 366 : 365;
        --n;
    }
    const int year = static_cast<int>(n + 1);
    int month = 0;
    while (month < 11 && r > MonthLength(year, month)) {
        r -= MonthLength(year, month);
        ++month;
    }
    const CalendarDate found{year, month, static_cast<int>(r)};
    if (!IsValidDate(found))
        return false;
    date = found;
    return true;
}

int timedate::DayOfWeek(std::int64_t dayNumber) {
    if (dayNumber < 0)
        return -1;
    // Sunday is 0: day 577737, 4 October 1582, leaves 6, and 6 + 5 modulo 7 gives 4, a Thursday.
    return static_cast<int>((dayNumber % 7 + 5) % 7);
}
