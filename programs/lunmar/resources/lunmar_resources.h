#pragma once
// The card program's resources: the tool-bar pictures 800-807 and the frame's icon
// "DatabaseIcon", then its dialogs and what the configuration programs share (messages, titles,
// list dialogs and their pictures). Registered once, before any window.
namespace orvessa {

void RegisterLunmarResources();

} // namespace orvessa
