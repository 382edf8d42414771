#pragma once
// The texts of the test mode's control pipe, one line each: bytes written with the escapes
// \0 \r \n \t \s (blank) \\ and \xHH, so any command, framing byte or junk fits on a line.
#include <string>
#include <string_view>

namespace eventmgr {

std::string EscapeControl(std::string_view bytes);
std::string UnescapeControl(std::string_view text);

} // namespace eventmgr
