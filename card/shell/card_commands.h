#pragma once
// The card program's dialog commands, wired into the main window's response table: the
// preferences, and the lists and defaults dialogs its menus, keys and tool bar open.
namespace orvessa {

class DataWindow;

void RespondToCardCommands(DataWindow &window);

} // namespace orvessa
