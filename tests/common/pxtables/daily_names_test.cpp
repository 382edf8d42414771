#include "common/pxtables/daily_names.h"

#include <gtest/gtest.h>

using namespace orvessa;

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
        {"hi010138", DailyDate{1938, 1, 1}},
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
    for (const Case &c : cases)
        EXPECT_EQ(DateFromDailyName(c.name), c.day) << '"' << c.name << '"';
}
