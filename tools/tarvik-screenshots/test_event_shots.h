#pragma once
// Saves the Test Event dialog's screenshots over the running program's main window: on a door
// (tarvik-test-event-door.png) and on an input point (tarvik-test-event-input.png); false when
// one could not be saved.
class QDir;

namespace orvessa {

class DataWindow;

bool SaveTestEventShots(DataWindow &window, const QDir &dir);

} // namespace orvessa
