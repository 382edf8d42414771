/*
 * Formats a line into a stack buffer and, only when the text does not fit there, a second time
 * into a string of the measured length; a formatting error gives an empty line.
 */
#include "ioserver/panels/panel_line.h"

#include <cstdarg>
#include <cstdio>

namespace orvessa {

std::string PanelLine(const char *format, ...) {
    char shortLine[128];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(shortLine, sizeof shortLine, format, args);
    va_end(args);
    if (length < 0)
        return {};
    if (static_cast<std::size_t>(length) < sizeof shortLine)
        return std::string(shortLine, static_cast<std::size_t>(length));
    std::string line(static_cast<std::size_t>(length) + 1, '\0');
    // The first pass used up args, so it must be started again.
    va_start(args, format);
    std::vsnprintf(line.data(), line.size(), format, args);
    va_end(args);
    line.resize(static_cast<std::size_t>(length));
    return line;
}

} // namespace orvessa
