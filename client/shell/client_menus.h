#pragma once
// The monitoring client's menus ("StartMenu" while nobody is logged on, "ZandrelMenu" while an
// operator is) and its two tool bars.
#include "platform/ui/frame.h"

#include <vector>

namespace orvessa::client {

// Position of the "&Command" popup in "ZandrelMenu".
inline constexpr int CommandPopupPosition = 1;
inline constexpr const char *EventControlModulesText = "Event Control Modules";

std::vector<ui::MenuItem> StartMenu();
std::vector<ui::MenuItem> ZandrelMenu();

// Separator widths of the two bars.
inline constexpr int TopBarSpacing = 12;
inline constexpr int BottomBarSpacing = 24;

// The first gadget of the top bar is the logon or the logoff button; the first of the bottom
// bar is the acknowledge button in one of its faces.
ui::Gadget LogonButton();
ui::Gadget LogoffButton();
ui::Gadget AcknowledgeButton(int face);
std::vector<ui::Gadget> TopBarGadgets();
std::vector<ui::Gadget> BottomBarGadgets();

} // namespace orvessa::client
