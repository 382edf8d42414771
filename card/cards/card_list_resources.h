#pragma once
// The card list's dialog 703 "Cards" and its picture 1823.
namespace orvessa {

inline constexpr int kCardListDialog = 703;
inline constexpr int kCardListPicture = 1823;

void RegisterCardListResources();

} // namespace orvessa
