#pragma once
// Drives the MCI command parser with the bytes of one input: an even first byte makes the rest
// a command string read against every command of the layer's own table; after an odd one, two
// bytes give the length (little-endian) of a driver's command table (as a driver hands it to
// the layer) that follows, and the rest is a command string read against its commands. Whatever comes: a refused table says
// why; words quoted again split back to the same words; a command read has every field of its
// block, and its texts are where its text fields point. Used by a seeded random test and by
// the libFuzzer target.
#include "platform/mci/command_parser.h"
#include "platform/mci/command_table.h"
#include "platform/mci/layer_state.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace orvessa::fuzz {

class MciFuzzDriver {
public:
    using Failure = std::function<void(const std::string &what)>;
    explicit MciFuzzDriver(Failure fail) : fail_(std::move(fail)) {}

    void Run(const std::uint8_t *data, std::size_t size) {
        if (size == 0)
            return;
        const std::string rest(reinterpret_cast<const char *>(data) + 1, size - 1);
        if (data[0] % 2 == 0) {
            readCommand(mci::LayerState::get().layerTable(), rest);
            return;
        }
        if (rest.size() < 2)
            return;
        const std::size_t length = std::min<std::size_t>(data[1] | data[2] << 8, rest.size() - 2);
        std::string problem;
        const auto table = mci::decodeCommandTable(std::span<const std::uint8_t>(data + 3, length), &problem);
        if (!table) {
            if (problem.empty())
                fail_("a command table refused without a reason");
            return;
        }
        ++tables_;
        readCommand(*table, rest.substr(2 + length));
    }

    std::size_t parsed() const { return parsed_; }
    std::size_t tables() const { return tables_; }

private:
    void readCommand(const mci::CommandTable &table, const std::string &text) {
        std::vector<mci::Word> words;
        if (const int error = mci::splitWords(text, words)) {
            if (error != mci::kErrorUnclosedQuote)
                fail_("a command string split with error " + std::to_string(error));
            return;
        }
        std::string quoted;
        for (const mci::Word &w : words) {
            quoted += quoted.empty() ? "\"" : " \"";
            for (char c : w.text)
                quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            quoted += '"';
        }
        std::vector<mci::Word> again;
        if (mci::splitWords(quoted, again) != 0 || again.size() != words.size())
            fail_("words quoted again do not split back");
        for (std::size_t i = 0; i < again.size() && i < words.size(); ++i)
            if (again[i].text != words[i].text)
                fail_("a word quoted again reads \"" + again[i].text + "\", not \"" + words[i].text + "\"");
        const std::span<const mci::Word> items =
            words.size() > 2 ? std::span<const mci::Word>(words).subspan(2) : std::span<const mci::Word>();
        for (const mci::Command &command : table.commands) {
            mci::ParsedCommand out;
            if (mci::parseItems(command, items, 64, out) != 0)
                continue;
            ++parsed_;
            if (static_cast<int>(out.fields.size()) != command.fieldCount)
                fail_(command.verb + ": a block of " + std::to_string(out.fields.size()) + " fields, not " +
                      std::to_string(command.fieldCount));
            for (const mci::CommandItem &item : command.items) {
                if (item.type != mci::ItemType::String || !(out.flags & item.flag) || item.field < 0 ||
                    item.field >= static_cast<int>(out.fields.size()))
                    continue;
                bool shared = false; // then the flag does not tell that this item was given
                for (const mci::CommandItem &other : command.items)
                    shared |= &other != &item && (other.flag & item.flag) != 0;
                if (shared)
                    continue;
                bool found = false;
                for (const std::u16string &t : out.texts)
                    found |= reinterpret_cast<mci::Field>(t.c_str()) == out.fields[static_cast<std::size_t>(item.field)];
                if (!found && item.flag != 0)
                    fail_(command.verb + ": a text field pointing at no text");
            }
        }
    }

    Failure fail_;
    std::size_t parsed_ = 0;
    std::size_t tables_ = 0;
};

} // namespace orvessa::fuzz
