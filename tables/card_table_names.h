#pragma once
// Names of the numbered card tables: one door-card table per door ("dc00012" for door 12) and
// one card list per access group ("AGC00012" for group 12).
#include <optional>
#include <string>
#include <string_view>

namespace orvessa {

inline constexpr int highestDoorNumber = 99999;

// "dc" and the door number, zero-padded to five digits.
std::string DoorTableName(int door);

// The door a door-card row names: its door text as a decimal number, blanks around it allowed.
// Text that is not a door number (empty, letters, a sign, more than five digits) names no door.
std::optional<int> DoorOfRow(std::string_view doorText);

// The prefix and the number, zero-padded so that the two fill eight characters.
std::string CardListTableName(std::string_view prefix, int number);

} // namespace orvessa
