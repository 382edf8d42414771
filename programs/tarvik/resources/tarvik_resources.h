#pragma once
// The hardware-setup program's resources: the tool-bar pictures 850-855, 806 and 807 and the
// frame's icon "DatabaseIcon", then what the configuration programs share (messages, titles,
// list dialogs and their pictures). Registered once, before any window.
namespace orvessa {

void RegisterTarvikResources();

} // namespace orvessa
