#pragma once
// The input point dialogs' resources: the input point editor 1405 "Input Point Configuration"
// (also the input defaults dialog's form) and the interlock editor 1801 "Output Point
// Interlocking". The input point list is the shared list with the network and APM lists (203).
// Registered once, by the dialogs themselves before their first use.
namespace orvessa {

inline constexpr int kInputEditDialog = 1405;
inline constexpr int kInterlockDialog = 1801;

void RegisterInputResources();

} // namespace orvessa
