// DataWindow: the menus and tool bar follow the operator's rights. Bit 0x400 opens the
// configuration pop-ups and enables every configuration command; bit 0x800 opens the Defaults
// pop-up, whose commands still need 0x400. Exit, the window switches and help are always there.
#include "dbshell/data_window.h"

#include "dbshell/data_frame.h"
#include "dbshell/shell_menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

namespace orvessa {

namespace {

bool isConfigurationCommand(int id) {
    const auto &ids = shell::ConfigurationCommands();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

bool DataWindow::IsCommandEnabled(int id) const {
    return !isConfigurationCommand(id) || (PrivilegeMask() & shell::PrivConfiguration) != 0;
}

// A greyed command does nothing, whichever way it came (menu, tool bar, another program).
bool DataWindow::command(int id) {
    if (!IsCommandEnabled(id))
        return true;
    return TAccessWindow::command(id);
}

void DataWindow::SetCommandEnabled(int id, bool on) {
    DataFrame *frame = Frame();
    if (QAction *item = frame->menuAction(id))
        item->setEnabled(on);
    if (QAction *button = frame->gadgetAction(id))
        button->setEnabled(on);
}

void DataWindow::UpdateMenus() {
    DataFrame *frame = Frame();
    if (!frame)
        return;
    const std::int32_t mask = PrivilegeMask();
    const bool configuration = (mask & shell::PrivConfiguration) != 0;
    for (int position = shell::FirstConfigurationPopup; position <= shell::LastConfigurationPopup; ++position)
        if (QMenu *popup = frame->popupMenu(position))
            popup->menuAction()->setEnabled(configuration);
    if (QMenu *general = frame->popupMenu(shell::GeneralPopupPosition); general && !general->actions().isEmpty())
        general->actions().first()->setEnabled((mask & shell::PrivDefaults) != 0);
    for (int id : shell::ConfigurationCommands())
        SetCommandEnabled(id, configuration);
    for (int id : shell::AlwaysEnabledCommands())
        SetCommandEnabled(id, true);
    frame->menuBar()->update();
}

} // namespace orvessa
