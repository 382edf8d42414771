#include "common/pxtables/daily_names.h"
#include "common/timedate.h"

#include <chrono>
#include <ctime>
#include <gtest/gtest.h>

using namespace orvessa;

namespace orvessa {
void PrintTo(const DailyDate &d, std::ostream *out) { *out << d.year << "-" << d.month << "-" << d.day; }
} // namespace orvessa

namespace {

// The clock at noon of a local day, while the object lives.
class ClockAt {
public:
    ClockAt(int year, int month, int day) {
        std::tm at{};
        at.tm_year = year - 1900;
        at.tm_mon = month - 1;
        at.tm_mday = day;
        at.tm_hour = 12;
        at.tm_isdst = -1;
        const std::time_t now = std::mktime(&at);
        previous_ = timedate::SetClock([now] { return now; });
    }
    ~ClockAt() { timedate::SetClock(previous_); }

private:
    timedate::Clock previous_;
};

} // namespace

TEST(DailyNames, NameForADay) {
    EXPECT_EQ(DailyTableName("hi", {2001, 3, 5}), "hi030501");
    EXPECT_EQ(DailyTableName("co", {2001, 3, 5}), "co030501");
    EXPECT_EQ(DailyTableName("au", {1999, 12, 31}), "au123199");
    EXPECT_EQ(DailyTableName("au", {2000, 1, 1}), "au010100");
}

TEST(DailyNames, DayReadBackFromAName) {
    struct Case {
        const char *name;
        std::optional<DailyDate> day;
    };
    const Case cases[] = {
        {"hi123199", DailyDate{1999, 12, 31}},
        {"hi010100", DailyDate{2000, 1, 1}},
        {"au030501.db", DailyDate{2001, 3, 5}},
        {"co022900", DailyDate{2000, 2, 29}},
        {"hi123137", DailyDate{2037, 12, 31}},
        // not a day: a clear failure rather than some other day
        {"hixx0105", std::nullopt},
        {"hi13 0105", std::nullopt},
        {"hi130105", std::nullopt},
        {"hi000105", std::nullopt},
        {"hi010005", std::nullopt},
        {"hi022901", std::nullopt},
        {"hi0101", std::nullopt},
        {"hi0101011", std::nullopt},
        {"1101010101", std::nullopt},
        {"h1010101", std::nullopt},
        {"hi01-101", std::nullopt},
        {"hi010101.txt", std::nullopt},
        {"", std::nullopt},
    };
    ClockAt clock(2026, 12, 17);
    for (const Case &c : cases)
        EXPECT_EQ(DateFromDailyName(c.name), c.day) << '"' << c.name << '"';
}


// The two-digit year reads as the year of the hundred years from fifty before today: a day's
// table of 2038 or later reads as its own day, not one a hundred years before.
TEST(DailyNames, TheCenturyIsTheOneAroundToday) {
    const struct {
        DailyDate today;
        const char *name;
        DailyDate day;
    } cases[] = {
        {{2026, 12, 17}, "hi123199", {1999, 12, 31}},
        {{2026, 12, 17}, "hi010100", {2000, 1, 1}},
        {{2026, 12, 17}, "hi010138", {2038, 1, 1}},
        {{2026, 12, 17}, "hi121776", {1976, 12, 17}}, // the window's first day
        {{2026, 12, 17}, "hi121676", {2076, 12, 16}}, // its last day
        {{2038, 1, 19}, "hi011938", {2038, 1, 19}},
        {{2038, 1, 19}, "hi012038", {2038, 1, 20}},
        {{2038, 1, 19}, "hi123137", {2037, 12, 31}},
        {{2038, 1, 19}, "hi123199", {1999, 12, 31}},
        {{2070, 6, 1}, "au010170", {2070, 1, 1}},
        {{2070, 6, 1}, "co030501", {2101, 3, 5}},
        {{2070, 6, 1}, "hi123199", {2099, 12, 31}},
    };
    for (const auto &c : cases) {
        ClockAt clock(c.today.year, c.today.month, c.today.day);
        EXPECT_EQ(DateFromDailyName(c.name), std::optional(c.day))
            << c.name << " on " << c.today.year << "-" << c.today.month << "-" << c.today.day;
    }
    ClockAt clock(2070, 6, 1);
    EXPECT_EQ(DateFromDailyName("hi022900"), std::nullopt) << "29 February 2100 is no day";
}

// Every day's name written from fifty years before today to today, and on for decades, reads
// back as that day: what names written so far read as does not change.
TEST(DailyNames, EveryDayOfTheWindowReadsBackAsItself) {
    for (const DailyDate today : {DailyDate{2026, 12, 17}, DailyDate{2037, 12, 31}, DailyDate{2038, 1, 19}}) {
        ClockAt clock(today.year, today.month, today.day);
        using namespace std::chrono;
        const sys_days first = year_month_day{year(today.year - 50), month(12), day(31)};
        const sys_days last = year_month_day{year(today.year + 49), month(1), day(1)};
        for (sys_days d = first; d <= last; d += days(1)) {
            const year_month_day ymd(d);
            const DailyDate date{int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))};
            ASSERT_EQ(DateFromDailyName(DailyTableName("hi", date)), std::optional(date))
                << DailyTableName("hi", date) << " in " << today.year;
        }
    }
}
