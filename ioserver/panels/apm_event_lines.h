#pragma once
// The fixed layouts inside the event lines of models 4410 and 4420, read without ever going
// past the line's end: a line cut short is reported as not read.
#include <optional>
#include <string>
#include <string_view>

namespace orvessa {

// A card read: " " or "X" (exit reader), the mark ("*" when access was refused), one
// character, then, each after blanks, the card digits, a two-character reason and the text.
struct CardReadLine {
    bool exit = false;
    char mark = ' ';
    std::string card;
    std::string reason;
    std::string text; // at most the model's text length
};

// nullopt when the line ends before its reason.
std::optional<CardReadLine> ReadCardLine(std::string_view line, std::size_t maxText);

// The digit of a memory-error line ("MEMORY ERROR 5": the 14th character), or -1 when the
// line holds no "MEMORY", is shorter, or has no digit there.
int MemoryErrorDigit(std::string_view line);

} // namespace orvessa
