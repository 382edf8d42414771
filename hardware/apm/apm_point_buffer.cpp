/*
 * Packs a door's values into a flat block of bytes and takes them out again, the form in which an
 * APM editor prepares them for its door editor. Text, PutText, Flag and PutFlag read and write
 * single slots and check the bounds themselves; the block functions only say which slot holds
 * which value. Rows become a block, the block becomes the editor's exchange, and after OK the
 * exchange becomes a block again. Point numbers are converted on the way from the rows only.
 */
#include "hardware/apm/apm_point_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orvessa::pointbuffer {

namespace {

// A door's point number as its editor shows it: the strike's output (10 to 13 as stored by
// old rows, 301 and up now) and the contact's and exit's input (101 and up) as 1, 2, ...
std::string pointNumber(const char *stored, int base, int last) {
    // With base 300, a stored 301 gives 1 and an old 10 also gives 1; with base 100, 101 gives 1.
    // A number outside these ranges, or a text that atoi reads as 0, comes back as stored.
    const int value = std::atoi(stored);
    if (base == 300 && value >= 10 && value <= 13)
        return std::to_string(value - 9);
    if (value > base && value <= last)
        return std::to_string(value - base);
    return stored;
}

} // namespace

std::string Text(const std::vector<char> &buffer, std::size_t at, std::size_t slot) {
    if (at >= buffer.size())
        return {};
    const std::size_t room = std::min(slot, buffer.size() - at);
    const char *start = buffer.data() + at;
    return std::string(start, strnlen(start, room));
}

// At most slot - 1 characters: the terminator keeps its byte.
void PutText(std::vector<char> &buffer, std::size_t at, std::size_t slot, const std::string &text) {
    // A slot that does not fit whole is not written at all.
    if (slot == 0 || at + slot > buffer.size())
        return;
    // Cleared first, so a shorter text leaves nothing of a longer one behind.
    std::fill_n(buffer.begin() + static_cast<std::ptrdiff_t>(at), slot, '\0');
    const std::size_t length = std::min(text.size(), slot - 1);
    std::copy_n(text.begin(), length, buffer.begin() + static_cast<std::ptrdiff_t>(at));
}

bool Flag(const std::vector<char> &buffer, std::size_t at) {
    // Either byte makes it true; PutFlag itself sets only the first.
    return at + 1 < buffer.size() && (buffer[at] != 0 || buffer[at + 1] != 0);
}

void PutFlag(std::vector<char> &buffer, std::size_t at, bool on) {
    if (at + 1 >= buffer.size())
        return;
    buffer[at] = on ? 1 : 0;
    buffer[at + 1] = 0;
}

std::vector<char> DoorBlock(const pxPointRecord &point, const pxAccessPointRecord &door) {
    std::vector<char> block(kDoorSize, 0);
    PutText(block, DoorName, 31, door.Text("Name"));
    PutText(block, DoorNetwork, 31, door.Text("Network"));
    PutText(block, DoorApm, 31, door.Text("APM"));
    PutText(block, Strike, 2, pointNumber(door.Text("Strike Point"), 300, 368));
    PutText(block, Switch, 2, pointNumber(door.Text("Switch Point"), 100, 199));
    PutText(block, Egress, 2, pointNumber(door.Text("Egress Point"), 100, 199));
    PutText(block, StrikeTime, 3, door.Text("Strike Time"));
    PutText(block, AjarTime, 3, door.Text("Ajar Time"));
    PutFlag(block, DeniedAccess, door.Text("Denied Access")[0] == 'Y');
    PutFlag(block, Locked, std::strcmp(door.Text("Locked"), "Y") == 0);
    PutFlag(block, DoorShunted, std::strcmp(point.Text("Shunted"), "Y") == 0);
    // Only an exact N disables; an empty field counts as enabled.
    PutFlag(block, DoorDisabled, std::strcmp(point.Text("Enabled"), "N") == 0);
    return block;
}

// The numbers come from the editor already in its own form, so they go in unconverted.
std::vector<char> DoorBlock(const DoorTransfer &t) {
    std::vector<char> block(kDoorSize, 0);
    PutText(block, DoorName, 31, t.name);
    PutText(block, DoorNetwork, 31, t.network);
    PutText(block, DoorApm, 31, t.apm);
    PutText(block, Strike, 2, t.strike);
    PutText(block, Switch, 2, t.contact);
    PutText(block, Egress, 2, t.exit);
    PutText(block, StrikeTime, 3, t.strikeTime);
    PutText(block, AjarTime, 3, t.ajarTime);
    PutFlag(block, DeniedAccess, t.deniedAccess);
    PutFlag(block, Locked, t.readerLocked);
    PutFlag(block, DoorShunted, t.shunted);
    PutFlag(block, DoorDisabled, t.disabled);
    return block;
}

// Reverses the function above, so slots and widths must stay the same in both.
DoorTransfer DoorTransferOf(const std::vector<char> &block) {
    DoorTransfer t;
    t.name = Text(block, DoorName, 31);
    t.network = Text(block, DoorNetwork, 31);
    t.apm = Text(block, DoorApm, 31);
    t.strike = Text(block, Strike, 2);
    t.contact = Text(block, Switch, 2);
    t.exit = Text(block, Egress, 2);
    t.strikeTime = Text(block, StrikeTime, 3);
    t.ajarTime = Text(block, AjarTime, 3);
    t.deniedAccess = Flag(block, DeniedAccess);
    t.readerLocked = Flag(block, Locked);
    t.shunted = Flag(block, DoorShunted);
    t.disabled = Flag(block, DoorDisabled);
    return t;
}

} // namespace orvessa::pointbuffer
