#pragma once
// What both configuration programs share of their resources: the messages 400-999 grouped by
// object kind (each group's first string its caption), the titles of the editors and lists
// (1000 above their title ids), the list dialogs 202 and 203, the card duplication dialog 231,
// the door-card progress dialog 710, the card search dialog 616 and the pictures of the list dialogs' buttons and titles. A program registers its own
// resources first; these fill in what it left out.
namespace orvessa {

inline constexpr int kListDialog = 202;
inline constexpr int kListDialogWithSelectors = 203;
inline constexpr int kCardDuplicateDialog = 231;
inline constexpr int kSearchDialog = 616;

void RegisterConfigResources();

} // namespace orvessa
