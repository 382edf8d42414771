// Criteria matching: wildcard patterns with their special words, and number ranges.
#include "reports/criteria_match.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

using namespace orvessa::reports;

// The table checks how MatchText pairs pattern and text to their ends. An empty pattern restricts
// nothing, while a star tries the rest of the pattern at each character still left, the first try
// taking no character. So "A*B" takes "AB", but "*B*" refuses "AB": once B is matched the text is
// used up and the last star has no character to start from.
TEST(CriteriaMatch, PatternsTakeTheTextsTheReportsRelyOn) {
    struct Case {
        const char *pattern;
        const char *text;
        bool match;
    };
    const Case cases[] = {
        {"", "anything", true},
        {"", "", true},
        {"<all>", "anything", true},
        {"<all>", "", true},
        {"<none>", "anything", false},
        {"<none>", "", false},
        {"J?N*", "JANE", true},
        {"J?N*", "JAN", false},
        {"J?N*", "JUNE", true},
        {"j?n*", "JANE", false}, // case counts
        {"A*B", "AB", true},
        {"A*B", "AXYB", true},
        {"A*B", "AXYBC", false},
        {"AB*", "ABC", true},
        {"AB*", "AB", false}, // a star after the whole text takes nothing
        {"A*", "A", false},
        {"*", "", false},
        {"*", "x", true},
        {"*B*", "ABC", true},
        {"*B*", "AB", false},
        {"?", "", false},
        {"?", "x", true},
        {"??", "x", false},
        {"Smith", "Smith", true},
        {"Smith", "Smithers", false},
        {"Smith", "Smit", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchText(c.pattern, c.text), c.match) << "pattern \"" << c.pattern << "\" text \"" << c.text << "\"";
}

// A null on either side counts as no restriction. That differs from an empty number, which reads
// as 0 and would fall outside a range such as 1-2.
TEST(CriteriaMatch, NullPatternOrTextMatches) {
    EXPECT_TRUE(WildMatch(nullptr, "x"));
    EXPECT_TRUE(WildMatch("x", nullptr));
    EXPECT_TRUE(NumberInRange(nullptr, "5"));
    EXPECT_TRUE(NumberInRange("1-2", nullptr));
}

// A pattern full of stars against a text it does not take answers at once.
TEST(CriteriaMatch, ManyStarsDoNotTakeExponentialTime) {
    // The text has no x, so a matcher that backtracks plainly would try every way of sharing 40
    // letters among the stars before it could refuse. No time is measured; such a matcher would
    // show as a run that does not end.
    const std::string pattern = std::string(30, '*') + "?*?*?*?*x";
    const std::string text(40, 'a');
    EXPECT_FALSE(WildMatch(pattern.c_str(), text.c_str()));
    // One x at the end makes the same pattern match, so the quick refusal above is not bought by
    // giving up on long patterns.
    EXPECT_TRUE(WildMatch(pattern.c_str(), (text + "x").c_str()));
}

TEST(CriteriaMatch, NumberRanges) {
    struct Case {
        const char *range;
        const char *number;
        bool match;
    };
    // Both ends belong to the range. A missing upper end leaves it open, and a missing lower end
    // starts it at 0, which is why "-50" refuses -1. "1.5-3" refuses 1, so the fraction in the
    // lower end counts.
    const Case cases[] = {
        {"100-200", "100", true},  {"100-200", "150", true},  {"100-200", "200", true},
        {"100-200", "99", false},  {"100-200", "201", false}, {"300-", "300", true},
        {"300-", "2147483647", true}, {"300-", "299", false}, {"-50", "0", true},
        {"-50", "50", true},       {"-50", "51", false},      {"-50", "-1", false},
        {"42", "42", true},        {"42", "41", false},       {"42", "43", false},
        {"", "12345", true},       {"", "", true},            {"100-200", "150abc", true},
        {"100-200", "x150", false}, // no leading number reads 0
        {"0", "", true},
        {"1.5-3", "2", true},      {"1.5-3", "1", false},
        {"5-", "99999999999999", true}, // beyond int: held at the largest
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchNumberRange(c.range, c.number), c.match) << "range \"" << c.range << "\" number \"" << c.number
                                                               << "\"";
}

// Only the first 31 characters of a range count.
TEST(CriteriaMatch, RangeIsReadToItsFirst31Characters) {
    const std::string fits = "10-" + std::string(26, '0') + "99";    // 31 characters: 10 to 99
    // 3 + 27 + 2 makes 32 characters, so the last 9 is cut off and the upper end falls below the
    // lower one; no number fits.
    const std::string longer = "10-" + std::string(27, '0') + "99";  // read as 10 to 9
    EXPECT_TRUE(NumberInRange(fits.c_str(), "50"));
    EXPECT_FALSE(NumberInRange(longer.c_str(), "50"));
}

// A pattern read once for a build answers as MatchText does with its text, whatever the row's
// text; a number read directly as the C library reads it.
TEST(CriteriaMatch, PatternsAndNumbersReadOnceAnswerAsTheirTexts) {
    // A special word also counts as the rest of a pattern after a star, so "*<all>" takes "Smith".
    // With more characters behind it, as in "<all>*", it is plain text.
    const char *patterns[] = {"", "<all>", "<none>", "J?N*", "Smith", "A*B", "*", "*<all>", "<all>*", "<none>?", "?"};
    const char *texts[] = {"", "Smith", "JANE", "<all>", "<none>", "AB", "x", "Smith "};
    for (const char *p : patterns) {
        // One object serves all the texts, so an answer must not depend on the texts asked before.
        const TextPattern pattern{std::string(p)};
        for (const char *t : texts)
            EXPECT_EQ(pattern.Takes(t), MatchText(p, t)) << "pattern \"" << p << "\" text \"" << t << "\"";
        EXPECT_TRUE(pattern.Takes(nullptr)) << "pattern \"" << p << "\", no text";
    }
    // The values around the 64-bit limits check that overflow stops at the largest or smallest
    // number instead of wrapping. In "- 5" the blank parts sign and digit, which gives 0.
    const char *numbers[] = {"",
                             "0",
                             "-0",
                             "+5",
                             " \t42x",
                             "\n-17",
                             "- 5",
                             "+",
                             "abc",
                             "00012",
                             "1709510400",
                             "9223372036854775807",
                             "9223372036854775808",
                             "-9223372036854775808",
                             "-9223372036854775809",
                             "99999999999999999999999",
                             "-99999999999999999999999"};
    for (const char *n : numbers)
        EXPECT_EQ(LeadingNumber(n), std::strtoll(n, nullptr, 10)) << "\"" << n << "\"";
}
