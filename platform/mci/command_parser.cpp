/*
 * Turns a command string into flags and a parameter block in two steps: splitWords cuts the text
 * into words, then parseItems sizes the block and lets an ItemReader walk the words against the
 * command's items. The reader writes straight into the caller's ParsedCommand and stops at the
 * first error, so after a failure the result is partly filled. Text fields hold addresses of
 * strings inside that same ParsedCommand, so it has to stay alive and in place for as long as the
 * block is used.
 */
#include "platform/mci/command_parser.h"

#include <QString>
#include <cerrno>
#include <cstdlib>

namespace orvessa::mci {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// How many words from at a keyword of one or more words matches (0: none).
std::size_t matchKeyword(const std::string &keyword, std::span<const Word> words, std::size_t at) {
    if (keyword.empty())
        return 0;
    std::size_t n = 0, start = 0;
    for (;;) {
        const auto end = keyword.find(' ', start);
        const std::string part = keyword.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The keyword is lower case already, so just the word is lowered. "show maximized" matches
        // the words Show MAXIMIZED and answers 2; Show alone, or a quoted "show", answers 0.
        if (at + n >= words.size() || words[at + n].quoted || lowerCase(words[at + n].text) != part)
            return 0;
        ++n;
        if (end == std::string::npos)
            return n;
        start = end + 1;
    }
}

// The constant word matching the most words at at, if any.
const ConstantWord *matchConstant(const CommandItem &item, std::span<const Word> words, std::size_t at,
                                  std::size_t &length) {
    const ConstantWord *best = nullptr;
    length = 0;
    // The comparison is strict, so the longest match wins and, between equal lengths, the one that
    // stands first in the table.
    for (const ConstantWord &w : item.words)
        if (const std::size_t n = matchKeyword(w.keyword, words, at); n > length) {
            best = &w;
            length = n;
        }
    return best;
}

// Reads the items of one command from left to right. Words are consumed by moving at_ forward;
// given_ has one mark per item, in the order of command.items, and is what catches repeats.
class ItemReader {
public:
    ItemReader(const Command &command, std::span<const Word> words, ParsedCommand &out)
        : command_(command), words_(words), out_(out), given_(command.items.size(), false) {}

    int run() {
        while (at_ < words_.size()) {
            if (const int error = readOne())
                return error;
        }
        return 0;
    }

private:
    // Keywords are tried before unnamed items, and the longest match wins, so an item "a b" is
    // preferred to an item "a" when both words are there. at_ passes the keyword before the value
    // is read.
    int readOne() {
        std::size_t best = 0, length = 0;
        for (std::size_t i = 0; i < command_.items.size(); ++i)
            if (const std::size_t n = matchKeyword(command_.items[i].keyword, words_, at_); n > length) {
                best = i;
                length = n;
            }
        if (length > 0) {
            at_ += length;
            return take(best, [&] { return readValue(command_.items[best]); });
        }
        return readUnnamed();
    }

    // Items without a keyword: a constant named by one of its words, or a text (a file name).
    int readUnnamed() {
        // Constants come before texts because an unnamed text takes whatever word is next; in the
        // other order a constant's word would be stored as a text.
        for (std::size_t i = 0; i < command_.items.size(); ++i) {
            const CommandItem &item = command_.items[i];
            std::size_t length = 0;
            if (item.keyword.empty() && item.type == ItemType::Constant)
                if (const ConstantWord *w = matchConstant(item, words_, at_, length)) {
                    at_ += length;
                    return take(i, [&] {
                        out_.fields[static_cast<std::size_t>(item.field)] = static_cast<Field>(w->value);
                        return 0;
                    });
                }
        }
        for (std::size_t i = 0; i < command_.items.size(); ++i) {
            const CommandItem &item = command_.items[i];
            // Items already given are passed over, so a second plain word goes to the next unnamed
            // text item. When none is left the word is an unknown keyword.
            if (item.keyword.empty() && item.type == ItemType::String && !given_[i])
                return take(i, [&] { return readValue(item); });
        }
        return kErrorUnknownKeyword;
    }

    // Marks the item and sets its flag before the value is read, so a value that fails leaves the
    // flag set; the error then ends the whole parse.
    template <typename Read> int take(std::size_t index, Read read) {
        if (given_[index])
            return kErrorRepeatedKeyword;
        given_[index] = true;
        out_.flags |= command_.items[index].flag;
        return read();
    }

    int readValue(const CommandItem &item) {
        // Null for items that fill no field. The types that use the pointer below are those for
        // which fieldsOf is above 0, so the table builder has given them a field.
        Field *field = item.field >= 0 ? &out_.fields[static_cast<std::size_t>(item.field)] : nullptr;
        switch (item.type) {
        case ItemType::Integer: return readNumberInto(*field);
        case ItemType::String: return readText(*field);
        case ItemType::Rectangle: return readRectangle(field);
        case ItemType::Constant: return readConstant(item, *field);
        default: return 0;
        }
    }

    int readNumberInto(Field &field) {
        if (at_ >= words_.size())
            return kErrorMissingValue;
        // The quoted mark is not looked at here: a number in quotes reads like a bare one.
        const auto value = readNumber(words_[at_].text);
        if (!value)
            return kErrorNotANumber;
        field = *value;
        ++at_;
        return 0;
    }

    int readText(Field &field) {
        if (at_ >= words_.size())
            return kErrorMissingValue;
        // A deque keeps its elements in place when it grows, so the addresses stored for earlier
        // texts stay good. A vector would move them, and short strings keep their characters
        // inside the object.
        out_.texts.push_back(QString::fromStdString(words_[at_++].text).toStdU16String());
        field = reinterpret_cast<Field>(out_.texts.back().c_str());
        return 0;
    }

    int readRectangle(Field *fields) {
        for (int i = 0; i < 4; ++i) {
            // Running out of words and meeting a word that is no number give the same error.
            // Numbers read before it stay in the block.
            const auto value = at_ < words_.size() ? readNumber(words_[at_].text) : std::nullopt;
            if (!value)
                return kErrorShortRectangle;
            fields[i] = *value;
            ++at_;
        }
        return 0;
    }

    // Takes one of the item's words or, failing that, a plain number. An unknown word therefore
    // ends as kErrorNotANumber.
    int readConstant(const CommandItem &item, Field &field) {
        if (at_ >= words_.size())
            return kErrorMissingValue;
        std::size_t length = 0;
        if (const ConstantWord *w = matchConstant(item, words_, at_, length)) {
            field = static_cast<Field>(w->value);
            at_ += length;
            return 0;
        }
        return readNumberInto(field);
    }

    const Command &command_;
    std::span<const Word> words_;
    ParsedCommand &out_;
    std::vector<bool> given_;
    std::size_t at_ = 0;
};

} // namespace

// A quote opens a quoted word just at the start of a word: ab"c is one plain word with the quote
// in it. A closing quote ends its word without a blank, so "a"b gives a and b. An empty pair of
// quotes gives an empty quoted word.
int splitWords(std::string_view text, std::vector<Word> &words) {
    words.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        if (isBlank(text[i])) {
            ++i;
            continue;
        }
        Word word;
        if (text[i] != '"') {
            while (i < text.size() && !isBlank(text[i]))
                word.text.push_back(text[i++]);
            words.push_back(std::move(word));
            continue;
        }
        word.quoted = true;
        ++i;
        for (;;) {
            if (i >= text.size())
                return kErrorUnclosedQuote;
            if (text[i] == '"') {
                // A doubled quote is looked for before the closing one: "a""b" gives the single
                // word a"b.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    word.text.push_back('"');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            word.text.push_back(text[i++]);
        }
        words.push_back(std::move(word));
    }
    return 0;
}

std::optional<Field> readNumber(const std::string &text) {
    if (text.empty())
        return std::nullopt;
    const std::size_t digits = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (digits == text.size())
        return std::nullopt;
    // strtoll would skip leading blanks and stop quietly at the first other character, so the text
    // must be all digits before it is called.
    for (std::size_t i = digits; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // The range joins signed and unsigned 32-bit numbers: 2147483648 passes and becomes
    // -2147483648 below, while 4294967296 is refused.
    if (errno != 0 || value < -2147483648LL || value > 4294967295LL)
        return std::nullopt;
    // 32 bits as the block keeps them: 4294967295 and -1 are the same field.
    return static_cast<Field>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
}

int parseItems(const Command &command, std::span<const Word> words, std::size_t answerSize, ParsedCommand &out) {
    out.flags = 0;
    // Sized once, before any address or reference into it is taken; the reader fills fields but
    // does not resize the block.
    out.fields.assign(static_cast<std::size_t>(command.fieldCount), 0);
    if (command.returns == ItemType::String) {
        // Zero-filled, so the text reads as empty until something is written to it. Its address
        // and its size in characters take two neighbouring fields, normally 1 and 2, right behind
        // the callback.
        out.returnText.assign(answerSize, u'\0');
        out.fields[static_cast<std::size_t>(command.returnField)] = reinterpret_cast<Field>(out.returnText.data());
        out.fields[static_cast<std::size_t>(command.returnField) + 1] = static_cast<Field>(answerSize);
    }
    return ItemReader(command, words, out).run();
}

} // namespace orvessa::mci
