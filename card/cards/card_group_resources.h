#pragma once
// The card groups' editor (dialog 701 "Edit Card Groups") and the list's picture.
namespace orvessa {

inline constexpr int kCardGroupEditDialog = 701;
inline constexpr int kCardGroupListPicture = 1824;

void RegisterCardGroupResources();

} // namespace orvessa
