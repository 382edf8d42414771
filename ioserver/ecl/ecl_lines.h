#pragma once
// The line grammar of the Event Control Language, as pure functions over the text of a line.
//
// A module file is a run of lines, each ended by CR LF; bytes after the last CR LF are no
// line. A line's leading blanks (space, tab) are dropped; a line of 255 or more characters is
// taken as empty. Its first character gives its class: ";", "/" and "\" a comment, ":" a
// section header, "[" a command line (the short command form), anything else a statement.
//
// A word runs from the start of the line up to the first blank or delimiter (double quote,
// single quote, both parentheses, "@", back quote), at most 30 characters; a longer word's
// rest starts the argument. The text of a line ends at its first zero byte, as the language
// always read it.
#include <cstddef>
#include <string>
#include <string_view>

namespace orvessa::ecl {

inline constexpr std::size_t kWordLength = 30;
// A line (without its leading blanks) this long or longer counts as empty.
inline constexpr std::size_t kLongestLine = 255;

enum class LineClass { Comment, Header, Command, Statement };

// The next line from offset: the bytes before the next CR LF pair. False when the data hold no
// further CR LF; otherwise offset moves past it.
bool NextLine(std::string_view data, std::size_t &offset, std::string_view &line);

// What a pass sees of a line: its leading blanks dropped, empty when the rest is 255 or more
// characters, cut at a zero byte.
std::string CurrentLineOf(std::string_view line);

LineClass ClassOf(std::string_view current);

// The length of the line's word (0 for an empty line).
std::size_t WordLength(std::string_view current);

// The argument of every keyword but "output" and "outputargs": after the word, blanks, then
// delimiters are skipped, and the text runs to the end of the line or to the first ";", double
// quote or ")". Trailing blanks stay.
std::string PlainArgument(std::string_view current, std::size_t wordEnd);

// The argument of "output" and "outputargs": after the word and its blanks, the next two
// characters are the slot; after more blanks and any delimiters the text runs to the end of
// the line or to the first ";" or double quote (a ")" belongs to the text).
struct SlotArgument {
    std::string slot;
    std::string text;
};
SlotArgument ReadSlotArgument(std::string_view current, std::size_t wordEnd);

// Piece `index` (from 0) of the argument split at "," and ")", read as a decimal integer as
// the C library's "%d" reads it (blanks and a sign before the digits); 0 when the piece is not
// a number or missing.
int ArgumentNumber(std::string_view argument, std::size_t index);

// The verb of a command line, read as "[group(%[^(]" and then "[%[^(]" read it; empty when
// neither yields one.
std::string CommandVerb(std::string_view current);

// A line as a pass runs it, read once when the file is loaded: the file never changes while
// the module runs, so each pass sees what reading the line again would give.
struct ScriptLine {
    LineClass kind = LineClass::Statement;
    std::string text;     // the current line
    std::string word;     // of a header or statement
    int keyword = 0;      // the word's value; for a command line the verb's
    bool hasVerb = false; // a command line yielded a verb
    std::string argument; // the plain argument, or the text of the slot form
    std::string slot;     // the slot form's two characters
    int first = 0;        // the argument's first and second numbers
    int second = 0;
};

ScriptLine ClassifyLine(std::string current);

} // namespace orvessa::ecl
