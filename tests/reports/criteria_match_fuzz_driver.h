#pragma once
// Drives the report criteria matcher with the bytes of one input: a pattern, a text, a range
// and a number, each ended by a zero byte. Whatever comes: a pattern read once answers as the
// pattern read each time, and so does a range; the pattern rules give what the plain recursive
// reading of them gives (on short texts, where that is quick); the leading number is the C
// library's. Used by a seeded random test and by the libFuzzer target.
#include "reports/criteria_match.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace orvessa::fuzz {

class CriteriaMatchFuzzDriver {
public:
    using Failure = std::function<void(const std::string &what)>;
    explicit CriteriaMatchFuzzDriver(Failure fail) : fail_(std::move(fail)) {}

    void Run(const std::uint8_t *data, std::size_t size) {
        const std::string input(reinterpret_cast<const char *>(data), size);
        std::vector<std::string> parts;
        for (std::size_t at = 0; parts.size() < 4;) {
            const std::size_t zero = std::min(input.find('\0', at), input.size());
            parts.push_back(at < input.size() ? input.substr(at, zero - at) : std::string());
            at = zero + 1;
        }
        const std::string &pattern = parts[0], &text = parts[1], &range = parts[2], &number = parts[3];
        const bool matched = reports::MatchText(pattern, text);
        if (reports::TextPattern(pattern).Takes(text.c_str()) != matched)
            fail_("a pattern read once answers otherwise: \"" + pattern + "\" on \"" + text + "\"");
        if (pattern.size() <= 12 && text.size() <= 16 && !pattern.empty() &&
            plainMatch(pattern.c_str(), text.c_str()) != matched)
            fail_("the pattern rules answer otherwise: \"" + pattern + "\" on \"" + text + "\"");
        matches_ += matched;
        for (const std::string &n : {number, text}) {
            const bool inRange = reports::MatchNumberRange(range, n);
            if (reports::NumberRange(range).Holds(n.c_str()) != inRange)
                fail_("a range read once answers otherwise: \"" + range + "\" on \"" + n + "\"");
            if (reports::LeadingNumber(n.c_str()) != std::strtoll(n.c_str(), nullptr, 10))
                fail_("the leading number of \"" + n + "\" is not the C library's");
        }
    }

    std::size_t matches() const { return matches_; }

private:
    // The rules as written: "?" one character, "*" any run tried from the shortest, the text
    // used up when none matches.
    static bool plainMatch(const char *p, const char *t) {
        if (std::strcmp(p, "<all>") == 0)
            return true;
        if (std::strcmp(p, "<none>") == 0)
            return false;
        while (*p && *t) {
            if (*p == '?') {
                ++p, ++t;
            } else if (*p == '*') {
                ++p;
                for (; *t; ++t)
                    if (plainMatch(p, t))
                        return true;
            } else if (*p != *t) {
                return false;
            } else {
                ++p, ++t;
            }
        }
        return !*p && !*t;
    }

    Failure fail_;
    std::size_t matches_ = 0;
};

} // namespace orvessa::fuzz
