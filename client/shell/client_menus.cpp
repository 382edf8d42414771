/*
 * Builds the station's menus and tool bars as plain lists of command ids, captions, bitmaps and
 * hints, which the frame turns into real items. No function here keeps state: each call makes a
 * fresh list, and only the station build changes its content, by adding archiving for the
 * commander. Neither greying nor privileges are settled here; the ids are the link to the enablers
 * and handlers that do that. Callers do rely on two positions, the Command popup in the menu and
 * the first gadget of each bar.
 */
#include "client/shell/client_menus.h"

#include "client/shell/client_ids.h"
#include "common/dde/dde_stations.h"

namespace orvessa::client {

namespace {

using ui::Gadget;
using ui::MenuItem;

// A default-made item, with neither command nor caption, stands for the dividing line in the menu
// lists below.
const MenuItem Separator{};

Gadget button(int id, int bitmap, const char *hint) { return {Gadget::Button, id, bitmap, hint}; }
// Each default-made gadget is one separator, so a wider gap is several in a row. They count as
// positions in the bar like buttons do.
void space(std::vector<Gadget> &bar, int count) { bar.insert(bar.end(), static_cast<std::size_t>(count), Gadget{}); }

} // namespace

std::vector<MenuItem> StartMenu() { return {{CmLogonId, "&Logon..."}, {CmStationAboutId, "&About"}}; }

// The order of the popups matters: ApplyOperatorMenus appends the modules item at
// CommandPopupPosition, which is 1, so a popup put in before "&Command" would receive it instead.
// Preview is in the list for every operator and is taken out afterwards unless debug menus are on.
std::vector<MenuItem> ZandrelMenu() {
    // The commander station's build archives from its System menu.
    const bool commander = CurrentStationBuild() == StationBuild::Commander;
    const std::vector<MenuItem> SystemWithArchiving{{CmPreferencesId, "&Preferences"}, {CmArchiveId, "&Archiving"}};
    // The report ids are written as numbers and follow the menu's own order, not the numeric one:
    // 146 stands before 145. The id, not the place, decides which report opens.
    return {
        {0,
         "&General",
         {{CmLogoffId, "&Logoff"}, {CmChangeOperatorId, "Change &Operator..."}, Separator, {CmStationExitId, "E&xit"}}},
        {0,
         "&Command",
         {{CmDoorId, "&Door"},
          {CmInputPointsId, "&Input Points"},
          {CmOutputPointsId, "&Output Points"},
          Separator,
          {CmDoorGroupsId, "Doo&r Groups"},
          {CmInputGroupsId, "I&nput Point Groups"},
          {CmOutputGroupsId, "O&utput Point Groups"},
          Separator,
          {CmPreviewId, "&Preview"}}},
        {0, "&Network", {{CmConnectionsId, "&Connections"}}},
        {0,
         "&Event",
         {{CmAcknowledgeId, "&Acknowledge"},
          {CmFindNewId, "&Find New"},
          Separator,
          {CmCommentId, "&Comment"},
          {CmInstructionsId, "&Instructions"},
          Separator,
          {CmEventGraphicId, "&Event Graphic"},
          {CmCardGraphicId, "Card &Graphic"}}},
        {0,
         "&Reports",
         {{140, "&Cardholder"},
          {141, "&Authorized Access"},
          Separator,
          {142, "Card S&tates"},
          {143, "Card &Difference"},
          {144, "&Point States"},
          Separator,
          {146, "Card &Events"},
          {145, "Point E&vents"},
          {147, "S&ystem Events"},
          Separator,
          {148, "&Operator"},
          {149, "&System"}}},
        {0, "&System", commander ? SystemWithArchiving : std::vector<MenuItem>{{CmPreferencesId, "&Preferences"}}},
        {0, "&Window", {{CmToAccessControlId, "To &Access Control"}, {CmToHardwareSetupId, "To &Hardware Setup"}}},
        {0,
         "&Help",
         {{CmHelpContentsId, "&Contents"},
          {CmHelpSearchId, "&Search for Help on..."},
          Separator,
          {CmHelpUsingId, "&How to Use Help"},
          Separator,
          {CmStationAboutId, commander ? "&About Commander" : "&About Client"}}},
    };
}

Gadget LogonButton() { return button(CmLogonId, BmpLogon, "Logon"); }
Gadget LogoffButton() { return button(CmLogoffId, BmpLogoff, "Logoff"); }

// The command id is the same for each face, so changing the face changes only picture and hint. A
// face that is neither BmpAcknowledge nor BmpClear gets the combined hint.
Gadget AcknowledgeButton(int face) {
    const char *hint = face == BmpAcknowledge ? "Acknowledge" : face == BmpClear ? "Clear" : "Acknowledge and Clear";
    return button(CmAcknowledgeId, face, hint);
}

// The logon button must stay at position 0, where ApplyOperatorMenus swaps it for the logoff
// button. Positions agree between the builds only up to the archiving button: "To Hardware Setup"
// is at 14 on the monitoring client but at 17 on the commander, after one button and two
// separators more.
std::vector<Gadget> TopBarGadgets() {
    std::vector<Gadget> bar{LogonButton()};
    space(bar, 3);
    bar.push_back(button(CmDoorId, BmpDoor, "Door"));
    space(bar, 2);
    bar.push_back(button(CmConnectionsId, BmpConnections, "Connections"));
    space(bar, 2);
    bar.push_back(button(146, BmpCardEvents, "Card Events"));
    bar.push_back(button(140, BmpCardholder, "Cardholder"));
    space(bar, 2);
    if (CurrentStationBuild() == StationBuild::Commander) {
        bar.push_back(button(CmArchiveId, BmpArchiving, "Archiving"));
        space(bar, 2);
    }
    bar.push_back(button(CmToHardwareSetupId, BmpToHardwareSetup, "To Hardware Setup"));
    bar.push_back(button(CmToAccessControlId, BmpToAccessControl, "To Access Control"));
    space(bar, 3);
    bar.push_back(button(CmHelpContentsId, BmpHelp, "Help Contents"));
    bar.push_back(button(CmStationExitId, BmpExit, "Exit"));
    return bar;
}

// The bar starts with the combined acknowledge face, at position 0 where the header promises it.
std::vector<Gadget> BottomBarGadgets() {
    std::vector<Gadget> bar{AcknowledgeButton(BmpAckClear)};
    space(bar, 2);
    bar.push_back(button(CmFindNewId, BmpFindNew, "Find New"));
    space(bar, 3);
    bar.push_back(button(CmCommentId, BmpComment, "Comment"));
    space(bar, 2);
    bar.push_back(button(CmInstructionsId, BmpInstructions, "Instructions"));
    space(bar, 3);
    bar.push_back(button(CmEventGraphicId, BmpEventGraphic, "Event Graphic"));
    space(bar, 1);
    bar.push_back(button(CmCardGraphicId, BmpCardGraphic, "Card Graphic"));
    return bar;
}

} // namespace orvessa::client
