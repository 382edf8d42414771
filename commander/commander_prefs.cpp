// ZandrelWindow: the commander's System > Preferences.
#include "commander/commander_prefs_dialog.h"
#include "commander/commander_window.h"

namespace orvessa::commander {

void ZandrelWindow::RunPreferences() {
    CommanderPrefsDialog dialog(this);
    dialog.execute();
}

} // namespace orvessa::commander
