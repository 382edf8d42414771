#pragma once
// Tests of a row's value against a report criterion, as every report view uses them.
//
// Patterns: "?" takes any one character and "*" any run of characters, the empty run included,
// compared case-sensitively; but a "*" reached after the whole text has been used takes
// nothing, so "AB*" takes "ABC" and not "AB", while "A*B" takes "AB". "<all>" takes every text
// and "<none>" none. Ranges: "100-200", "300-" (300 up), "-50" (0 to 50), "42".
#include <string>

namespace orvessa::reports {

// An empty pattern takes every text; otherwise WildMatch.
bool MatchText(const std::string &pattern, const std::string &text);
bool MatchText(const std::string &pattern, const char *text);
// A null pattern or text matches.
bool WildMatch(const char *pattern, const char *text);
// An empty range takes every number; otherwise NumberInRange.
bool MatchNumberRange(const std::string &range, const std::string &number);
// The leading integer of number against the range (at most its first 31 characters); a null
// range or text matches.
bool NumberInRange(const char *range, const char *number);

// std::strtoll(text, nullptr, 10) (so std::atol too) by a direct read: leading blanks as the
// locale has them, a sign, decimal digits; beyond the range its nearer end.
long long LeadingNumber(const char *text);

// A pattern read once, for a test made on every row of a build: the same answers as MatchText
// with the pattern's text.
class TextPattern {
public:
    explicit TextPattern(const std::string &pattern = std::string());
    bool Takes(const char *text) const;

private:
    enum class Kind { any, none, same, wild } m_kind = Kind::any;
    std::string m_text;
};

// A range read once, for a test made on every row of a build: the same answers as
// MatchNumberRange with the range's text (NumberInRange reads its range the same way).
class NumberRange {
public:
    explicit NumberRange(const std::string &range = std::string());
    bool Holds(const char *number) const;

private:
    friend bool NumberInRange(const char *range, const char *number);
    static NumberRange Parsed(const char *range);

    enum class Kind { any, one, span } m_kind = Kind::any;
    long m_nOnly = 0;
    double m_dLow = 0;
    bool m_bOpenHigh = true;
    long m_nHigh = 0;
};

} // namespace orvessa::reports
