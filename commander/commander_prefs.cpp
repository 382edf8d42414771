// ZandrelWindow: the commander's System > Preferences.
#include "commander/commander_prefs_dialog.h"
#include "commander/commander_window.h"
#include "common/names.h"
#include "platform/ini/ini.h"

namespace orvessa::commander {

// A confirmed dialog takes its auto-logoff time-out at once: the watch held so far goes, and a
// missing or zero time-out leaves none.
void ZandrelWindow::RunPreferences() {
    CommanderPrefsDialog dialog(this);
    if (dialog.execute() != ui::IdOk)
        return;
    ArmAutoLogoff(ini::profileInt(IniVocabulary[IV_CommanderPrefs], IniVocabulary[IV_LogoffTimeout], 0));
}

} // namespace orvessa::commander
