#pragma once
// A report line: the texts one report view makes of one row; their meaning belongs to the view.
#include <string>
#include <vector>

namespace orvessa::reports {

using CStringArray = std::vector<std::string>;

// The line's text i, empty past the line's end.
inline const std::string &At(const CStringArray &line, std::size_t i) {
    static const std::string empty;
    return i < line.size() ? line[i] : empty;
}

} // namespace orvessa::reports
