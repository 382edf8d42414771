/*
 * Sends each line to standard error and then to the trace file if one was opened, so a file that
 * cannot be opened costs only the copy; quoted keeps control characters from splitting a line.
 */
#include "tools/badgedesigner/designer/trace.h"

#include "platform/filemodes/filemodes.h"
#include "platform/ini/ini.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace badgedesigner {

Trace::Trace(const std::string &file) {
    if (file.empty())
        return;
    const int fd = orvessa::filemodes::openOrCreate(file, O_WRONLY | O_APPEND | O_CLOEXEC, orvessa::ini::siteAccess());
    if (fd >= 0)
        file_ = fdopen(fd, "a");
    if (!file_) {
        std::fprintf(stderr, "badgedesigner: cannot write the trace file %s: %s\n", file.c_str(), std::strerror(errno));
        // Only a failed fdopen gets here with a descriptor still to close; after a successful one,
        // fclose in the destructor closes it too.
        if (fd >= 0)
            close(fd);
    }
}

Trace::~Trace() {
    if (file_)
        std::fclose(file_);
}

void Trace::line(const std::string &text) {
    std::fprintf(stderr, "badgedesigner: %s\n", text.c_str());
    if (file_) {
        std::fprintf(file_, "%s\n", text.c_str());
        std::fflush(file_);
    }
}

std::string Trace::quoted(std::string_view text) {
    std::string out = "\"";
    const std::string_view shown = text.substr(0, kLongestShown);
    // Unsigned, so bytes from 0x80 up pass unchanged instead of comparing as negative and being
    // escaped.
    for (unsigned char c : shown) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            // Holds a backslash, x, two hex digits and the terminating null: a newline becomes
            // \x0A.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (shown.size() < text.size())
        return out + "...\" (" + std::to_string(text.size()) + " bytes)";
    return out + "\"";
}

} // namespace badgedesigner
