#pragma once
// Command tables as the parser reads them, decoded from the binary layout (mci_driver.h).
#include "platform/mci/mci_driver.h"

#include <optional>
#include <string>
#include <vector>

namespace orvessa::mci {

struct ConstantWord {
    std::string keyword; // lower case; may hold blanks ("show maximized")
    std::uint32_t value;
};

struct CommandItem {
    std::string keyword; // lower case; empty for an item named by its value alone
    std::uint32_t flag = 0;
    ItemType type = ItemType::Flag;
    int field = -1;      // the first field it fills
    std::vector<ConstantWord> words; // a constant's values
};

struct Command {
    std::string verb;
    unsigned message = 0;
    ItemType returns = ItemType::EndCommand; // Integer, String or Rectangle when it returns one
    int returnField = -1;
    std::vector<CommandItem> items;
    int fieldCount = 1; // the callback and every data field
};

struct CommandTable {
    std::vector<Command> commands;
    const Command *find(std::string_view verb) const;
};

// Fields an item of this type takes in a block.
int fieldsOf(ItemType type);

// The table in the data, or nothing when the data does not hold a whole, well-formed table.
std::optional<CommandTable> decodeCommandTable(std::span<const std::uint8_t> data, std::string *problem);

// Lower-case ASCII, for keywords and aliases.
std::string lowerCase(std::string_view text);

} // namespace orvessa::mci
