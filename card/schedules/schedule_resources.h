#pragma once
// The time-schedule dialogs' resources: the editor 201 "Configure Time Schedule", the interval
// editor 209 "Edit Time Interval" and the week chart 309 "Display Time Schedule" (the interval
// editor and the chart place their controls themselves, side by side), the list's picture 1821
// and the move buttons' pictures 1603/3603 (into the schedule) and 1106/3106 (out of it).
// The list is the shared list dialog 202.
namespace orvessa {

inline constexpr int kScheduleEditDialog = 201;
inline constexpr int kIntervalEditDialog = 209;
inline constexpr int kScheduleDisplayDialog = 309;
inline constexpr int kScheduleListPicture = 1821;

void RegisterScheduleResources();

} // namespace orvessa
