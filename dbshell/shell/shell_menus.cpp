/*
 * Supplies the tables that make the shared shell into the hardware-setup program: command lists,
 * menu, tool bar, help contexts and command rights. HardwareSetupProgram gathers them, mostly as
 * function pointers, into one ShellProgram that the shell calls through. Command numbers tie the
 * tables together, so one number has to mean the same command in each of them. The menu is also
 * tied to UpdateMenuBar by position, since that function finds its pop-ups by their place in the
 * bar.
 */
#include "dbshell/shell/shell_menus.h"

#include "common/names.h"
#include "dbshell/shell/data_window.h"
#include "dbshell/shell/shell_program.h"

#include <QAction>
#include <QMenu>
#include <map>

namespace orvessa::shell {

namespace {

using ui::Gadget;
using ui::MenuItem;

// A value-initialized item, placed in the menu between groups of commands.
const MenuItem Separator{};

Gadget button(int id, int bitmap, const char *hint) { return {Gadget::Button, id, bitmap, hint}; }

} // namespace

// The list is built by the lambda at the first call and kept for the life of the program, so
// callers may hold the reference. CommandRights is made from it: a number added here also gets its
// privilege bit there.
const std::vector<int> &ConfigurationCommands() {
    static const std::vector<int> ids = [] {
        std::vector<int> all;
        for (int id : {101, 102, 103, 104, 105, 106})
            all.push_back(id);
        // Both ends are included, 108 and 114; 107 is in none of the runs.
        for (int id = 108; id <= 114; ++id)
            all.push_back(id);
        all.push_back(120);
        // This run goes past the named menu commands 134 to 136 and takes in 137 to 139 as well.
        for (int id = 134; id <= 139; ++id)
            all.push_back(id);
        for (int id = 150; id <= 157; ++id)
            all.push_back(id);
        return all;
    }();
    return ids;
}

const std::vector<int> &AlwaysEnabledCommands() {
    static const std::vector<int> ids{CmShellExit, 202, 203, 204, 205, 206, 207, 208};
    return ids;
}

// The order of the top-level pop-ups matters: UpdateMenuBar counts General as 0, Doors, Points,
// Hardware and Response as 1 to 4, and leaves Window and Help alone. A pop-up put in before
// Response would shift that range. Defaults must likewise stay the first item of General. Entries
// that open a further menu have the number 0 and carry their items as a third member.
std::vector<MenuItem> DatabaseMenu() {
    return {
        {0,
         "&General",
         {{0,
           "&Defaults",
           {{CmDoorDefaults, "&Door Defaults"},
            {CmInputPointDefaults, "&Input Point Defaults"},
            {CmOutputPointDefaults, "&Output Point Defaults"},
            {CmResponseDefaults, "&Response Defaults"},
            Separator,
            {0, "&APM Defaults", {{CmApmDoorDefaults, "&Door"}}},
            {0,
             "&Network Defaults",
             {{CmDirectNetworkDefaults, "&Direct Network"}, {CmDialupNetworkDefaults, "Dial&up Network"}}}}},
          Separator,
          {CmShellExit, "E&xit"}}},
        {0, "&Doors", {{CmDoors, "&Doors"}, {CmDoorGroups, "Door &Groups"}}},
        {0,
         "&Points",
         {{CmInputPoints, "&Input Points"},
          {CmInputPointGroups, "Input Point &Groups"},
          Separator,
          {CmOutputPoints, "&Output Points"},
          {CmOutputPointGroups, "Output Point G&roups"},
          Separator,
          {CmFloorGroup, "&Floor Group"}}},
        {0, "&Hardware", {{CmApms, "&APMs"}, {CmNetworks, "&Networks"}}},
        {0,
         "&Response",
         {{CmResponses, "&Responses"},
          {CmGraphics, "&Graphics"},
          {CmInstructions, "&Instructions"},
          {CmEventControlLanguage, "&Event Control Language"},
          Separator,
          {CmTestResponse, "&Test Response"}}},
        {0, "&Window", {{CmToAccessControl, "To &Access Control"}, {CmToCommander, "To &Commander"}}},
        {0,
         "&Help",
         {{CmShellHelpContents, "&Contents"},
          {CmShellHelpSearch, "&Search for Help on..."},
          {CmShellHelpUsing, "&How to Use Help"},
          Separator,
          {CmShellAbout, "&About Hardware Setup"}}},
    };
}

// Each button uses the number of a command that is also in DatabaseMenu. The empty gadgets split
// the buttons into groups of three, two, one and two.
std::vector<Gadget> DatabaseToolBar() {
    return {button(CmDoors, 850, "Doors"),
            button(CmInputPoints, 851, "Input Points"),
            button(CmOutputPoints, 852, "Output Points"),
            Gadget{},
            button(CmApms, 853, "APMs"),
            button(CmNetworks, 854, "Networks"),
            Gadget{},
            button(CmResponses, 855, "Responses"),
            Gadget{},
            button(CmShellHelpContents, 806, "Help Contents"),
            button(CmShellExit, 807, "Exit")};
}

// Several commands share one context, as 110 and 157 share 1066. A number not in the map gives 0,
// which the shell takes as no help context; among the configuration commands that is so for 153
// and 154.
std::uint16_t MenuHelpId(int itemId) {
    static const std::map<int, std::uint16_t> ids{
        {101, 1077}, {134, 1077}, {102, 1078}, {104, 1078}, {106, 1078}, {120, 1078}, {103, 6},    {135, 6},
        {105, 21},   {136, 21},   {108, 1011}, {137, 1011}, {138, 1011}, {139, 1011}, {150, 1011}, {151, 1011},
        {152, 1011}, {109, 1046}, {155, 1046}, {156, 1046}, {110, 1066}, {157, 1066}, {111, 1072}, {114, 1072},
        {112, 1075}, {113, 1075}};
    const auto it = ids.find(itemId);
    return it == ids.end() ? 0 : it->second;
}

// Bit 0x400 opens the configuration pop-ups; bit 0x800 the Defaults pop-up, whose commands
// still need 0x400.
void UpdateMenuBar(const DataWindow &window, ui::FrameWindow &frame) {
    const std::int32_t mask = window.PrivilegeMask();
    // The test yields 0x400 and not 1 when the bit is set, hence the comparison with zero. A mask
    // of 0x400 alone enables positions 1 to 4 and greys Defaults; 0xC00 enables both.
    const bool configuration = (mask & PrivConfiguration) != 0;
    for (int position = FirstConfigurationPopup; position <= LastConfigurationPopup; ++position)
        if (QMenu *popup = frame.popupMenu(position))
            popup->menuAction()->setEnabled(configuration);
    // Defaults is reached as the first action of the General pop-up, not by a number. The check
    // for an empty list comes first because first() may not be called on one.
    if (QMenu *general = frame.popupMenu(GeneralPopupPosition); general && !general->actions().isEmpty())
        general->actions().first()->setEnabled((mask & PrivDefaults) != 0);
}

// Pairs each number from ConfigurationCommands with the same bit, in the same order, once at the
// first call.
const std::vector<CommandRight> &CommandRights() {
    static const std::vector<CommandRight> rights = [] {
        std::vector<CommandRight> all;
        for (int id : ConfigurationCommands())
            all.push_back({id, PrivConfiguration});
        return all;
    }();
    return rights;
}

} // namespace orvessa::shell

namespace orvessa {

// The values are matched to the members of ShellProgram by position alone, so a member added or
// moved there needs the same change here. The two null pointers differ in effect: the first means
// no accelerators, the last the shell's own main window.
const ShellProgram &HardwareSetupProgram() {
    static const ShellProgram program{ProgramTable[PT_TitleHardware],
                                      ProgramTable[PT_SemHardware],
                                      ProgramTable[PT_ClassHardware],
                                      "TarvikHelp",
                                      1001,
                                      shell::DatabaseMenu,
                                      nullptr, // the program has no accelerators
                                      shell::DatabaseToolBar,
                                      shell::MenuHelpId,
                                      shell::CommandRights,
                                      shell::UpdateMenuBar,
                                      nullptr};
    return program;
}

} // namespace orvessa
