/*
 * Converts command tables between their binary layout and the CommandTable the parser searches,
 * and keeps loaded tables by id in LayerState. For decoding, EntryReader turns bytes into one
 * entry at a time and TableBuilder checks that the entry may stand where it does before adding it.
 * The builder also numbers the block fields, so the order of entries decides where each value
 * lies. Decoding ends at the end-of-list entry, and bytes behind it are not read.
 */
#include "platform/mci/command_table.h"

#include "platform/mci/layer_state.h"

#include <cstdio>
#include <cstring>

namespace orvessa::mci {

namespace {

// Low byte first whatever the machine's own order: 0x1234 is written as 34 12.
void put16(std::vector<std::uint8_t> &out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t> &out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Reads entries off the data; every read checks that the data holds it.
class EntryReader {
public:
    explicit EntryReader(std::span<const std::uint8_t> data) : data_(data) {}

    // Reads a keyword up to its zero, then the value and the type. The caller reuses one string
    // for all entries, hence the clear. After a false answer the outputs may be partly written.
    bool next(std::string &keyword, std::uint32_t &value, ItemType &type, std::string *problem) {
        keyword.clear();
        for (;;) {
            std::uint16_t c = 0;
            if (!read16(c))
                return fail(problem, "the table ends inside a keyword");
            if (c == 0)
                break;
            // Keywords are kept one char per character, so a larger unit would lose its upper bits
            // in the cast below and could turn into another letter.
            if (c > 0x7F)
                return fail(problem, "a keyword holds a character that is not plain ASCII");
            keyword.push_back(static_cast<char>(c));
        }
        std::uint16_t low = 0, high = 0, kind = 0;
        if (!read16(low) || !read16(high) || !read16(kind))
            return fail(problem, "the table ends inside an entry");
        // The low half comes first: the halves 0x0002 and 0x0001 give 0x00010002.
        value = static_cast<std::uint32_t>(high) << 16 | low;
        // The number is not checked here; one that names no type falls through the switch in
        // TableBuilder::add and is refused there.
        type = static_cast<ItemType>(kind);
        return true;
    }

private:
    bool read16(std::uint16_t &v) {
        // A single byte left over counts as the end of the data, since a unit needs two.
        if (at_ + 2 > data_.size())
            return false;
        v = static_cast<std::uint16_t>(data_[at_] | data_[at_ + 1] << 8);
        at_ += 2;
        return true;
    }
    static bool fail(std::string *problem, const char *what) {
        if (problem)
            *problem = what;
        return false;
    }

    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
};

bool isDataType(ItemType t) {
    return t == ItemType::Integer || t == ItemType::String || t == ItemType::Rectangle;
}

// Builds the table entry by entry, refusing any entry out of its place.
class TableBuilder {
public:
    // Empty when the entry fits, else what is wrong.
    const char *add(const std::string &keyword, std::uint32_t value, ItemType type) {
        // Each case checks open_ and inConstant_ before it changes anything, so a refused entry
        // leaves the table as it was.
        switch (type) {
        case ItemType::Command:
            if (open_)
                return "a command starts inside another";
            // The entry's value becomes the message number. The field count starts at 1 because
            // field 0 is the callback.
            table.commands.push_back({lowerCase(keyword), value, ItemType::EndCommand, -1, {}, 1});
            open_ = true;
            return nullptr;
        case ItemType::EndCommand:
            if (!open_ || inConstant_)
                return "a command ends where none is open";
            open_ = false;
            return nullptr;
        case ItemType::EndCommandList:
            if (open_)
                return "the table ends inside a command";
            done = true;
            return nullptr;
        // For a return entry the value holds the type of what is returned, not a flag.
        case ItemType::Return: return addReturn(static_cast<ItemType>(value));
        case ItemType::Flag:
        case ItemType::Integer:
        case ItemType::String:
        case ItemType::Rectangle:
        case ItemType::Constant: return addItem(keyword, value, type);
        case ItemType::ConstantValue:
            if (!inConstant_)
                return "a constant's value stands outside a constant";
            // The last item is the open constant: inConstant_ is set when a constant is added, and
            // no other item is taken until it ends.
            current().items.back().words.push_back({lowerCase(keyword), value});
            return nullptr;
        case ItemType::EndConstant:
            if (!inConstant_)
                return "a constant ends where none is open";
            inConstant_ = false;
            return nullptr;
        }
        return "an entry has a type the layer does not know";
    }

    CommandTable table;
    bool done = false;

private:
    Command &current() { return table.commands.back(); }

    // A return entry has to come before the items because its fields lie directly behind the
    // callback. A returned text takes two, address and size: returnField is 1, fieldCount becomes
    // 3 and the first data item starts at field 3.
    const char *addReturn(ItemType returned) {
        if (!open_ || inConstant_ || !current().items.empty() || current().returnField >= 0)
            return "a return entry is not the first of its command";
        if (!isDataType(returned))
            return "a return entry names no type of value";
        current().returns = returned;
        current().returnField = current().fieldCount;
        current().fieldCount += returned == ItemType::String ? 2 : fieldsOf(returned);
        return nullptr;
    }

    const char *addItem(const std::string &keyword, std::uint32_t flag, ItemType type) {
        if (!open_ || inConstant_)
            return "an item stands outside a command";
        CommandItem item{lowerCase(keyword), flag, type, -1, {}};
        // Items take fields in table order. From a count of 1, an Integer gets field 1 and a
        // Rectangle after it fields 2 to 5, which leaves the count at 6. A Flag takes none and
        // keeps -1.
        if (fieldsOf(type) > 0) {
            item.field = current().fieldCount;
            current().fieldCount += fieldsOf(type);
        }
        current().items.push_back(std::move(item));
        inConstant_ = type == ItemType::Constant;
        return nullptr;
    }

    bool open_ = false;
    bool inConstant_ = false;
};

} // namespace

// Done by hand so that the locale has no say; bytes outside A to Z, UTF-8 letters among them, pass
// unchanged.
std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

int fieldsOf(ItemType type) {
    switch (type) {
    case ItemType::Integer:
    case ItemType::String:
    case ItemType::Constant: return 1;
    case ItemType::Rectangle: return 4;
    default: return 0;
    }
}

// The first command with the verb wins when a table holds it twice. The pointer leads into
// commands, so it ends with the table or with a change to that vector.
const Command *CommandTable::find(std::string_view verb) const {
    const std::string wanted = lowerCase(verb);
    for (const Command &c : commands)
        if (c.verb == wanted)
            return &c;
    return nullptr;
}

// Writes entries as they are given, without checking their order; decodeCommandTable does that. An
// item without a keyword is written as the closing zero alone.
std::vector<std::uint8_t> encodeCommandTable(std::span<const TableEntry> entries) {
    std::vector<std::uint8_t> out;
    for (const TableEntry &e : entries) {
        for (char16_t c : e.keyword)
            put16(out, static_cast<std::uint16_t>(c));
        put16(out, 0);
        put32(out, e.value);
        put16(out, static_cast<std::uint16_t>(e.type));
    }
    return out;
}

std::optional<CommandTable> decodeCommandTable(std::span<const std::uint8_t> data, std::string *problem) {
    EntryReader reader(data);
    TableBuilder builder;
    std::string keyword;
    std::uint32_t value = 0;
    ItemType type{};
    // The end-of-list entry sets done. Each successful read uses up at least 8 bytes, so data
    // without that entry runs out and fails instead of looping on.
    while (!builder.done) {
        if (!reader.next(keyword, value, type, problem))
            return std::nullopt;
        if (const char *wrong = builder.add(keyword, value, type)) {
            if (problem)
                *problem = wrong;
            return std::nullopt;
        }
    }
    return std::move(builder.table);
}

// 0 means the table could not be read, and nothing is stored then. Otherwise the id stays good
// until freeCommandTable.
unsigned loadCommandTable(std::span<const std::uint8_t> data) {
    std::string problem;
    auto table = decodeCommandTable(data, &problem);
    if (!table) {
        std::fprintf(stderr, "orvessa: mci: a driver's command table cannot be read: %s\n", problem.c_str());
        return 0;
    }
    LayerState &layer = LayerState::get();
    const unsigned id = layer.nextTableId++;
    layer.tables.emplace(id, std::move(*table));
    return id;
}

// False for an id that is not loaded, so freeing twice is noticed. Pointers got from the table's
// find end here.
bool freeCommandTable(unsigned table) { return LayerState::get().tables.erase(table) == 1; }

} // namespace orvessa::mci
