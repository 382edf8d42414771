#pragma once
// Saves the door dialogs' screenshots (tarvik-door-list.png, tarvik-door-4420p-door.png,
// -responses.png, -scripts.png, tarvik-door-4410.png) over the running program's main window;
// false when one could not be saved.
class QDir;

namespace orvessa {

class DataWindow;

bool SaveDoorShots(DataWindow &window, const QDir &dir);

} // namespace orvessa
