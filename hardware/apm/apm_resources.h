#pragma once
// The APM dialogs' resources: the list 1704, the add question 1705, the 4410/4420 editor 1701,
// the editor of the later models 1700,
// the card format 1707 and the occupancy settings 1715. Registered once, by the dialogs
// themselves before their first use.
namespace orvessa {

inline constexpr int kApmListDialog = 1704;
inline constexpr int kApmTypeDialog = 1705;
inline constexpr int kOldApmDialog = 1701;
// The editor of the 4420 family (4420e, 4420p, 4420k): one form, each model shows its part.
inline constexpr int kApmFamilyDialog = 1700;
inline constexpr int kCardFormatDialog = 1707;
inline constexpr int kOccupancyDialog = 1715;
// The help topic of every APM dialog.
inline constexpr unsigned kApmHelpContext = 1045;

void RegisterApmResources();

} // namespace orvessa
