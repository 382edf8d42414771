#pragma once
// The door dialogs' resources: the door editor 1404 "Door Configuration" (also the door
// defaults dialog's form) and the door list 203. Registered once, by the dialogs themselves
// before their first use.
namespace orvessa {

inline constexpr int kDoorEditDialog = 1404;
inline constexpr int kDoorListDialog = 203;

void RegisterDoorResources();

} // namespace orvessa
