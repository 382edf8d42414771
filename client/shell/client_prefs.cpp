// ZandrelWindow: the System > Preferences command and the automatic-archiving check.
#include "client/shell/zandrel_window.h"

#include "common/auto_archive_prefs.h"
#include "custlib/prefs/common_prefs_dialog.h"

namespace orvessa {

// Whatever the dialog's result, the alert sounds are read again.
void ZandrelWindow::CmPreferences() {
    RunPreferences();
    sounds_.Read();
}

void ZandrelWindow::RunPreferences() {
    CommonPrefsDialog dialog(this);
    dialog.execute();
}

// For the commander's timer: a due archive moves the next time on before the archive starts.
// The monitoring client's own timer never runs it.
void ZandrelWindow::CheckAutoArchive() {
    if (!IsAutoArchiveDue())
        return;
    SaveAutoArchivePrefs();
    OpenArchiveDialog(true);
}

} // namespace orvessa
