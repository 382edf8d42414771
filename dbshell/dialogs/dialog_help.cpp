/*
 * Picks the window property that holds a dialog's help context and writes it: the main window's
 * frame names it, and without a window or frame the running program's helpProperty is used.
 */
#include "dbshell/dialogs/dialog_help.h"

#include "dbshell/shell/data_frame.h"
#include "dbshell/shell/data_window.h"
#include "dbshell/shell/shell_program.h"
#include "platform/ui/window.h"

namespace orvessa {

const char *ProgramHelpProperty() {
    const DataWindow *window = ProgramMainWindow();
    const TAccessFrame *frame = window ? window->Frame() : nullptr;
    return frame ? frame->HelpPropertyName().c_str() : RunningShellProgram().helpProperty;
}

void SetHelpContext(QWidget *dialog, unsigned context) { ui::setWindowProperty(dialog, ProgramHelpProperty(), context); }

} // namespace orvessa
