#pragma once
// The output point editor's resource: dialog 1406 "Output Point Configuration" (also the output
// defaults dialog's form). The output point list is the shared list with the network and APM
// lists (203). Registered once, by the dialogs themselves before their first use.
namespace orvessa {

inline constexpr int kOutputEditDialog = 1406;

void RegisterOutputResources();

} // namespace orvessa
