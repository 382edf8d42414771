#pragma once
// The card program's menu "DatabaseMenu", its accelerators "DatabaseAccelerators" and tool bar,
// the numbers its main window answers to, the privilege bit of each command, the help context
// of each menu item and how its menu bar follows the operator: what it gives the shell
// (CardProgram).
#include "platform/ui/frame.h"

#include <cstdint>
#include <vector>

namespace orvessa {
class DataWindow;
struct CommandRight;
struct ShellProgram;
} // namespace orvessa

namespace orvessa::card {

// The ten privilege-bound commands.
inline constexpr int CmPreferences = 101, CmCardDefaults = 102, CmMiscFieldNames = 103, CmOperators = 104,
                     CmNewCard = 105, CmCards = 106, CmCardGroups = 107, CmAccessGroups = 108,
                     CmTimeSchedules = 109, CmHolidays = 110;
// Always there.
inline constexpr int CmExit = 92, CmToCommander = 202, CmNothing = 203, CmToHardwareSetup = 204,
                     CmHelpContents = 205, CmHelpSearch = 206, CmHelpUsing = 207, CmAbout = 208;

// Privilege bits of the operator's mask that the shell tests.
inline constexpr std::int32_t PrivSchedules = 0x00001;   // access groups, time schedules, holidays
inline constexpr std::int32_t PrivCards = 0x00010;       // cards, card groups
inline constexpr std::int32_t PrivCardDefaults = 0x00020; // card defaults, new card
inline constexpr std::int32_t PrivMiscFields = 0x00080;
inline constexpr std::int32_t PrivDownloading = 0x04000;
inline constexpr std::int32_t PrivOperators = 0x10000;

// Menu-bar positions of the pop-ups the rights open.
inline constexpr int GeneralPopup = 0, CardsPopup = 1, AccessGroupsPopup = 2, SchedulesPopup = 3;

std::vector<ui::MenuItem> DatabaseMenu();
std::vector<ui::Accelerator> DatabaseAccelerators();
std::vector<ui::Gadget> DatabaseToolBar();
// The help context F1 opens for a menu item under the cursor (0: none).
std::uint16_t MenuHelpId(int itemId);
const std::vector<CommandRight> &CommandRights();
// While the commands are held (the badge designer starting) the first four pop-ups grey;
// otherwise General is open, Cards follows bit 0x10, Access Groups and Schedules bit 0x01.
void UpdateMenuBar(const DataWindow &window, ui::FrameWindow &frame);

// The help contents topic.
inline constexpr std::uint32_t ContentsHelpContext = 1501;

} // namespace orvessa::card

namespace orvessa {

const ShellProgram &CardProgram();

} // namespace orvessa
