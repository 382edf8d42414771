/*
 * Checks the typing and validation rules of the edits as plain functions, without a widget or a
 * window. The Accepts functions judge one character against the text already there, while
 * CheckDate and CheckTime judge a finished text and return it padded, together with the part to
 * select when it is refused. Most tests are tables in which each row names its reason, printed
 * when the row fails.
 */
#include "custlib/edit_rules.h"

#include <gtest/gtest.h>

using namespace orvessa::edit_rules;

namespace {

// Gives a std::string, which compares with the tables' C strings and prints readably when a check
// fails.
std::string show(const QString &s) { return s.toStdString(); }

TEST(EditRules, SimpleFilters) {
    for (QChar c : QStringLiteral("\"()@[]\\`"))
        EXPECT_FALSE(NameEditAccepts(c)) << show(QString(c));
    for (QChar c : QStringLiteral("aZ09 -_.,'!#$%&*+=/{}<>|~"))
        EXPECT_TRUE(NameEditAccepts(c)) << show(QString(c));
    EXPECT_TRUE(NameEditAccepts(QChar(22))) << "control characters (Ctrl+V) pass";

    for (QChar c : QStringLiteral("0123456789\b"))
        EXPECT_TRUE(NumEditAccepts(c)) << show(QString(c));
    // Of the control characters tried here, backspace passes, while those of Ctrl+V (0x16) and
    // Ctrl+C (0x03) are refused.
    for (QChar c : QStringLiteral("-.a+ \x16\x03"))
        EXPECT_FALSE(NumEditAccepts(c)) << int(c.unicode());

    // The flag decides about the plus sign alone; digits pass either way and a minus is refused
    // even with it set.
    EXPECT_FALSE(PlusNumEditAccepts(u'+', false));
    EXPECT_TRUE(PlusNumEditAccepts(u'+', true));
    EXPECT_TRUE(PlusNumEditAccepts(u'7', false));
    EXPECT_FALSE(PlusNumEditAccepts(u'-', true));
}

TEST(EditRules, TimeEditTakesOneColon) {
    // The second argument is the text before the keystroke. A colon is refused as soon as that
    // text holds one, so ":" alone is enough to block the next.
    EXPECT_TRUE(TimeEditAccepts(u':', "12"));
    EXPECT_FALSE(TimeEditAccepts(u':', "12:3")) << "a second colon";
    EXPECT_FALSE(TimeEditAccepts(u':', ":"));
    EXPECT_TRUE(TimeEditAccepts(u'5', "12:3"));
    EXPECT_TRUE(TimeEditAccepts(QChar(Backspace), "12:30"));
    EXPECT_FALSE(TimeEditAccepts(u'.', "12"));
}

TEST(EditRules, DateEditKeystrokes) {
    // The text and caret are those before the keystroke. A maxLength of 5 means mm/dd and allows
    // one separator; 10 leaves room for a year and a second separator.
    struct Case {
        const char *text;
        int caret, maxLength;
        char16_t typed;
        bool accepted;
        const char *why;
    };
    // The caret decides as much as the text: with "12", a digit is refused at caret 2, where it
    // would be the third in a row at the end, but accepted at caret 1.
    const Case cases[] = {
        {"12", 2, 10, u'3', false, "no third digit at the end"},
        {"12", 2, 10, u'/', true, "separator after two digits"},
        {"12", 0, 10, u'/', false, "separator at position 0"},
        {"12", 1, 10, u'5', true, "digits inside the text are free"},
        {"1", 1, 10, u'-', true, "separator after one digit"},
        {"12/", 3, 10, u'/', false, "separator must follow a digit"},
        {"12/3", 4, 5, u'/', false, "mm/dd takes one separator"},
        {"12/31", 5, 10, u'/', true, "second separator in a long date"},
        {"12/31/9", 7, 10, u'8', true, "year digit"},
        {"12/31/98", 8, 10, u'/', false, "separator at position 6 or later"},
        {"12/31", 2, 10, u'/', true, "separator inside the text is not counted"},
        {"12/31", 5, 5, u'7', true, "caret at the maximum length: the control's limit decides"},
        {"12/31/98", 8, 10, u'\b', true, "backspace"},
        {"1", 1, 10, u'a', false, "letters"},
        {"1", 1, 10, u'.', false, "other separators"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DateEditAccepts(QChar(c.typed), c.text, c.caret, c.maxLength), c.accepted) << c.why;
}

TEST(EditRules, DateChecks) {
    struct Case {
        const char *typed;
        int maxLength;
        bool valid;
        const char *text;        // afterwards
        // Start and end position, the end not included: {0, 2} is the month and {3, 5} the day.
        // When the whole text is refused, the end is maxLength and not the text's length, so "12"
        // gives {0, 10}.
        Selection faulty;        // when refused
        const char *why;
    };
    // The positions of a faulty month or day refer to the padded form, mm/dd/yy. The leap-year
    // rows use the two-digit year as it stands: 96 and 0 divide by 4, 97 does not.
    const Case cases[] = {
        {"", 10, true, "", {}, "empty is valid"},
        {"1/5", 10, true, "01/05", {}, "single digits padded"},
        {"1-5-98", 10, true, "01/05/98", {}, "dashes become slashes"},
        {"12-25/98", 10, true, "12/25/98", {}, "mixed separators"},
        {"12/25/9", 10, true, "12/25/09", {}, "one-digit year padded"},
        {"12/25/2001", 10, false, "12/25/2001", {0, 10}, "four-digit year: whole text"},
        {"12", 10, false, "12", {0, 10}, "too short"},
        {"1/", 5, false, "1/", {0, 5}, "too short for a date"},
        {"12/5x", 10, false, "12/5x", {0, 10}, "not a date: left as typed"},
        {"02/29/97", 10, false, "02/29/97", {3, 5}, "February 29 of a common year"},
        {"02/29/96", 10, true, "02/29/96", {}, "February 29 of a leap year"},
        {"02/29/00", 10, true, "02/29/00", {}, "year 00 counts as a leap year"},
        {"02/29", 5, true, "02/29", {}, "no year: February 29 accepted"},
        {"02/30", 5, false, "02/30", {3, 5}, "February 30"},
        {"04/31/98", 10, false, "04/31/98", {3, 5}, "April 31"},
        {"11/31/98", 10, false, "11/31/98", {3, 5}, "November 31"},
        {"12/31/98", 10, true, "12/31/98", {}, "December 31"},
        {"13/01/98", 10, false, "13/01/98", {0, 2}, "month 13"},
        {"00/10/98", 10, false, "00/10/98", {0, 2}, "month 0"},
        {"01/00/98", 10, false, "01/00/98", {3, 5}, "day 0"},
        {"01/32/98", 10, false, "01/32/98", {3, 5}, "day 32"},
    };
    for (const auto &c : cases) {
        const DateCheck check = CheckDate(c.typed, c.maxLength);
        EXPECT_EQ(check.valid, c.valid) << c.why;
        EXPECT_EQ(show(check.text), c.text) << c.why;
        // Rows for valid dates carry an empty selection as a filler, so it is compared just for
        // refused ones.
        if (!c.valid) {
            EXPECT_EQ(check.faulty, c.faulty) << c.why;
        }
    }
    // In a padded date the month starts at 0, the day at 3 and the year at 6. A missing year reads
    // as 0, the same as year 00.
    EXPECT_EQ(TwoDigitsAt("12/25/98", 0), 12);
    EXPECT_EQ(TwoDigitsAt("12/25/98", 3), 25);
    EXPECT_EQ(TwoDigitsAt("12/25/98", 6), 98);
    EXPECT_EQ(TwoDigitsAt("12/25", 6), 0) << "no year";
}

TEST(EditRules, TimeChecks) {
    struct Case {
        const char *typed;
        // Minutes since midnight, or -1 for a refused time; 0 cannot mark a refusal because it is
        // midnight.
        int minutes;
        const char *text;
        Selection faulty;
        const char *why;
    };
    // The values are hour * 60 + minute: 9:05 gives 540 + 5 = 545 and 23:59 gives 1380 + 59 =
    // 1439. "12:345" is read as 12:34, so 720 + 34 = 754.
    const Case cases[] = {
        {"9:05", 545, "09:05", {}, "one-digit hour padded"},
        {"00:00", 0, "00:00", {}, "midnight"},
        {"23:59", 1439, "23:59", {}, "last minute"},
        {"24:00", -1, "24:00", {0, 2}, "hour 24"},
        {"12:60", -1, "12:60", {3, 5}, "minute 60"},
        {"", -1, "", {0, 5}, "empty"},
        {"1230", -1, "1230", {0, 5}, "no colon"},
        {"9:5", -1, "9:5", {0, 5}, "one-digit minutes"},
        {"12:345", 754, "12:345", {}, "characters after the fifth not looked at"},
    };
    for (const auto &c : cases) {
        const TimeCheck check = CheckTime(c.typed);
        EXPECT_EQ(check.minutes, c.minutes) << c.why;
        EXPECT_EQ(show(check.text), c.text) << c.why;
        if (c.minutes == -1) {
            EXPECT_EQ(check.faulty, c.faulty) << c.why;
        }
    }
}

} // namespace
