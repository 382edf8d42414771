#pragma once
// The resources of the point group editor: dialog 1403 and the captions of its lists
// (3508-3515). The list is the shared dialog 202. Registered once, by the dialogs themselves.
namespace orvessa {

void RegisterPointGroupResources();

} // namespace orvessa
