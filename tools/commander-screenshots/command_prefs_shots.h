#pragma once
// The commander's Preferences (its General and Events pages) and its door dialog, opened
// through the main window's commands as an operator opens them.
#include "client/shell/zandrel_window.h"

#include <QDir>

namespace orvessa::shots {

// The client's screenshot plant, with its loop and a second one on their COM ports.
void AddCommanderPlant();
// commander-prefs-general.png, commander-prefs-events.png, commander-command-door.png.
bool CommanderDialogShots(ZandrelWindow &window, const QDir &dir);

} // namespace orvessa::shots
