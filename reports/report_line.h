#pragma once
// A report line: the texts one report view makes of one row; their meaning belongs to the view.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace orvessa::reports {

using CStringArray = std::vector<std::string>;

// The line's text i, empty past the line's end.
inline const std::string &At(const CStringArray &line, std::size_t i) {
    static const std::string empty;
    return i < line.size() ? line[i] : empty;
}

// A line with room for `room` texts that begins with texts: each text made once, in place (a
// list initializer of strings would copy each once more).
inline CStringArray LineWith(std::size_t room, std::initializer_list<std::string_view> texts) {
    CStringArray line;
    line.reserve(room);
    for (const std::string_view text : texts)
        line.emplace_back(text);
    return line;
}

} // namespace orvessa::reports
