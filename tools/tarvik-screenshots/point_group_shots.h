#pragma once
// Saves the point group dialogs' screenshots (tarvik-group-list.png, tarvik-group-door.png,
// tarvik-group-elevators.png, tarvik-group-floor.png) over the running program's main window;
// false when one could not be saved. Runs after the door shots, whose doors it groups.
class QDir;

namespace orvessa {

class DataWindow;

bool SavePointGroupShots(DataWindow &window, const QDir &dir);

} // namespace orvessa
