#pragma once
// Saves the input point dialogs' screenshots (tarvik-input-list.png, tarvik-input-editor.png,
// tarvik-input-responses.png, tarvik-input-tamper.png, tarvik-interlock-input.png,
// tarvik-interlock-output.png) over the running program's main window; false when one could
// not be saved. Runs after the door shots, on their APM "Boiler House".
class QDir;

namespace orvessa {

class DataWindow;

bool SaveInputShots(DataWindow &window, const QDir &dir);

} // namespace orvessa
