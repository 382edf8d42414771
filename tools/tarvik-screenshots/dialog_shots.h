#pragma once
// Saves the dialog bases' screenshots (tarvik-list-dialog.png, tarvik-editor-view.png,
// tarvik-cut-cells.png, tarvik-message-type0/3/8.png, tarvik-error-list.png) over the running
// program's main window; false when one could not be saved.
class QDir;

namespace orvessa {

class DataWindow;

bool SaveDialogShots(DataWindow &window, const QDir &dir);

} // namespace orvessa
