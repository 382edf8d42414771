/*
 * Fixes how door and card list tables are named from numbers, and which row texts count as a door
 * number.
 */
#include "tables/card_table_names.h"

#include <gtest/gtest.h>

using namespace orvessa;

TEST(CardTableNames, DoorTablesAndCardLists) {
    EXPECT_EQ(DoorTableName(7), "dc00007");
    EXPECT_EQ(DoorTableName(12), "dc00012");
    EXPECT_EQ(DoorTableName(12345), "dc12345");
    EXPECT_EQ(DoorTableName(0), "dc00000");
    EXPECT_EQ(CardListTableName("AGC", 12), "AGC00012");
    EXPECT_EQ(CardListTableName("AGC", 99999), "AGC99999");
    EXPECT_EQ(CardListTableName("AGC", 0), "AGC00000");
    // The zeros fill the name to eight characters: "AGC" leaves five digits, "X" leaves seven.
    EXPECT_EQ(CardListTableName("X", 5), "X0000005");
}

TEST(CardTableNames, DoorOfARow) {
    struct Case {
        const char *text;
        std::optional<int> door;
    };
    // Blanks around the digits are accepted, blanks between them are not. 99999 still fits five
    // digits; 100000 gives no door.
    const Case cases[] = {
        {"12", 12},      {"  12", 12},  {"12  ", 12},  {"0", 0},         {"00007", 7},   {"99999", 99999},
        {"", {}},        {"   ", {}},    {"A12", {}},   {"12A", {}},      {"-1", {}},     {"+1", {}},
        {"1 2", {}},     {"100000", {}}, {"1.5", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DoorOfRow(c.text), c.door) << '"' << c.text << '"';
}
