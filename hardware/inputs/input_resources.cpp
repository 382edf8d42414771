/*
 * Describes the input point editor and the interlock editor as lists of control definitions and
 * registers them under their dialog numbers. The control ids are the link to the dialog classes,
 * which find their controls by them, so an id changed here must change there too. Controls stand
 * in layout order, and each group or tab section stays open until its end marker.
 */
#include "hardware/inputs/input_resources.h"

#include "dbshell/shell/config_resources.h"
#include "hardware/point_groups/member_lists.h"
#include "platform/ui/dialog.h"

#include <mutex>

namespace orvessa {

namespace {

using ui::ControlKind;
using ui::IdNone;

// One state's box: its message, graphic, response and script.
void stateBox(std::vector<ui::ControlDef> &c, int box, const char *caption, const int ids[8]) {
    // The eight ids come in pairs, a label and then its control, in the order message, graphic,
    // response, script. Everything up to the EndGroup entry belongs to this box.
    c.push_back({box, ControlKind::GroupBox, caption});
    c.push_back({ids[0], ControlKind::Label, "Message:"});
    c.push_back({ids[1], ControlKind::Edit, "", ui::StyleNone, 30, 160});
    c.push_back({ids[2], ControlKind::Label, "Graphic:"});
    c.push_back({ids[3], ControlKind::DropDownList, "", ui::StyleSorted, 30, 160});
    c.push_back({ids[4], ControlKind::Label, "Response:"});
    c.push_back({ids[5], ControlKind::DropDownList, "", ui::StyleSorted, 30, 160});
    c.push_back({ids[6], ControlKind::Label, "Script:"});
    c.push_back({ids[7], ControlKind::DropDownList, "", ui::StyleSorted, 30, 160});
    c.push_back({IdNone, ControlKind::EndGroup});
}

// The tab section opens with control 146 and is closed after both state boxes, so name, number,
// network and APM stay outside the pages and the buttons below them.
ui::DialogResource inputEditor() {
    // The number list is not sorted, unlike the schedule list, so it keeps the order in which the
    // editor offers numbers, a point's own number first.
    std::vector<ui::ControlDef> c = {
        {107, ControlKind::Label, "Input Name:"},
        {105, ControlKind::Edit, "", ui::StyleNone, 30},
        {113, ControlKind::Label, "Number:"},
        {112, ControlKind::DropDownList, "", ui::StyleNone, 3},
        {109, ControlKind::Label, "Network:"},
        {108, ControlKind::Text, "", ui::StyleBeside},
        {101, ControlKind::Label, "APM:"},
        {100, ControlKind::Text, "", ui::StyleBeside},
        {146, ControlKind::TabControl},
        {117, ControlKind::Label, "&Shunting Schedule"},
        {116, ControlKind::DropDownList, "", ui::StyleSorted, 30, 160},
        {102, ControlKind::CheckBox, "DIP switch Interloc&ked"},
        {104, ControlKind::PushButton, "Interlock To Output Points...", ui::StyleBeside},
        {115, ControlKind::GroupBox, "Status"},
        {114, ControlKind::CheckBox, "S&hunted"},
        {103, ControlKind::CheckBox, "&Disabled"},
        {IdNone, ControlKind::EndGroup},
    };
    // Here the odd positions hold the ids that InputPointEdit names: 129 message, 127 graphic, 131
    // response and 135 script for the open state, then 120, 118, 122 and 126 for the closed one.
    static const int open[8] = {130, 129, 128, 127, 132, 131, 134, 135};
    static const int closed[8] = {121, 120, 119, 118, 123, 122, 125, 126};
    stateBox(c, 133, "Open", open);
    stateBox(c, 124, "Closed", closed);
    c.push_back({IdNone, ControlKind::EndTabs});
    c.push_back({ui::IdOk, ControlKind::DefaultButton, "&OK"});
    c.push_back({ui::IdCancel, ControlKind::PushButton, "&Cancel"});
    c.push_back({9, ControlKind::PushButton, "&Help"});
    return {kInputEditDialog, "Input Point Configuration", c};
}

ui::DialogResource interlockEditor() {
    std::vector<ui::ControlDef> c = {
        {IdNone, ControlKind::Icon, "LogoIcon"},
        {120, ControlKind::Text, "Point &Name", ui::StyleNone, 120, 520},
    };
    // The two member lists bring their own control definitions; only their captions are given
    // here, and the editor replaces those once it knows which kind of point it lists.
    const std::vector<ui::ControlDef> lists = PointMemberLists::ResourceControls("Points Interlocked:", "Points Avai&lable:");
    c.insert(c.end(), lists.begin(), lists.end());
    c.push_back({ui::IdOk, ControlKind::DefaultButton, "&OK"});
    c.push_back({ui::IdCancel, ControlKind::PushButton, "&Cancel"});
    c.push_back({9, ControlKind::PushButton, "&Help"});
    return {kInterlockDialog, "Output Point Interlocking", c};
}

} // namespace

// May be called before every dialog: call_once lets the first call register and makes later or
// simultaneous ones do nothing more. The shared configuration resources go in first.
void RegisterInputResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterConfigResources();
        ui::registerDialogResource(inputEditor());
        ui::registerDialogResource(interlockEditor());
    });
}

} // namespace orvessa
