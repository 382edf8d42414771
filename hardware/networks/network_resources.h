#pragma once
// The network dialogs' resources: the editor 1709 (also the defaults dialog's form), the list
// 1711, the type question 1719, and the time-zone texts 3001-3017. Registered once, by the
// dialogs themselves before their first use.
namespace orvessa {

inline constexpr int kNetworkEditDialog = 1709;
inline constexpr int kNetworkListDialog = 1711;
inline constexpr int kNetworkTypeDialog = 1719;
inline constexpr int kFirstTimeZoneString = 3001, kTimeZoneCount = 17;

void RegisterNetworkResources();

} // namespace orvessa
