// DataWindow: the menus and tool bar follow the operator's rights. Each privilege-bound command
// has an enabler asking for its bit (and that nothing holds the commands back); the program
// greys its menu-bar pop-ups its own way. Exit, the window switches and help are always there.
#include "dbshell/shell/data_window.h"

#include "dbshell/shell/data_frame.h"
#include "dbshell/shell/shell_program.h"

#include <QMenuBar>

namespace orvessa {

void DataWindow::RespondToEnablers() {
    for (const CommandRight &right : RunningShellProgram().commandRights())
        respondEnabler(right.id, [this, bit = right.bit] { return !CommandsHeld() && (PrivilegeMask() & bit) != 0; });
}

bool DataWindow::IsCommandEnabled(int id) const { return commandEnabled(id); }

bool DataWindow::command(int id) {
    if (!IsCommandEnabled(id))
        return true;
    return TAccessWindow::command(id);
}

void DataWindow::UpdateMenus() {
    DataFrame *frame = Frame();
    if (!frame || !operator_)
        return;
    RunningShellProgram().updateMenuBar(*this, *frame);
    frame->updateCommandEnablers();
    frame->menuBar()->update();
}

} // namespace orvessa
