#pragma once
// Saves the APM dialogs' screenshots (tarvik-apm-list.png, -add.png, -4420-dual.png,
// -card-format.png, -occupancy.png, -4420e-<page>.png, -4420e-rename.png) over the running program's main window; false when one
// could not be saved.
class QDir;

namespace orvessa {

class DataWindow;

bool SaveApmShots(DataWindow &window, const QDir &dir);

} // namespace orvessa
