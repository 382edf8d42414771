#pragma once
// The holiday dialogs' resources: the list 1100 "Holidays" (its title and OK; the dialog places
// its two lists and their buttons itself, side by side), the editor 1300 "Edit Holiday" and the
// list's picture 1822. Registered once, by the dialogs themselves before their first use.
namespace orvessa {

inline constexpr int kHolidayListDialog = 1100;
inline constexpr int kHolidayEditDialog = 1300;
inline constexpr int kHolidayBitmap = 1822;

void RegisterHolidayResources();

} // namespace orvessa
