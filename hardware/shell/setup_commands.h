#pragma once
// The hardware-setup program's dialog commands: the lists and default-settings dialogs its
// menus and tool bar open, wired into the main window's response table.
namespace orvessa {

class DataWindow;

void RespondToSetupCommands(DataWindow &window);

} // namespace orvessa
