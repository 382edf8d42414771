#pragma once
// Saves the event responses' screenshots over the running program's main window: the list
// (tarvik-responses.png), the editor of a response with Alert on (tarvik-response-edit.png)
// and off (tarvik-response-edit-quiet.png), its Where Used list (tarvik-response-where-used.png)
// and the CCTV setup dialog on a response's row (tarvik-cctv-setup.png); false when one could
// not be saved.
class QDir;

namespace orvessa {

class DataWindow;

bool SaveResponseShots(DataWindow &window, const QDir &dir);

} // namespace orvessa
