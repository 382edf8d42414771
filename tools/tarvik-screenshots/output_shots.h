#pragma once
// Saves the output point dialogs' screenshots (tarvik-output-list.png, tarvik-output-editor.png,
// tarvik-output-responses.png) over the running program's main window; false when one could not
// be saved. Runs after the input shots, on their APM "Boiler House" and its outputs.
class QDir;

namespace orvessa {

class DataWindow;

bool SaveOutputShots(DataWindow &window, const QDir &dir);

} // namespace orvessa
