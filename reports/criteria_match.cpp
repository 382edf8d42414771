#include "reports/criteria_match.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvessa::reports {

namespace {

constexpr std::size_t kRangeLength = 31;

// The pattern rules, with each (pattern position, text position) worked out once: patterns
// with many stars would otherwise take time exponential in their length.
class Matcher {
public:
    Matcher(const char *pattern, const char *text)
        : p_(pattern), t_(text), np_(std::strlen(pattern)), nt_(std::strlen(text)),
          memo_((np_ + 1) * (nt_ + 1), Unknown) {}

    bool matchFrom(std::size_t pi, std::size_t ti) {
        char &known = memo_[pi * (nt_ + 1) + ti];
        if (known == Unknown)
            known = compute(pi, ti) ? Yes : No;
        return known == Yes;
    }

private:
    enum : char { Unknown, Yes, No };

    bool compute(std::size_t pi, std::size_t ti) {
        const char *rest = p_ + pi;
        if (std::strcmp(rest, "<all>") == 0)
            return true;
        if (std::strcmp(rest, "<none>") == 0)
            return false;
        while (pi < np_ && ti < nt_) {
            if (p_[pi] == '?') {
                ++pi, ++ti;
            } else if (p_[pi] == '*') {
                ++pi;
                if (anyLaterMatch(pi, ti))
                    return true;
                ti = nt_; // none matched: the text counts as used up
            } else if (p_[pi] != t_[ti]) {
                return false;
            } else {
                ++pi, ++ti;
            }
        }
        return pi == np_ && ti == nt_;
    }

    // The rest of the pattern against the rest of the text from each position up to the last
    // character.
    bool anyLaterMatch(std::size_t pi, std::size_t ti) {
        for (std::size_t s = ti; s < nt_; ++s)
            if (matchFrom(pi, s))
                return true;
        return false;
    }

    const char *p_;
    const char *t_;
    std::size_t np_, nt_;
    std::vector<char> memo_;
};

// The C library's leading-integer read, held to the int range instead of overflowing.
long LeadingInteger(const char *text) {
    const long long v = LeadingNumber(text);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<long>(v);
}

} // namespace

long long LeadingNumber(const char *text) {
    const auto *at = reinterpret_cast<const unsigned char *>(text);
    // Printable ASCII is never a blank, in any locale: the library is asked of the others only.
    while ((*at <= ' ' || *at >= 0x7F) && std::isspace(*at))
        ++at;
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+')
        ++at;
    // The magnitude may reach one past the largest value when negative.
    const unsigned long long limit = static_cast<unsigned long long>(LLONG_MAX) + (negative ? 1 : 0);
    unsigned long long magnitude = 0;
    bool over = false;
    for (; *at >= '0' && *at <= '9'; ++at) {
        const unsigned digit = *at - '0';
        if (over || magnitude > (limit - digit) / 10)
            over = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    if (over)
        return negative ? LLONG_MIN : LLONG_MAX;
    if (!negative)
        return static_cast<long long>(magnitude);
    return magnitude == limit ? LLONG_MIN : -static_cast<long long>(magnitude);
}

// The pattern as WildMatch reads it: up to its first zero.
TextPattern::TextPattern(const std::string &pattern) : m_text(pattern.c_str()) {
    const char *p = m_text.c_str();
    if (pattern.empty())
        m_kind = Kind::any;
    else if (std::strpbrk(p, "*?"))
        m_kind = Kind::wild;
    else if (std::strcmp(p, "<all>") == 0)
        m_kind = Kind::any;
    else if (std::strcmp(p, "<none>") == 0)
        m_kind = Kind::none;
    else
        m_kind = Kind::same;
}

bool TextPattern::Takes(const char *text) const {
    if (!text)
        return true;
    switch (m_kind) {
    case Kind::any: return true;
    case Kind::none: return false;
    case Kind::same: return std::strcmp(m_text.c_str(), text) == 0;
    case Kind::wild: break;
    }
    return Matcher(m_text.c_str(), text).matchFrom(0, 0);
}

bool MatchText(const std::string &pattern, const std::string &text) {
    return pattern.empty() || WildMatch(pattern.c_str(), text.c_str());
}

bool MatchText(const std::string &pattern, const char *text) {
    return pattern.empty() || WildMatch(pattern.c_str(), text);
}

bool WildMatch(const char *pattern, const char *text) {
    if (!pattern || !text)
        return true;
    // Without a wild character the pattern is "<all>", "<none>" or the text itself.
    if (!std::strpbrk(pattern, "*?"))
        return std::strcmp(pattern, "<all>") == 0 || (std::strcmp(pattern, "<none>") != 0 && std::strcmp(pattern, text) == 0);
    return Matcher(pattern, text).matchFrom(0, 0);
}

bool MatchNumberRange(const std::string &range, const std::string &number) {
    return range.empty() || NumberInRange(range.c_str(), number.c_str());
}

bool NumberInRange(const char *range, const char *number) {
    return !range || !number || NumberRange::Parsed(range).Holds(number);
}

NumberRange::NumberRange(const std::string &range) {
    if (!range.empty())
        *this = Parsed(range.c_str());
}

// Every text reads as a range, an empty one as the one number 0.
NumberRange NumberRange::Parsed(const char *range) {
    NumberRange parsed;
    const std::string limited(range, strnlen(range, kRangeLength));
    const auto dash = limited.find('-');
    if (dash == std::string::npos) {
        parsed.m_kind = Kind::one;
        parsed.m_nOnly = LeadingInteger(limited.c_str());
        return parsed;
    }
    parsed.m_kind = Kind::span;
    const std::string low = limited.substr(0, dash);
    const std::string high = limited.substr(dash + 1);
    parsed.m_dLow = low.empty() ? 0.0 : std::atof(low.c_str());
    parsed.m_bOpenHigh = high.empty();
    parsed.m_nHigh = parsed.m_bOpenHigh ? 0 : LeadingInteger(high.c_str());
    return parsed;
}

bool NumberRange::Holds(const char *number) const {
    if (m_kind == Kind::any || !number)
        return true;
    const long value = LeadingInteger(number);
    if (m_kind == Kind::one)
        return value == m_nOnly;
    if (value < m_dLow)
        return false;
    return m_bOpenHigh || value <= m_nHigh;
}

} // namespace orvessa::reports
