/*
 * Decides which characters a name, number, time or date edit takes, and checks finished times and
 * dates. The accept functions judge one character, for times and dates together with the text it
 * is typed into. CheckDate and CheckTime pad the text to a fixed form first, because TwoDigitsAt
 * then reads month, day, year, hours and minutes at fixed positions. They keep no state: corrected
 * text and the range to select on failure travel back in the result.
 */
#include "custlib/edit_rules.h"

#include <cstring>

namespace orvessa::edit_rules {
namespace {

constexpr int DateReadLimit = 10;
constexpr int ShortDateLength = 5;   // mm/dd
constexpr int LongDateLength = 8;    // mm/dd/yy
constexpr int TimeLength = 5;        // hh:mm

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool digitAt(const QString &t, int i) { return i >= 0 && i < t.size() && isDigit(t[i]); }
bool separatorAt(const QString &t, int i) { return i >= 0 && i < t.size() && IsSeparator(t[i]); }

// True when text matches pattern, "d" standing for a digit and "/" for a separator.
bool hasForm(const QString &text, const char *pattern) {
    const int n = static_cast<int>(std::strlen(pattern));
    if (text.size() != n)
        return false;
    // Pattern characters other than "d" must match exactly, so a date written with "-" has to be
    // converted to "/" before it is tested.
    for (int i = 0; i < n; ++i)
        if (pattern[i] == 'd' ? !isDigit(text[i]) : text[i] != QChar(pattern[i]))
            return false;
    return true;
}

bool isLeapYear(int twoDigitYear) { return twoDigitYear % 4 == 0; }

} // namespace

bool NameEditAccepts(QChar c) {
    return c != u'"' && c != u'(' && c != u')' && c != u'@' && c != u'[' && c != u']' && c != u'\\' && c != u'`';
}

// Backspace counts as a character here, so a filter that refused it would disable the key.
bool NumEditAccepts(QChar c) { return isDigit(c) || c == QChar(Backspace); }

bool PlusNumEditAccepts(QChar c, bool allowPlus) { return NumEditAccepts(c) || (allowPlus && c == u'+'); }

bool IsColon(QChar c) { return c == u':'; }

// With "12" in the edit a colon may follow; with "12:3" a second one is refused.
bool ColonAllowed(const QString &text) { return !text.left(TimeLength).contains(u':'); }

bool TimeEditAccepts(QChar c, const QString &text) {
    if (IsColon(c))
        return ColonAllowed(text);
    return NumEditAccepts(c);
}

bool IsSeparator(QChar c) { return c == u'/' || c == u'-'; }

bool SeparatorAllowed(const QString &text, int maxLength) {
    // The 1 added is the separator being typed. In an eight-character edit "1/5" gives 2 and
    // passes, while "1/5/9" gives 3 and is refused.
    const auto separators = text.count(u'/') + text.count(u'-') + 1;
    return separators <= (maxLength == ShortDateLength ? 1 : 2);
}

bool DateEditAccepts(QChar c, const QString &text, int s, int maxLength) {
    if (c == QChar(Backspace) || s == maxLength)
        return true;
    const QString t = text.left(DateReadLimit);
    const int n = static_cast<int>(t.size());
    const bool atEnd = s == n;
    // At the end of the text no part gets a third digit; typing inside the text is free.
    if (isDigit(c))
        return !(atEnd && digitAt(t, s - 2) && digitAt(t, s - 1));
    // A separator fits at positions 1 to 5, the second one of mm/dd/yy being at 5. At the end of
    // the text it also needs a digit before it, so "12/" takes no second slash.
    if (IsSeparator(c))
        return !(s == 0 || s >= 6 || (atEnd && (!SeparatorAllowed(t, maxLength) || !digitAt(t, s - 1))));
    return false;
}

// Works on a copy, so a failure leaves the caller's text alone. The padding steps build on each
// other: "1-5-8" becomes "01-5-8", "01-05-8", "01-05-08" and finally "01/05/08".
int NormalizeDate(QString &text) {
    QString t = text.left(DateReadLimit);
    if (t.isEmpty())
        return 0;
    // The shortest date, m/d, has three characters.
    if (t.size() < 3)
        return -1;
    if (digitAt(t, 0) && separatorAt(t, 1))
        t.prepend(u'0');   // m/... -> 0m/...
    if (t.size() > 3 && digitAt(t, 0) && digitAt(t, 1) && separatorAt(t, 2) && digitAt(t, 3) && !digitAt(t, 4))
        t.insert(3, u'0');   // mm/d... -> mm/0d...
    if (t.size() == 7 && digitAt(t, 0) && digitAt(t, 1) && separatorAt(t, 2) && digitAt(t, 3) && digitAt(t, 4) &&
        separatorAt(t, 5) && digitAt(t, 6))
        t.insert(6, u'0');   // mm/dd/y -> mm/dd/0y
    if (t.size() < ShortDateLength)
        return -1;
    // The patterns below know only "/", so this has to come before them.
    t.replace(u'-', u'/');
    if (!hasForm(t, "dd/dd") && !hasForm(t, "dd/dd/dd"))
        return -1;
    text = t;
    return static_cast<int>(t.size());
}

// The caller must make sure that both characters are digits; they are not checked here.
int TwoDigitsAt(const QString &text, int at) {
    if (at < 0 || at + 1 >= text.size())
        return 0;
    return (text[at].unicode() - u'0') * 10 + (text[at + 1].unicode() - u'0');
}

// Reports the first fault found, in the order form, month, day, so a caller selects one part at a
// time.
DateCheck CheckDate(const QString &text, int maxLength) {
    DateCheck check{false, text, {}};
    const int length = NormalizeDate(check.text);
    if (length == -1) {
        // With a wrong form no single part can be blamed, so the range covers the whole control.
        check.faulty = {0, maxLength};
        return check;
    }
    if (length == 0) {
        check.valid = true;
        return check;
    }
    const int month = TwoDigitsAt(check.text, 0), day = TwoDigitsAt(check.text, 3);
    const Selection monthPart{0, 2}, dayPart{3, 5};
    if (month < 1 || month > 12) {
        check.faulty = monthPart;
        return check;
    }
    const bool thirtyDayMonth = month == 4 || month == 6 || month == 9 || month == 11;
    // February 29 is refused only when a year is given and is not a leap year: "02/29" passes,
    // "02/29/96" passes, "02/29/98" fails.
    const bool dayTooLate = day < 1 || day > 31 || (day == 31 && thirtyDayMonth) || (month == 2 && day >= 30) ||
                            (month == 2 && day == 29 && length == LongDateLength &&
                             !isLeapYear(TwoDigitsAt(check.text, 6)));
    if (dayTooLate) {
        check.faulty = dayPart;
        return check;
    }
    check.valid = true;
    return check;
}

TimeCheck CheckTime(const QString &text) {
    TimeCheck check{-1, text, {}};
    QString t = text.left(DateReadLimit);
    // The pattern must match the whole text, so "9:30" becomes "09:30", but "9:30x" is not padded
    // and fails the next test.
    if (hasForm(t, "d:dd"))
        t.prepend(u'0');   // h:mm -> 0h:mm
    if (!hasForm(t.left(TimeLength), "dd:dd")) {
        check.faulty = {0, TimeLength};
        return check;
    }
    check.text = t;   // written back before the range checks, as typed plus the padding
    const int hours = TwoDigitsAt(t, 0), minutes = TwoDigitsAt(t, 3);
    if (hours > 23) {
        check.faulty = {0, 2};
        return check;
    }
    if (minutes > 59) {
        check.faulty = {3, 5};
        return check;
    }
    // The largest result is 23 * 60 + 59 = 1439.
    check.minutes = hours * 60 + minutes;
    return check;
}

} // namespace orvessa::edit_rules
