#pragma once
// The hardware-setup program's menu "DatabaseMenu", its tool bar, the numbers its main window
// answers to and the help context of each menu command.
#include "platform/ui/frame.h"

#include <cstdint>
#include <vector>

namespace orvessa {
class DataWindow;
struct CommandRight;
} // namespace orvessa

namespace orvessa::shell {

// Configuration commands: they need privilege bit 0x400.
inline constexpr int CmDoors = 101, CmDoorGroups = 102, CmInputPoints = 103, CmInputPointGroups = 104,
                     CmOutputPoints = 105, CmOutputPointGroups = 106, CmApms = 108, CmNetworks = 109,
                     CmResponses = 110, CmGraphics = 111, CmInstructions = 112, CmEventControlLanguage = 113,
                     CmTestResponse = 114, CmFloorGroup = 120;
inline constexpr int CmDoorDefaults = 134, CmInputPointDefaults = 135, CmOutputPointDefaults = 136,
                     CmSingleDoor4420eDefaults = 151, CmDualDoor4420eDefaults = 152, CmApmDoorDefaults = 153,
                     CmDualDoor4420pDefaults = 154, CmDirectNetworkDefaults = 155, CmDialupNetworkDefaults = 156,
                     CmResponseDefaults = 157;
// Always there.
inline constexpr int CmShellExit = 92, CmToCommander = 202, CmNothing = 203, CmToAccessControl = 204,
                     CmShellHelpContents = 205, CmShellHelpSearch = 206, CmShellHelpUsing = 207, CmShellAbout = 208;

// Every command whose enabler asks for bit 0x400, the ones without a menu entry included.
const std::vector<int> &ConfigurationCommands();
// The commands enabled whatever the operator may do.
const std::vector<int> &AlwaysEnabledCommands();

// Privilege bits the shell tests.
inline constexpr std::int32_t PrivConfiguration = 0x400;
inline constexpr std::int32_t PrivDefaults = 0x800;

// Menu-bar positions: the Defaults pop-up is the first item of the first pop-up; the
// configuration pop-ups are at positions 1 to 4.
inline constexpr int GeneralPopupPosition = 0, FirstConfigurationPopup = 1, LastConfigurationPopup = 4;

std::vector<ui::MenuItem> DatabaseMenu();
inline constexpr int ToolBarSeparator = 12;
std::vector<ui::Gadget> DatabaseToolBar();
inline constexpr const char *DatabaseIconName = "DatabaseIcon";

// The help context F1 opens for a menu item under the cursor (0: none).
std::uint16_t MenuHelpId(int itemId);

// Each configuration command needs bit 0x400.
const std::vector<CommandRight> &CommandRights();
void UpdateMenuBar(const DataWindow &window, ui::FrameWindow &frame);

} // namespace orvessa::shell
