#pragma once
// The card program's dialogs and what the configuration programs share (messages, titles, list
// dialogs and their pictures). Registered once, before any window; the program's pictures first.
namespace orvessa {

void RegisterCardResources();

} // namespace orvessa
