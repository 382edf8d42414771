/*
 * Splits the bytes of a module file into lines and each line into its class, keyword, argument and
 * numbers. NextLine walks the data by an offset the caller keeps, CurrentLineOf trims what it
 * finds, and ClassifyLine picks the fields apart with the smaller readers. Nothing is stored
 * between calls, and malformed text gives empty strings or zeros instead of an error.
 */
#include "ioserver/ecl/ecl_lines.h"

#include "ioserver/ecl/ecl_keywords.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace orvessa::ecl {

namespace {

constexpr std::string_view kDelimiters{"\"'()@`", 6};

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDelimiter(char c) { return kDelimiters.find(c) != std::string_view::npos; }

std::size_t skipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at;
}

std::size_t skipDelimiters(std::string_view text, std::size_t at) {
    while (at < text.size() && isDelimiter(text[at]))
        ++at;
    return at;
}

// The test for a start at or past the end comes first because substr throws when its start lies
// beyond the text.
std::string textUpTo(std::string_view text, std::size_t at, std::string_view stops) {
    if (at >= text.size())
        return {};
    const std::size_t end = text.find_first_of(stops, at);
    return std::string(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
}

// "%[^(]" after the literal opening: one or more characters that are not "(".
std::string spanAfter(std::string_view current, std::string_view opening) {
    if (current.substr(0, opening.size()) != opening)
        return {};
    const std::string_view rest = current.substr(opening.size());
    return std::string(rest.substr(0, rest.find('(')));
}

} // namespace

bool NextLine(std::string_view data, std::size_t &offset, std::string_view &line) {
    // The search position moves past a lone CR while offset stays at the line's start, so that CR
    // remains part of the line: "a\rb\r\n" yields "a\rb" and offset 5.
    std::size_t at = offset;
    while (at < data.size()) {
        const void *found = std::memchr(data.data() + at, '\r', data.size() - at);
        if (!found)
            return false;
        const auto cr = static_cast<std::size_t>(static_cast<const char *>(found) - data.data());
        if (cr + 1 < data.size() && data[cr + 1] == '\n') {
            line = data.substr(offset, cr - offset);
            offset = cr + 2;
            return true;
        }
        at = cr + 1;
    }
    return false;
}

std::string CurrentLineOf(std::string_view line) {
    const std::string_view rest = line.substr(skipBlanks(line, 0));
    // The length is tested before the cut at a zero byte, so an overlong line is empty even when a
    // zero byte stands near its start.
    if (rest.size() >= kLongestLine)
        return {};
    return std::string(rest.substr(0, rest.find('\0')));
}

LineClass ClassOf(std::string_view current) {
    // front() must not be called on an empty view.
    if (current.empty())
        return LineClass::Statement;
    switch (current.front()) {
    case ';':
    case '/':
    case '\\': return LineClass::Comment;
    case ':': return LineClass::Header;
    case '[': return LineClass::Command;
    default: return LineClass::Statement;
    }
}

std::size_t WordLength(std::string_view current) {
    std::size_t n = 0;
    // A semicolon is no delimiter: "stop;" is read as a five-character word and matches no
    // keyword, while "stop ;" gives "stop".
    while (n < current.size() && n < kWordLength && !isBlank(current[n]) && !isDelimiter(current[n]))
        ++n;
    return n;
}

// For "settimer(3,60)" the word ends at 8, the "(" is skipped and the text stops at ")", leaving
// "3,60".
std::string PlainArgument(std::string_view current, std::size_t wordEnd) {
    const std::size_t at = skipDelimiters(current, skipBlanks(current, wordEnd));
    return textUpTo(current, at, ";\")");
}

// In `output 5 "Hi"` the slot is "5 ", blank included, and the text is "Hi".
SlotArgument ReadSlotArgument(std::string_view current, std::size_t wordEnd) {
    SlotArgument out;
    std::size_t at = skipBlanks(current, wordEnd);
    out.slot = std::string(current.substr(std::min(at, current.size()), 2));
    // Advances by the characters really taken, which may be fewer than two at the end of a line.
    at = skipDelimiters(current, skipBlanks(current, at + out.slot.size()));
    out.text = textUpTo(current, at, ";\"");
    return out;
}

// For "7,12" and index 1 the first cut is at 1, so the piece starts at 2 and gives 12. After a
// final comma the piece is empty and gives 0.
int ArgumentNumber(std::string_view argument, std::size_t index) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) {
        const std::size_t cut = argument.find_first_of(",)", start);
        if (cut == std::string_view::npos)
            return 0;
        start = cut + 1;
    }
    const std::size_t end = argument.find_first_of(",)", start);
    const std::string piece(argument.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    // The library reads the digits as a long and stores the low 32 bits in the int.
    const long value = std::strtol(piece.c_str(), nullptr, 10);
    // With a 64-bit long, 4294967295 becomes -1 here; the counter conditions cast back to unsigned
    // and compare with the number as written.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

std::string CommandVerb(std::string_view current) {
    // The longer opening must be tried first, as the plain "[" would read "group" from
    // "[group(open(".
    if (std::string verb = spanAfter(current, "[group("); !verb.empty())
        return verb;
    return spanAfter(current, "[");
}

ScriptLine ClassifyLine(std::string current) {
    ScriptLine line;
    line.kind = ClassOf(current);
    switch (line.kind) {
    case LineClass::Comment: break;
    case LineClass::Command: {
        const std::string verb = CommandVerb(current);
        // Keeps an unknown verb apart from a missing one, since both leave the keyword 0.
        line.hasVerb = !verb.empty();
        line.keyword = LookUpKeyword(verb);
        break;
    }
    case LineClass::Header:
    case LineClass::Statement: {
        const std::size_t wordEnd = WordLength(current);
        line.word = current.substr(0, wordEnd);
        line.keyword = LookUpKeyword(line.word);
        if (TakesSlot(line.keyword)) {
            SlotArgument slot = ReadSlotArgument(current, wordEnd);
            line.slot = std::move(slot.slot);
            line.argument = std::move(slot.text);
        } else {
            line.argument = PlainArgument(current, wordEnd);
        }
        // Read for names too, where text without leading digits gives 0.
        line.first = ArgumentNumber(line.argument, 0);
        line.second = ArgumentNumber(line.argument, 1);
        break;
    }
    }
    // Moved last, because the readers above still look into current.
    line.text = std::move(current);
    return line;
}

} // namespace orvessa::ecl
