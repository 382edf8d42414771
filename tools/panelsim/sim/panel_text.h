/*
 * Checks and splits short text fields without ever reporting an error: the checks answer yes or
 * no, and conversion relies on the caller having checked first, as isTime and isMonthDay do with
 * allDigits.
 */
#pragma once
// The small readers of download-line fields the simulated panels share.
#include <cstdlib>
#include <string>
#include <vector>

namespace panelsim::text {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

inline bool allDigits(const std::string &text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (!isDigit(c))
            return false;
    return true;
}

// atoi gives 0 for text that does not start with a number, so a bad field looks like a real zero
// unless allDigits was asked before.
inline int number(const std::string &text) { return std::atoi(text.c_str()); }

// "hh:mm" with hours 0-23 and minutes 0-59.
inline bool isTime(const std::string &text) {
    // The length test must come first, since substr(3) throws on text shorter than three
    // characters.
    return text.size() == 5 && text[2] == ':' && allDigits(text.substr(0, 2)) && allDigits(text.substr(3)) &&
           number(text.substr(0, 2)) < 24 && number(text.substr(3)) < 60;
}

// "mm/dd", or "00/00" for none.
inline bool isMonthDay(const std::string &text) {
    return text.size() == 5 && text[2] == '/' && allDigits(text.substr(0, 2)) && allDigits(text.substr(3)) &&
           number(text.substr(0, 2)) <= 12 && number(text.substr(3)) <= 31;
}

// Empty fields are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty part.
inline std::vector<std::string> split(const std::string &text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1)
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

} // namespace panelsim::text
