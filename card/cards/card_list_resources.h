#pragma once
// The card list's dialog 703 "Cards" and its picture 1823, and the pickers 601 and 625 "Edit
// Card Groups" and 709 "Add Cards".
namespace orvessa {

inline constexpr int kCardListDialog = 703;
inline constexpr int kCardListPicture = 1823;

void RegisterCardListResources();

} // namespace orvessa
