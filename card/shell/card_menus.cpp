/*
 * Holds the card program's menu, keys, tool bar, help numbers and command rights as tables built
 * around the same command ids. The first three offer the commands, while the rights table ties
 * commands to privilege bits. UpdateMenuBar works one level higher and greys whole pop-ups by
 * their position in the bar, so the menu's order and the position constants must agree.
 */
#include "card/shell/card_menus.h"

#include "dbshell/shell/data_window.h"
#include "dbshell/shell/shell_program.h"

#include <QAction>
#include <QMenu>
#include <map>

namespace orvessa::card {

namespace {

using ui::Gadget;
using ui::MenuItem;

// A default MenuItem, without id, text or children, marks a separator.
const MenuItem Separator{};

Gadget button(int id, int bitmap, const char *hint) { return {Gadget::Button, id, bitmap, hint}; }

void enablePopup(ui::FrameWindow &frame, int position, bool on) {
    // A position without a pop-up is passed over.
    if (QMenu *popup = frame.popupMenu(position))
        popup->menuAction()->setEnabled(on);
}

} // namespace

// Items with id 0 carry a pop-up instead of a command. Moving a top-level entry shifts the
// positions UpdateMenuBar uses, so its constants must move too.
std::vector<MenuItem> DatabaseMenu() {
    return {
        {0,
         "&General",
         {{CmPreferences, "&Downloading"},
          Separator,
          {0, "&Defaults", {{CmCardDefaults, "&Card Defaults"}, {CmMiscFieldNames, "&Misc Field Names"}}},
          Separator,
          {CmOperators, "&Operators"},
          Separator,
          {CmExit, "E&xit"}}},
        {0, "&Cards", {{CmCards, "&Cards"}, {CmCardGroups, "Card &Groups"}}},
        {0, "&Access Groups", {{CmAccessGroups, "&Access Groups"}}},
        {0, "&Schedules", {{CmTimeSchedules, "&Time Schedules"}, Separator, {CmHolidays, "&Holidays"}}},
        {0, "&Window", {{CmToHardwareSetup, "To &Hardware Setup"}, {CmToCommander, "To &Commander"}}},
        {0,
         "&Help",
         {{CmHelpContents, "&Contents"},
          {CmHelpSearch, "&Search for Help on..."},
          Separator,
          {CmHelpUsing, "&How to Use Help"},
          Separator,
          {CmAbout, "&About Access Control"}}},
    };
}

// Virtual keys, but for Exit: the characters "x" and "X" with Alt.
std::vector<ui::Accelerator> DatabaseAccelerators() {
    // F2 and F6 both open the operators. Exit is listed with and without Shift, so Alt+X works
    // either way.
    return {{Qt::Key_F9, CmPreferences},
            {Qt::Key_F12, CmCardDefaults},
            {Qt::Key_F10, CmMiscFieldNames},
            {Qt::Key_F2, CmOperators},
            {Qt::Key_F6, CmOperators},
            {Qt::ALT | Qt::Key_X, CmExit},
            {Qt::ALT | Qt::SHIFT | Qt::Key_X, CmExit},
            {Qt::Key_F11, CmNewCard},
            {Qt::Key_F7, CmCards},
            {Qt::Key_F8, CmCardGroups},
            {Qt::Key_F3, CmAccessGroups},
            {Qt::Key_F5, CmTimeSchedules},
            {Qt::Key_F4, CmHolidays}};
}

// The empty gadgets set the groups of buttons apart.
std::vector<Gadget> DatabaseToolBar() {
    return {button(CmNewCard, 801, "New Card"),
            button(CmCards, 800, "Cards"),
            button(CmCardGroups, 802, "Card Groups"),
            Gadget{},
            button(CmAccessGroups, 803, "Access Groups"),
            Gadget{},
            button(CmTimeSchedules, 804, "Time Schedules"),
            button(CmHolidays, 805, "Holidays"),
            Gadget{},
            button(CmHelpContents, 806, "Help Contents"),
            button(CmExit, 807, "Exit")};
}

// Answers 0 for an item without a help number, such as CmOperators. Cards and Card Defaults share
// number 73.
std::uint16_t MenuHelpId(int itemId) {
    static const std::map<int, std::uint16_t> ids{{CmCardDefaults, 73}, {CmMiscFieldNames, 81}, {CmCards, 73},
                                                  {CmCardGroups, 92},   {CmAccessGroups, 94},  {CmTimeSchedules, 76},
                                                  {CmHolidays, 126}};
    const auto it = ids.find(itemId);
    return it == ids.end() ? 0 : it->second;
}

// The list is static, so the returned reference stays valid. CmNewCard asks for the card defaults
// right, not the cards right: an operator with PrivCards alone has the card list but not New Card.
const std::vector<CommandRight> &CommandRights() {
    static const std::vector<CommandRight> rights{
        {CmPreferences, PrivDownloading}, {CmCardDefaults, PrivCardDefaults}, {CmMiscFieldNames, PrivMiscFields},
        {CmOperators, PrivOperators},     {CmNewCard, PrivCardDefaults},      {CmCards, PrivCards},
        {CmCardGroups, PrivCards},        {CmAccessGroups, PrivSchedules},    {CmTimeSchedules, PrivSchedules},
        {CmHolidays, PrivSchedules}};
    return rights;
}

// Position 1 of General is the separator below Downloading: nothing there to grey by bit 0x20.
// The Defaults pop-up is left open, so an operator with bit 0x80 alone still reaches the misc
// field names; its commands grey by their own bits.
void UpdateMenuBar(const DataWindow &window, ui::FrameWindow &frame) {
    // While commands are held, the pop-ups from General to Schedules are closed whatever the
    // rights, and Window and Help stay open. The first call after the hold sets each of the four
    // again from the mask.
    if (window.CommandsHeld()) {
        for (int position = GeneralPopup; position <= SchedulesPopup; ++position)
            enablePopup(frame, position, false);
        return;
    }
    const std::int32_t mask = window.PrivilegeMask();
    // General also holds Exit, so it opens under any mask.
    enablePopup(frame, GeneralPopup, true);
    enablePopup(frame, CardsPopup, (mask & PrivCards) != 0);
    // Access groups have no bit of their own; they open and close together with the schedules.
    enablePopup(frame, AccessGroupsPopup, (mask & PrivSchedules) != 0);
    enablePopup(frame, SchedulesPopup, (mask & PrivSchedules) != 0);
}

} // namespace orvessa::card
