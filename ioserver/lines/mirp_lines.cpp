/*
 * Builds outgoing packets and picks fields out of incoming text: reply markers, header numbers,
 * report checksums, time stamps and reader addresses. The functions keep no state between calls
 * and need no order. Numbers are read much as scanf reads them: leading blanks are skipped and
 * reading stops at the first character that does not fit.
 */
#include "ioserver/lines/mirp_lines.h"

#include <array>
#include <cstdio>

namespace orvessa::mirp {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// The blanks a scanf directive skips.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::size_t skipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && isSpace(text[at]))
        ++at;
    return at;
}

// An unsigned number of at most maxDigits digits at `at` (blanks before it skipped).
std::optional<unsigned> readDigits(std::string_view text, std::size_t &at, std::size_t maxDigits) {
    std::size_t pos = skipSpace(text, at);
    unsigned value = 0;
    std::size_t digits = 0;
    while (pos < text.size() && digits < maxDigits && isDigit(text[pos])) {
        value = value * 10 + static_cast<unsigned>(text[pos] - '0');
        ++pos;
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    // Moved only after a digit was read, so a failed read leaves the caller's position where it
    // was, before the blanks.
    at = pos;
    return value;
}

// A decimal number with an optional sign; more digits than a sum can reach read as no match.
std::optional<long long> readDecimal(std::string_view text, std::size_t at) {
    at = skipSpace(text, at);
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    long long value = 0;
    std::size_t digits = 0;
    for (; at < text.size() && isDigit(text[at]); ++at, ++digits) {
        // Eighteen digits stay below 10^18, which a long long holds; a nineteenth, even after
        // leading zeros, gives no match before anything can overflow.
        if (digits == 18)
            return std::nullopt;
        value = value * 10 + (text[at] - '0');
    }
    if (digits == 0)
        return std::nullopt;
    return negative ? -value : value;
}

// Does the layout match at the start of the line: d digit, '/' itself, L letter, '?' any.
bool matchesLayout(std::string_view line, std::string_view layout) {
    if (line.size() < layout.size())
        return false;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const char c = line[i];
        switch (layout[i]) {
        case 'd':
            if (!isDigit(c))
                return false;
            break;
        case 'L':
            if (!isAlpha(c))
                return false;
            break;
        case '?': break;
        default:
            if (c != layout[i])
                return false;
        }
    }
    return true;
}

struct Marker {
    std::string_view text;
    int code;
};

constexpr std::array<Marker, 10> kMarkers{{
    {"+", 2},
    {" ?", 3},
    {" ~", 7},
    {" D", 6},
    {" N", 8},
    {" F", 9},
    {" L", 10},
    {" !", 11},
    {" %", 12},
    {" X", 13},
}};

} // namespace

std::string FramePacket(std::uint32_t number, std::string_view text) {
    char digits[16];
    // At least two hex digits, more when needed: 5 gives "05" and 300 gives "12C". A 32-bit number
    // takes eight at most, which the buffer holds.
    std::snprintf(digits, sizeof digits, "%02X", number);
    std::string frame;
    frame.reserve(text.size() + 20);
    frame += STX;
    frame += SOH;
    frame += digits;
    frame += TAB;
    frame += ETX;
    frame += LF;
    frame += SOH;
    frame += text;
    frame += CR;
    frame += LF;
    return frame;
}

// Each marker is searched for in what the earlier cuts left, so whatever the table order, the
// leftmost marker at or after `from` makes the final cut and gives the code. With `from` 0, "OK !
// +" is cut at "+" (code 2) to "OK ! ", then at " !" (code 11) to "OK". Only a message without a
// marker is cut at its first CR instead.
ReplyResult CutReplyMarker(std::string_view message, std::size_t from) {
    ReplyResult result;
    result.text = message;
    bool found = false;
    for (const Marker &marker : kMarkers) {
        if (from > result.text.size())
            break;
        const std::size_t at = result.text.find(marker.text, from);
        if (at == std::string_view::npos)
            continue;
        result.text = result.text.substr(0, at);
        result.code = marker.code;
        found = true;
    }
    if (!found) {
        const std::size_t cr = message.find(CR, from < message.size() ? from : message.size());
        if (cr != std::string_view::npos)
            result.text = message.substr(0, cr);
    }
    return result;
}

std::optional<std::uint32_t> ReplyHeaderNumber(std::string_view body) {
    if (body.empty() || body[0] != SOH)
        return std::nullopt;
    std::size_t at = skipSpace(body, 1);
    // scanf's "%x" takes a "0x" in front of the digits.
    if (at + 2 < body.size() && body[at] == '0' && (body[at + 1] == 'x' || body[at + 1] == 'X') &&
        hexValue(body[at + 2]) >= 0)
        at += 2;
    std::uint64_t value = 0;
    std::size_t digits = 0;
    // Past 32 bits the value stops growing while the digits are still consumed, so the 64-bit
    // arithmetic cannot wrap; "1FFFFFFFF" comes back as UINT32_MAX.
    for (; at < body.size() && hexValue(body[at]) >= 0; ++at, ++digits)
        value = value >= (1ull << 32) ? value : value * 16 + static_cast<unsigned>(hexValue(body[at]));
    if (digits == 0)
        return std::nullopt;
    return value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value);
}

// A line without "<" carries no checksum and passes. Otherwise the sum runs from the start of the
// line through the sixth character after "<", and the decimal number that follows must equal it:
// "<ABCDEF465" passes, with 60 for "<" and 405 for the letters.
bool ReportChecksumOk(std::string_view line) {
    constexpr std::size_t kFieldLength = 6;
    const std::size_t mark = line.find('<');
    if (mark == std::string_view::npos)
        return true;
    const std::size_t summedEnd = mark + kFieldLength + 1; // one past the sixth character after "<"
    if (summedEnd > line.size())
        return false;
    long long sum = 0;
    // Bytes count as signed, so 0xFF adds -1 and not 255.
    for (std::size_t i = 0; i < summedEnd; ++i)
        sum += static_cast<signed char>(line[i]);
    const std::optional<long long> stated = readDecimal(line, summedEnd);
    return stated && *stated == sum;
}

// Checks the shape at the start of the line, not the values: "03/14 MO 09:25" matches, and so does
// "99/99 XX 99:99".
bool HasTimeStampLayout(std::string_view line) {
    return matchesLayout(line, "dd/dd?LL?dd:dd") || matchesLayout(line, "dd/dd/dd?LL?dd:dd");
}

ReaderAddress ParseReaderAddress(std::string_view text) {
    ReaderAddress result;
    const std::size_t reader = text.find("RDR");
    if (reader == std::string_view::npos)
        return result;
    std::size_t at = reader + 3;
    bool secondNonZero = false;
    if (const std::optional<unsigned> first = readDigits(text, at, 2)) {
        result.address = static_cast<int>(*first);
        if (at < text.size() && text[at] == '&') {
            ++at;
            const std::optional<unsigned> second = readDigits(text, at, 2);
            secondNonZero = second && *second != 0;
        }
    }
    // The text begins at a fixed distance from "RDR", not where the digits ended: "RDR 12 DENIED"
    // gives address 12 and the text "DENIED" at offset 7. A nonzero second number after "&" moves
    // the start to offset 12, while "&0" leaves it at 7. On a shorter line the start is the line's
    // end.
    const std::size_t skip = secondNonZero ? 12 : 7;
    result.textStart = reader + skip < text.size() ? reader + skip : text.size();
    return result;
}

} // namespace orvessa::mirp
