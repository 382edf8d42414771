#pragma once
// The event responses' resources: the response form 606 (the editor's, and the default
// settings' in mode 5), the CCTV setup 1450, message 865 and the priority words 3026-3030.
// The list is the shared dialog 202. Registered once, by the dialogs before their first use.
namespace orvessa {

inline constexpr int kResponseEditDialog = 606;
inline constexpr int kCctvSetupDialog = 1450;
inline constexpr int kFirstPriorityString = 3026, kPriorityWordCount = 5;

void RegisterResponseResources();

} // namespace orvessa
