// The MCI driver's settings text: what each text reads as, and what each set of values writes.
#include "board/mci_settings.h"

#include <gtest/gtest.h>

namespace orvessa::mcizov {
namespace {

// The text is read by position: single digits at 0, 2, 4, 11, 13, 15 and 17, and a four-digit word
// at 6 to 9. One wrong separator discards the whole text, so the two cases that begin with 1 still
// expect the default 0 in the first field.
TEST(MciSettingsText, ReadsEachPositionOrFallsBackToTheDefaults) {
    const DriverSettings defaults;
    struct Case {
        const char *name;
        std::string text;
        DriverSettings expected;
    };
    // A digit above 9 is its character code less 55, with no upper limit: G is 71 and gives 16, a
    // is 97 and gives 42. The same rule turns 000e into 0x2E, because e is 101 and gives 46.
    const Case cases[] = {
        {"every value", "1,2,0,0A0F,2,4,2,1", {1, 2, 0, 0x0A0F, 2, 4, 2, 1}},
        {"empty (no section)", "", defaults},
        {"the defaults written out", "0,0,1,000E,0,1,1,0", defaults},
        {"comma 1 wrong", "0;0,1,000E,0,1,1,0", defaults},
        {"comma 3 wrong", "0,0;1,000E,0,1,1,0", defaults},
        {"comma 5 wrong", "0,0,1;000E,0,1,1,0", defaults},
        {"comma 10 wrong", "0,0,1,000E;0,1,1,0", defaults},
        {"comma 12 wrong", "0,0,1,000E,0;1,1,0", defaults},
        {"comma 14 wrong", "1,0,1,000E,0,1 1,0", defaults},
        {"comma 16 wrong", "1,0,1,000E,0,1,1.0", defaults},
        {"too short for the last comma", "1,2,0,0A0F,2,4,2", defaults},
        {"lowercase a reads 42", "a,0,1,000E,0,1,1,0", {42, 0, 1, 0x000E, 0, 1, 1, 0}},
        {"G reads 16", "0,G,1,000E,0,1,1,0", {0, 16, 1, 0x000E, 0, 1, 1, 0}},
        {"lowercase hex in the word is no hex digit", "0,0,1,000e,0,1,1,0", {0, 0, 1, 0x002E, 0, 1, 1, 0}},
        {"text after the 18 characters is ignored", "1,2,0,0A0F,2,4,2,1xyz", {1, 2, 0, 0x0A0F, 2, 4, 2, 1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseConfigText(c.text), c.expected) << c.name;
}

TEST(MciSettingsText, WritesEighteenCharactersWithDigitsPastF) {
    struct Case {
        const char *name;
        DriverSettings values;
        const char *expected;
    };
    // The flash delay has one digit, taken from the low byte: 0x0302 is written as 2 and the 3 is
    // lost.
    const Case cases[] = {
        {"defaults", {}, "0,0,1,000E,0,1,1,0"},
        {"every value", {1, 2, 0, 0x0A0F, 2, 4, 2, 1}, "1,2,0,0A0F,2,4,2,1"},
        {"16 is written G", {16, 0, 1, 0x000E, 0, 1, 1, 0}, "G,0,1,000E,0,1,1,0"},
        {"the flash delay from its low byte", {0, 0, 1, 0x000E, 0, 0x0302, 1, 0}, "0,0,1,000E,0,2,1,0"},
        {"every bit of the word", {0, 0, 1, 0xFFFF, 0, 1, 1, 0}, "0,0,1,FFFF,0,1,1,0"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FormatConfigText(c.values), c.expected) << c.name;
        EXPECT_EQ(FormatConfigText(c.values).size(), 18u) << c.name;
    }
}

// The round trip holds here because the flash delay, 4, has nothing above its low byte; a value
// such as 0x0302 would come back as 2.
TEST(MciSettingsText, ValuesBelowSixteenComeBackAsWritten) {
    DriverSettings s{1, 2, 0, 0x1234, 15, 4, 2, 1};
    EXPECT_EQ(ParseConfigText(FormatConfigText(s)), s);
}

} // namespace
} // namespace orvessa::mcizov
