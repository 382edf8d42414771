/*
 * Turns arbitrary bytes into printable text without blanks or line breaks, and back. Unescaping an
 * escaped text gives the original bytes again.
 */
#include "tools/eventmgr/manager/control_text.h"

#include <cstdio>
#include <cstdlib>

namespace eventmgr {

std::string EscapeControl(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        switch (c) {
        case '\0': text += "\\0"; break;
        case '\r': text += "\\r"; break;
        case '\n': text += "\\n"; break;
        case '\t': text += "\\t"; break;
        case ' ': text += "\\s"; break;
        case '\\': text += "\\\\"; break;
        default:
            // The cast matters where char is signed: byte 0x80 would otherwise be negative and
            // print as more than two digits, while UnescapeControl reads exactly two.
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
                text += hex;
            } else {
                text += c;
            }
        }
    }
    return text;
}

std::string UnescapeControl(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and stays as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes += text[i];
            continue;
        }
        const char e = text[++i];
        switch (e) {
        case '0': bytes += '\0'; break;
        case 'r': bytes += '\r'; break;
        case 'n': bytes += '\n'; break;
        case 't': bytes += '\t'; break;
        case 's': bytes += ' '; break;
        case 'x':
            // \x41 gives A. With fewer than two characters left, nothing is added for the \x and
            // the rest is read as plain text.
            if (i + 2 < text.size()) {
                const std::string hex(text.substr(i + 1, 2));
                bytes += static_cast<char>(std::strtol(hex.c_str(), nullptr, 16));
                i += 2;
            }
            break;
        default: bytes += e;
        }
    }
    return bytes;
}

} // namespace eventmgr
