/*
 * Turns raw traffic bytes into display text, one byte at a time. No byte depends on the one before
 * it, so a stream cut into blocks at any point renders the same when the results are joined.
 */
#include "common/traffic_render.h"

namespace orvessa {

namespace {

const char *hiddenName(unsigned char byte) {
    switch (byte) {
    case 0x01: return "<SOH>";
    case 0x02: return "<STX>";
    case 0x03: return "<ETX>";
    case 0x07: return "<BEL>";
    case 0x1B: return "<ESC>";
    default: return nullptr;
    }
}

} // namespace

std::string RenderTraffic(std::string_view bytes, bool breakAtReturn, bool showHidden) {
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0x09) {
            text += "    ";
        } else if (byte == 0x0A) {
            if (showHidden)
                text += "<LF>";
            text += '\n';
        } else if (byte == 0x0D) {
            if (showHidden)
                text += "<RET>";
            // With breakAtReturn a CR LF pair gives two line breaks, because the LF branch adds
            // its own.
            if (breakAtReturn)
                text += '\n';
        } else if (const char *name = hiddenName(byte)) {
            if (showHidden)
                text += name;
        } else if (byte >= 0x20 && byte <= 0x7F) {
            text += c;
        }
    }
    return text;
}

} // namespace orvessa
