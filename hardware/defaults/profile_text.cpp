/*
 * Converts text with line breaks to a single INI line and back. Writing escapes first and then
 * adds quotes where the edges need them; reading leaves the quotes to the INI reader, then
 * unescapes and cuts to size.
 */
#include "hardware/defaults/profile_text.h"

#include "platform/ini/ini.h"

namespace orvessa {

namespace {

// Looks at the edges only, as blanks and quotes inside the text need no protection. The empty test
// must come first, because front and back are undefined on an empty string.
bool needsQuotes(const std::string &text) {
    if (text.empty())
        return false;
    const auto edge = [](char c) { return c == ' ' || c == '\t' || c == '"'; };
    return edge(text.front()) || edge(text.back());
}

// Cut to at most max bytes without splitting a UTF-8 character.
std::string cutTo(std::string text, std::size_t max) {
    if (text.size() <= max)
        return text;
    // text[cut] is the first byte to be dropped. While it is a continuation byte, the cut would
    // split a character and moves back. For the bytes 61 C3 A9 and a max of 2, it goes from A9 to
    // C3 and leaves 61.
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    return text;
}

} // namespace

// A carriage return with its line feed, or alone, is one line break.
std::string EscapeProfileText(const std::string &text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\n";
            // Skips the line feed of a pair, so that it does not give a second break.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return needsQuotes(out) ? '"' + out + '"' : out;
}

std::string UnescapeProfileText(const std::string &stored) {
    std::string out;
    out.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const char c = stored[i];
        // At the last character next is a null byte, so a trailing backslash matches no pair and
        // is kept.
        const char next = i + 1 < stored.size() ? stored[i + 1] : '\0';
        if (c == '\\' && next == 'n') {
            out += '\n';
            ++i;
        } else if (c == '\\' && next == '\\') {
            // Taking both backslashes at once keeps an n after them from being read as a line
            // break.
            out += '\\';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::string ReadProfileText(const std::string &section, const std::string &key, const std::string &def,
                            std::size_t bufferSize) {
    const ini::IniFile file(ini::mainIniPath());
    // A missing key returns def as it is, neither unescaped nor cut; a key with an empty value
    // gives empty text instead.
    if (!file.hasKey(section, key))
        return def;
    const std::string text = UnescapeProfileText(file.getString(section, key, def));
    // The cut follows the unescaping, so the limit counts real text bytes and cannot fall within
    // an escape pair. One byte of bufferSize is set aside: 256 allows 255.
    return bufferSize > 0 ? cutTo(text, bufferSize - 1) : text;
}

bool WriteProfileText(const std::string &section, const std::string &key, const std::string &text) {
    return ini::writeProfileString(section, key, EscapeProfileText(text));
}

} // namespace orvessa
