#pragma once
// Command strings read against a command table into flags and a parameter block.
#include "platform/mci/command_table.h"

#include <deque>
#include <span>
#include <string>
#include <vector>

namespace orvessa::mci {

struct Word {
    std::string text;
    bool quoted = false; // a quoted word is only ever a value, never a keyword
};

// Splits a command string at blanks; a word in double quotes may hold blanks, and "" in it
// stands for a quote. Answers 0 or kErrorUnclosedQuote.
int splitWords(std::string_view text, std::vector<Word> &words);

struct ParsedCommand {
    std::uint32_t flags = 0;
    std::vector<Field> fields;        // the block: the callback, then the command's fields
    std::deque<std::u16string> texts; // what text fields point at
    std::u16string returnText;        // the room of a returned text
};

// Reads the items of a command from words (after the verb and device). A returned text gets
// answerSize characters of room. Answers 0 or the layer's parse error.
int parseItems(const Command &command, std::span<const Word> words, std::size_t answerSize, ParsedCommand &out);

// A number as blocks carry it: 32 bits, decimal, with an optional sign.
std::optional<Field> readNumber(const std::string &text);

} // namespace orvessa::mci
