/*
 * Prepares a port's traffic for its window and reads and writes the window's INI settings.
 * PasswordMask works through the stream byte by byte and keeps its state between chunks, so one
 * mask must see one stream in order. TrafficCutLength only works out how much old text to drop;
 * the caller does the cutting.
 */
#include "ioserver/lines/traffic_text.h"

#include "platform/ini/ini.h"

#include <cstdio>
#include <cstdlib>

namespace orvessa {

namespace {

constexpr std::size_t kCutSmall = 2048;
constexpr std::size_t kCutMargin = 512;
constexpr int kPositionRange = 2000;

// Leading digits are enough, so "120px" gives 120. Without any, value is left alone, which is how
// a position keeps its default.
bool readNumber(const std::string &text, int &value) {
    const char *begin = text.c_str();
    char *end = nullptr;
    const long number = std::strtol(begin, &end, 10);
    if (end == begin)
        return false;
    value = static_cast<int>(number);
    return true;
}

void readPositionKey(const std::string &key, int &value) {
    const std::string text = ini::profileString("IOServer", key, "");
    readNumber(text, value);
}

bool inRange(int value) { return value >= 0 && value <= kPositionRange; }

// The texts after which a password follows; "#" is any digit.
constexpr std::string_view kPasswordLeads[] = {"B 00-B:", "G ##-L:", "G ##-S:"};
// Every lead above is exactly this long. leadMatches indexes a lead by the length of the text, so
// a new lead must have this length too.
constexpr std::size_t kLeadLength = 7;

// Text shorter than the lead matches when it agrees so far; the text must not be longer than the
// lead.
bool leadMatches(std::string_view lead, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (lead[i] == '#' ? !(text[i] >= '0' && text[i] <= '9') : text[i] != lead[i])
            return false;
    return true;
}

// The text is the start of a lead (or a whole one).
bool startsALead(std::string_view text) {
    if (text.size() > kLeadLength)
        return false;
    for (std::string_view lead : kPasswordLeads)
        if (leadMatches(lead, text))
            return true;
    return false;
}

// A byte that ends the password's line: its CR or LF, or the framing of the next message.
bool endsPassword(char byte) {
    return byte == '\r' || byte == '\n' || byte == '\x01' || byte == '\x02' || byte == '\x03' || byte == '\x1B';
}

} // namespace

std::string PrintableBytes(std::string_view bytes) {
    std::string shown;
    for (char c : bytes) {
        // Made unsigned so that a byte such as E9h prints as <E9> and not as a sign-extended
        // number.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", byte);
            shown += hex;
        }
    }
    return shown;
}

// The result can be shorter than the input or lag behind it, as the end of a chunk may be held for
// the next call.
std::string PasswordMask::Apply(std::string_view bytes) {
    std::string shown;
    shown.reserve(bytes.size());
    for (char byte : bytes)
        take(byte, shown);
    return shown;
}

void PasswordMask::take(char byte, std::string &shown) {
    if (masking_) {
        if (!endsPassword(byte))
            return;
        // The ending byte is shown, so the line break after a password survives.
        masking_ = false;
        shown += byte;
        return;
    }
    held_ += byte;
    // Gives up one byte at a time, since a lead may begin inside what is held: for "GB" the G is
    // shown and the B stays held as a possible "B 00-B:".
    while (!held_.empty() && !startsALead(held_)) {
        shown += held_[0];
        held_.erase(0, 1);
    }
    // The mask is four stars whatever the password's length, so that does not show either.
    if (held_.size() == kLeadLength) {
        shown += held_ + "****";
        held_.clear();
        masking_ = true;
    }
}

std::size_t TrafficCutLength(std::size_t held, std::size_t limit, std::size_t newLength) {
    if (held <= limit)
        return 0;
    // With a limit of 15360 and 15400 held, a new text of 100 cuts 2048 and one of 3000 cuts 3000
    // + 512 = 3512.
    const std::size_t cut = newLength <= kCutSmall ? kCutSmall : newLength + kCutMargin;
    return cut < held ? cut : held;
}

TrafficSettings TrafficSettings::Read() {
    TrafficSettings settings;
    settings.showHidden = ini::profileInt("IOServer", "Show Hidden", 0) != 0;
    const int kilobytes = ini::profileInt("IOServer", "Port Traffic Size", 15);
    // The default of 15 gives 15360 characters. Zero or less gives a limit of 0, and old text is
    // then cut as soon as any is held.
    settings.textLimit = kilobytes > 0 ? static_cast<std::size_t>(kilobytes) * 1024 : 0;
    return settings;
}

TrafficPosition TrafficPosition::Read(const std::string &portName) {
    TrafficPosition position;
    readPositionKey(portName + "x", position.x);
    readPositionKey(portName + "y", position.y);
    readPositionKey(portName + "h", position.h);
    readPositionKey(portName + "w", position.w);
    return position;
}

// Each value is judged alone: x = -5 with y = 40 writes 10 and 40.
void TrafficPosition::Write(const std::string &portName) const {
    ini::writeProfileString("IOServer", portName + "x", std::to_string(inRange(x) ? x : 10));
    ini::writeProfileString("IOServer", portName + "y", std::to_string(inRange(y) ? y : 100));
    ini::writeProfileString("IOServer", portName + "h", inRange(h) ? std::to_string(h) : "200");
    ini::writeProfileString("IOServer", portName + "w", inRange(w) ? std::to_string(w) : "250");
}

bool TrafficSaveFlag(const std::string &portName) {
    return ini::profileInt("IOServer", portName + "SaveFile", 0) != 0;
}

} // namespace orvessa
