#pragma once
// The operator dialogs' resources: the editor 615 "Edit Operator Account" and the list's picture
// 1820, with what the configuration programs share (the list dialog 202, messages and titles).
namespace orvessa {

inline constexpr int kOperatorEditDialog = 615;
inline constexpr int kOperatorListPicture = 1820;

void RegisterOperatorResources();

} // namespace orvessa
