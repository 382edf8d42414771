#pragma once
// A report line: the texts one report view makes of one row; their meaning belongs to the view.
#include <string>
#include <vector>

namespace orvessa::reports {

using CStringArray = std::vector<std::string>;

} // namespace orvessa::reports
