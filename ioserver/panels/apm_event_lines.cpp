/*
 * Splits card reads and memory errors into fields by moving one position along the line, checking
 * the length before each fixed-width step. A line that fails a check yields no partial result.
 */
#include "ioserver/panels/apm_event_lines.h"

namespace orvessa {

namespace {

constexpr std::size_t kReasonLength = 2;
constexpr std::size_t kMemoryDigitAt = 13;

std::size_t skipBlanks(std::string_view line, std::size_t at) {
    while (at < line.size() && line[at] == ' ')
        ++at;
    return at;
}

} // namespace

std::optional<CardReadLine> ReadCardLine(std::string_view line, std::size_t maxText) {
    // Character 1, the mark and the character after it.
    if (line.size() < 3)
        return std::nullopt;
    CardReadLine read;
    read.exit = line[0] == 'X';
    read.mark = line[1];
    std::size_t at = skipBlanks(line, 3);
    // Without a further blank the card runs to the line's end, and the reason check below then
    // refuses the line.
    const std::size_t cardEnd = std::min(line.find(' ', at), line.size());
    if (cardEnd == at)
        return std::nullopt;
    read.card = std::string(line.substr(at, cardEnd - at));
    at = skipBlanks(line, cardEnd);
    // The subtraction cannot go below zero, because skipBlanks stops at the line's end.
    if (line.size() - at < kReasonLength)
        return std::nullopt;
    read.reason = std::string(line.substr(at, kReasonLength));
    at = skipBlanks(line, at + kReasonLength);
    std::string_view text = line.substr(at, maxText);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    read.text = std::string(text);
    return read;
}

int MemoryErrorDigit(std::string_view line) {
    if (line.find("MEMORY") == std::string_view::npos || line.size() <= kMemoryDigitAt)
        return -1;
    const char digit = line[kMemoryDigitAt];
    return digit >= '0' && digit <= '9' ? digit - '0' : -1;
}

} // namespace orvessa
