#pragma once
// What the card reports read of a cardholder beside the card row: the display names of the
// eighteen misc fields and the keypad PIN a card number gives.
#include <array>
#include <string>

namespace orvessa::reports {

inline constexpr int kMiscFieldCount = 18;
using MiscLabels = std::array<std::string, kMiscFieldCount>;

// [Misc Fields] "Field_1" .. "Field_18", at most 38 characters each; a missing key names the
// field after itself ("Field_7").
MiscLabels ReadMiscLabels();
// "Field_1" .. "Field_18": the misc table's field of misc field i (1-based).
std::string MiscFieldName(int i);

// The keypad PIN of a card: empty for an empty number, else the whole number the card number
// begins with (after blanks and a sign, as the C library reads it) plus the keypad index
// offset, in decimal. Card numbers of any length of the card table give their true sum.
std::string KeypadPin(const std::string &number, int keypadIndex);

} // namespace orvessa::reports
