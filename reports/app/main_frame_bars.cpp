// The main frame's menu (resource 2), tool bar and status bar.
#include "platform/ui/frame.h"
#include "reports/app/report_ids.h"
#include "reports/app/report_table.h"
#include "reports/print_view.h"

namespace orvessa::reports {

namespace {

// Status bar indicators: Caps Lock, Num Lock and Scroll Lock.
constexpr int ID_INDICATOR_CAPS = 0xE701;
constexpr int ID_INDICATOR_NUM = 0xE702;
constexpr int ID_INDICATOR_SCRL = 0xE703;

// One item per kReports entry, in table order, so a row added there shows up in the menu without a
// change here.
std::vector<ui::MenuItem> ReportsPopup() {
    std::vector<ui::MenuItem> items;
    for (const ReportEntry &r : kReports)
        items.emplace_back(r.commandId, r.menuText);
    return items;
}

ui::Gadget Button(int id, int image, const std::string &hint) { return {ui::Gadget::Button, id, image, hint}; }
// An empty initializer gives a default Gadget, which stands for a separator in the tool bar list.
ui::Gadget Separator() { return {}; }
// The report number is used directly as an index into kReports without a range check, so the Rpt
// constants must keep the order of the table's rows.
ui::Gadget ReportButton(int report, int image) {
    const ReportEntry &r = kReports[static_cast<std::size_t>(report)];
    return Button(r.commandId, image, r.title);
}

} // namespace

// Popups carry the id 0 and get their children from the nested list; an empty entry is a default
// MenuItem that divides groups of commands. The Reports popup is filled from kReports at each
// call.
std::vector<ui::MenuItem> MainFrameMenu() {
    return {
        {0, "&File",
         {{ID_FILE_PRINT, "&Print...\tCtrl+P"},
          {ID_FILE_PRINT_PREVIEW, "Print Pre&view"},
          {ID_FILE_PRINT_SETUP, "P&rint Setup..."},
          {},
          {ID_ARCHIVE, "&Archive"},
          {},
          {ID_APP_EXIT, "E&xit"}}},
        {0, "&Reports", ReportsPopup()},
        {0, "F&ormat", {{ID_FORMAT_FONTS, "&Fonts..."}}},
        {0, "&Window", {{ID_WINDOW_CASCADE, "&Cascade"}, {ID_WINDOW_TILE_HORZ, "&Tile"}, {ID_WINDOW_ARRANGE, "&Arrange Icons"}, {}}},
        {0, "&Help",
         {{ID_HELP_INDEX, "&Contents"},
          {ID_HELP_SEARCH, "&Search for Help on ..."},
          {ID_HELP_USING, "&How to use Help"},
          {},
          {ID_APP_ABOUT, "&About Report Manager"}}},
    };
}

// The list order is the order of the buttons. Report buttons take their command id from kReports,
// as the Reports menu does, so enabling a command reaches its button and its menu item alike.
std::vector<ui::Gadget> MainFrameGadgets() {
    return {
        Button(ID_FILE_PRINT, ToolPrint, "Print"),
        Button(ID_FILE_PRINT_PREVIEW, ToolPreview, "Print Preview"),
        Separator(),
        Separator(),
        ReportButton(RptCardholder, ToolCardholder),
        ReportButton(RptAccess, ToolAccess),
        Separator(),
        ReportButton(RptCardStates, ToolCardStates),
        ReportButton(RptCardDifference, ToolCardDiff),
        ReportButton(RptPointStates, ToolPointStates),
        Separator(),
        ReportButton(RptCardEvents, ToolCardEvents),
        ReportButton(RptPointEvents, ToolPointEvents),
        ReportButton(RptSystemEvents, ToolSystemEvents),
        Separator(),
        ReportButton(RptOperator, ToolOperator),
        ReportButton(RptSystem, ToolSystem),
        Separator(),
        Separator(),
        Button(ID_HELP_INDEX, ToolHelp, "Help Contents"),
        Button(ID_APP_EXIT, ToolExit, "Exit"),
    };
}

// The indicators are added in the order of the list: Caps Lock, Num Lock, Scroll Lock.
void AddStatusIndicators(ui::DecoratedFrame &frame) {
    for (int id : {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL})
        frame.addStatusGadget(id, 4);
}

} // namespace orvessa::reports
