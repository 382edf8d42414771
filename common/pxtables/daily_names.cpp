/*
 * Turns a day into its daily table's name and back. The name drops the century, and YearAround
 * restores it from today's date, so reading depends on the clock while writing does not.
 */
#include "common/pxtables/daily_names.h"

#include "common/timedate.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <utility>

namespace orvessa {
namespace {

constexpr std::size_t prefixLength = 2;
constexpr std::size_t nameLength = prefixLength + 6;

std::optional<int> twoDigits(std::string_view text) {
    if (text.size() != 2 || !std::isdigit(static_cast<unsigned char>(text[0])) ||
        !std::isdigit(static_cast<unsigned char>(text[1])))
        return std::nullopt;
    return (text[0] - '0') * 10 + (text[1] - '0');
}

// The year ending in yy that puts month/day in the hundred years from fifty years before
// today: names carry two digits of the year, and the tables they name are recent or to come.
int YearAround(int yy, int month, int day) {
    const timedate today;
    const int first = today.Year() - 50;
    // On 17 December 2026 first is 1976 and the century starts at 1900. For 01 the year 1901 is
    // too early and becomes 2001; 76 gives 1976, which stays from 17 December on and becomes 2076
    // for earlier days. Month() counts from 0, hence the 1 added.
    int year = first - ((first % 100) + 100) % 100 + yy;
    if (year < first || (year == first && std::pair(month, day) < std::pair(today.Month() + 1, today.Day())))
        year += 100;
    return year;
}

} // namespace

std::string DailyTableName(std::string_view prefix, const DailyDate &date) {
    char digits[16];
    // The double remainder keeps the two digits from going negative: -1 gives 99, 2001 gives 01.
    std::snprintf(digits, sizeof digits, "%02d%02d%02d", date.month, date.day, ((date.year % 100) + 100) % 100);
    return std::string(prefix) + digits;
}

std::optional<DailyDate> DateFromDailyName(std::string_view name) {
    if (name.size() == nameLength + 3 && (name.ends_with(".db") || name.ends_with(".px")))
        name.remove_suffix(3);
    if (name.size() != nameLength)
        return std::nullopt;
    for (std::size_t i = 0; i < prefixLength; ++i)
        if (!std::isalpha(static_cast<unsigned char>(name[i])))
            return std::nullopt;
    auto month = twoDigits(name.substr(2, 2));
    auto day = twoDigits(name.substr(4, 2));
    auto yy = twoDigits(name.substr(6, 2));
    if (!month || !day || !yy)
        return std::nullopt;
    const int year = YearAround(*yy, *month, *day);
    std::chrono::year_month_day ymd{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(*month)),
                                    std::chrono::day(static_cast<unsigned>(*day))};
    // Refuses days such as 30 February; 29 February is judged by the full year just chosen.
    if (!ymd.ok())
        return std::nullopt;
    return DailyDate{year, *month, *day};
}

} // namespace orvessa
