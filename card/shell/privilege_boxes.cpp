/*
 * Works out privilege masks for the editor without keeping any state. ClickPrivilegeBox looks up
 * the clicked box's row in a constant table and clears one mask or sets the other; WithinGrant is
 * independent of clicks and merges two masks bit by bit.
 */
#include "card/shell/privilege_boxes.h"

#include <array>

namespace orvessa::card {

namespace {

struct ClickRule {
    std::uint32_t clearedWhenChecked;
    std::uint32_t setWhenUnchecked;
};

constexpr std::uint32_t bits(std::initializer_list<int> boxes) {
    std::uint32_t mask = 0;
    for (int box : boxes)
        mask |= PrivilegeBit(box);
    return mask;
}

constexpr std::uint32_t Master = PrivilegeBit(MasterBox);

// A view/edit style pair: the first alone, or both; clearing the first clears the second.
constexpr ClickRule firstOfPair(int first, int second) { return {bits({first, second}) | Master, bits({first})}; }
constexpr ClickRule secondOfPair(int first, int second) { return {bits({second}) | Master, bits({first, second})}; }

// By box, 200 to 216. Cards View 204, Cards Edit 205, Misc Fields View 206, Misc Fields Edit 207.
constexpr std::array<ClickRule, PrivilegeBitCount> Rules{{
    firstOfPair(200, 201),
    secondOfPair(200, 201),
    firstOfPair(202, 203),
    secondOfPair(202, 203),
    {bits({204, 205, 206, 207}) | Master, bits({204})},
    {bits({205, 207}) | Master, bits({204, 205})},
    {bits({206, 207}) | Master, bits({204, 206})},
    {bits({207}) | Master, bits({204, 205, 206, 207})},
    firstOfPair(208, 209),
    secondOfPair(208, 209),
    firstOfPair(210, 211),
    secondOfPair(210, 211),
    firstOfPair(212, 213),
    secondOfPair(212, 213),
    firstOfPair(214, 215),
    secondOfPair(214, 215),
    {Master, AllPrivileges},
}};

} // namespace

PrivilegeStates ClickPrivilegeBox(int box, PrivilegeStates before) {
    if (box < FirstPrivilegeBox || box > MasterBox)
        return before;
    // The range check above keeps the index within 0 to 16, the size of Rules.
    const ClickRule &rule = Rules[static_cast<std::size_t>(box - FirstPrivilegeBox)];
    // With nothing checked, clicking 201 sets bits 0 and 1 (0x3). Clicking 200 in 0x10003 clears
    // both and Master, giving 0. Checking the last other box does not check Master.
    return (before & PrivilegeBit(box)) ? before & ~rule.clearedWhenChecked : before | rule.setWhenUnchecked;
}

std::uint32_t WithinGrant(std::uint32_t stored, std::uint32_t wanted, std::uint32_t grantorMask) {
    const std::uint32_t granted = grantorMask & AllPrivileges;
    // Stored 0101, wanted 0011, grantor 0110: 0001 is kept, 0010 is taken, and the result is 0011.
    return ((stored & ~granted) | (wanted & granted)) & AllPrivileges;
}

} // namespace orvessa::card
