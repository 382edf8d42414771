#pragma once
// Names of the daily history, comment and audit tables: the kind's prefix and the day as
// MMDDYY ("hi030501" for the history of 5 March 2001).
#include <optional>
#include <string>
#include <string_view>

namespace orvessa {

struct DailyDate {
    int year;  // full year
    int month; // 1-12
    int day;   // 1-31
    bool operator==(const DailyDate &) const = default;
};

// prefix + MM + DD + YY, each two digits.
std::string DailyTableName(std::string_view prefix, const DailyDate &date);

// The day a daily table's name stands for: a two-letter prefix, then MMDDYY; a trailing
// ".db" or ".px" is allowed. YY reads as the year that puts the day in the hundred years from
// fifty years before today (timedate's clock; on 17 December 2026 the days from 17 December 1976
// to 16 December 2076), so the tables of 2038 on read as their own days and every name written
// for a day of those years reads as that day. A name that is not of this form, or whose digits
// are not a date of the calendar, gives no day.
std::optional<DailyDate> DateFromDailyName(std::string_view name);

} // namespace orvessa
