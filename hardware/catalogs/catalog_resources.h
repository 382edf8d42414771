#pragma once
// The resources of the graphic, instruction and Event Control Language module catalogs: the
// editors 1409 and 1410 and the module editor 1, their messages (880-905, 960-965) and the
// file filters of their Browse buttons (899, 919, 979). The lists are the shared dialog 202.
// Registered once, by the dialogs themselves before their first use.
namespace orvessa {

inline constexpr int kGraphicEditDialog = 1409;
inline constexpr int kInstructionEditDialog = 1410;
inline constexpr int kScriptEditDialog = 1;

// The controls the three editors share.
inline constexpr int kCatalogNameId = 116, kCatalogFileId = 117, kCatalogBrowseId = 118;

void RegisterCatalogResources();

} // namespace orvessa
