#pragma once
// The seventeen privilege bits of an operator account as the operator editor shows them: bit i
// is check box 200 + i, 216 being "Master". A click is decided from the boxes' states before it
// (a second-column right brings its first-column right along, the misc-field rights bring the
// card rights, Master checks everything and any box unchecked clears Master), and nobody sets
// or clears a bit they do not hold themselves.
#include <cstdint>

namespace orvessa::card {

// Bit i set: box 200 + i checked.
using PrivilegeStates = std::uint32_t;

inline constexpr int PrivilegeBitCount = 17;
inline constexpr int FirstPrivilegeBox = 200;
inline constexpr int MasterBox = 216;
inline constexpr std::uint32_t AllPrivileges = (1u << PrivilegeBitCount) - 1;

constexpr std::uint32_t PrivilegeBit(int box) { return 1u << (box - FirstPrivilegeBox); }

// The states after a click on the box (200 to 216); another id changes nothing.
PrivilegeStates ClickPrivilegeBox(int box, PrivilegeStates before);

// What an operator holding `grantorMask` may make of an account's bits: `wanted` where the
// grantor holds the bit, `stored` where not. Only the seventeen bits count.
std::uint32_t WithinGrant(std::uint32_t stored, std::uint32_t wanted, std::uint32_t grantorMask);

} // namespace orvessa::card
