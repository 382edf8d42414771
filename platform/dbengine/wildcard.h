#pragma once
// The wildcard patterns of query conditions and of the card searches: "*" stands for any run
// of characters (none too), "?" for any one character, every other character for itself,
// case included. Texts are UTF-8; "?" takes a whole character.
#include <string_view>

namespace orvessa::dbengine {

bool wildcardMatch(std::string_view pattern, std::string_view text);

} // namespace orvessa::dbengine
