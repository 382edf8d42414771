// The magnetic-stripe format parser: a table of format texts with the answer and the
// card-number digits each gives, and the splitting and string array beneath it.
#include "dbshell/cards/mag_stripe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char *text;
    bool parses;
    int digits; // when it parses
};

TEST(MagStripeFormat, ParsesTheFormatTextsOfTheTable) {
    const Case cases[] = {
        {"B,2-5,6-13,;,D14,F15", true, 8},
        {"B,2-5,6-13;14-21,;,D22,F23", true, 16},
        {"B,2-5,6-13;14-21;22-22,;,D23,F24", false, 0}, // 17 card-number digits
        {"B,2-9,10-13,;,D14,F15", true, 4},             // leading range of eight
        {"B,2-10,11-13,;,D14,F15", false, 0},           // of nine
        {"B,2-5,6-13,;,D5,F15", false, 0},              // middle marker inside a range
        {"B,2-5,6-13,;,D16,F15", false, 0},             // middle marker after the end marker
        {"B,2-5,6-13,;,D14,F14", false, 0},             // both at one position
        {"B,2-5,6-13,;,d14,F15", false, 0},             // lower case
        {"B,2-5,6-13,;,G14,F15", false, 0},             // a letter after F
        {"B,2-5,6-13,;,D40,F41", false, 0},             // above 39
        {"B,2-5,6-13,;,D1,F15", false, 0},              // numbered 1
        {"B,2-5,6-13,;,D,F15", false, 0},               // a letter alone takes position 1
        {"BB,2-5,6-13,;,D14,F15", false, 0},            // a start marker of two characters
        {"B,2-5,6-13,20-25,D14,F16", false, 0},         // end marker before a range's end
        {"B,2-5,6-13,20-25,D14,F26", true, 8},          // a trailing range
        {"B,2-5,6-13,20-25;26-27,D14,F28", true, 8},    // two trailing ranges
        {"B,2-5,6-13,20-25;26-27;28-29,D14,F30", false, 0},
        {"B,2-5,6-13,;,D14", false, 0},                 // five fields
        {"B,,2-5,6-13,;,D14", false, 0},                // a doubled comma leaves five
        {"B,2-5,6-13,;,D14,F15,", true, 8},             // a trailing comma, six fields
        {",B,2-5,6-13,;,D14,F15", true, 8},             // a leading comma
        {"B,2-5,6-13,;,D14,F15,A20", false, 0},         // seven fields
        {"B,3-1,6-13,;,D14,F15", false, 0},             // end before start
        {"B,1-4,6-13,;,D14,F15", false, 0},             // start below 2
        {"B,2-39,6-13,;,D40,F41", false, 0},            // end above 38
        {"B,2-5,4-13,;,D14,F15", true, 10},             // overlapping ranges pass
        {"B,2-5,;;,;,D14,F15", false, 0},               // no card-number range
        {"B,2-5,6,;,D14,F15", false, 0},                // a range without its end
        {"B,2-5,6-13-14,;,D14,F15", false, 0},          // three parts
        {"B,2-5, 6-13,;,D14,F15", true, 8},             // numbers read as atoi does
        {"", false, 0},
    };
    for (const Case &c : cases) {
        MagStripeFormat format;
        EXPECT_EQ(format.Parse(c.text), c.parses) << '"' << c.text << '"';
        if (c.parses) {
            EXPECT_EQ(format.CardNumberDigits(), c.digits) << '"' << c.text << '"';
        }
    }
}

TEST(MagStripeFormat, KeepsTheLayoutItRead) {
    MagStripeFormat format;
    ASSERT_TRUE(format.Parse("B,2-5,6-13;15-16,20-21,D14,F22"));
    EXPECT_EQ(format.markers[0].code, 11);
    EXPECT_EQ(format.markers[0].position, 1);
    EXPECT_EQ(format.markers[1].code, 13);
    EXPECT_EQ(format.markers[1].position, 14);
    EXPECT_EQ(format.markers[2].code, 15);
    EXPECT_EQ(format.markers[2].position, 22);
    EXPECT_EQ(format.ranges[1].count, 4);
    EXPECT_EQ(format.ranges[3].start, 15);
    EXPECT_EQ(format.ranges[4].count, 0) << "unused";
    EXPECT_EQ(format.ranges[6].start, 1) << "unused";
    EXPECT_EQ(format.highestEnd, 21);
    EXPECT_EQ(format.taken[0], -1);
    EXPECT_EQ(format.taken[14], 1);
    EXPECT_EQ(format.taken[17], 0);
    EXPECT_EQ(format.CardNumberDigits(), 10);
    format.Reset();
    EXPECT_EQ(format.CardNumberDigits(), 0);
    EXPECT_EQ(format.highestEnd, 0);
}

TEST(SplitText, CutsAsStrtokDoes) {
    struct Split {
        const char *text, *separators;
        std::vector<std::string> pieces;
    };
    const Split cases[] = {{"a,b,,c,", ",", {"a", "b", "c"}},
                           {",,", ",", {}},
                           {"", ",", {}},
                           {"6-13;14-21", ";", {"6-13", "14-21"}},
                           {"a;b,c", ",;", {"a", "b", "c"}}};
    for (const Split &c : cases) {
        StringArray pieces;
        pieces.Add("kept");
        EXPECT_EQ(SplitText(c.text, c.separators, pieces), c.pieces.size() + 1) << c.text;
        for (std::size_t i = 0; i < c.pieces.size(); ++i)
            EXPECT_STREQ(pieces[i + 1].Text(), c.pieces[i].c_str()) << c.text;
    }
    StringArray array;
    EXPECT_STREQ(array[3].Text(), "") << "reading past the end gives an empty string";
    EXPECT_EQ(array.Count(), 4u);
    array.Flush();
    EXPECT_EQ(array.Count(), 0u);
}

} // namespace
