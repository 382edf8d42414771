#pragma once
// How traffic reads in a traffic window, the same for the I/O server's ports and the
// monitoring client's links: a tab becomes four blanks; a line feed breaks the line; a
// carriage return breaks it when asked; the framing bytes SOH, STX, ETX, BEL, ESC (and LF,
// CR) are spelled out as <SOH> and the like only with showHidden; other control bytes and
// bytes above 127 never appear.
#include <string>
#include <string_view>

namespace orvessa {

std::string RenderTraffic(std::string_view bytes, bool breakAtReturn, bool showHidden);

} // namespace orvessa
