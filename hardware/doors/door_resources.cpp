/*
 * Describes the door editor and the door list as dialog resources and registers them for use by
 * id. The editor is put together as one flat list of controls: the header, then the three tab
 * pages, then the buttons. Position in that list carries the structure, since groups and tabs stay
 * open until their end marker. The ids tie the list to the code that reads the controls, so they
 * must agree with the editor's constants and the form's page lists.
 */
#include "hardware/doors/door_resources.h"

#include "dbshell/shell/config_resources.h"
#include "platform/ui/dialog.h"

#include <mutex>

namespace orvessa {

namespace {

using ui::ControlKind;
using ui::IdNone;

// One row of a response or script column: label, list, and for three events the card box.
void eventRow(std::vector<ui::ControlDef> &c, int label, const char *text, int list, int cardBox = 0) {
    // Pushes label, list and box in that order, so the three belong to one row of the column.
    c.push_back({label, ControlKind::Label, text});
    c.push_back({list, ControlKind::DropDownList, "", ui::StyleSorted, 30, 160});
    // An id of 0 means the event has no card box.
    if (cardBox)
        c.push_back({cardBox, ControlKind::CheckBox, "", ui::StyleBeside});
}

// These controls stand before the tab control and are in none of the page lists, so they stay
// visible on each tab. Network, APM, reader and the point numbers are plain texts: the program
// sets them and the operator cannot type there.
std::vector<ui::ControlDef> header() {
    return {
        {113, ControlKind::Label, "Door Name:"},
        {111, ControlKind::Edit, "", ui::StyleNone, 30},
        {117, ControlKind::Label, "Number:"},
        {116, ControlKind::DropDownList, "", ui::StyleNone, 3},
        {115, ControlKind::Label, "Network:"},
        {114, ControlKind::Text, "", ui::StyleBeside},
        {103, ControlKind::Label, "APM:"},
        {102, ControlKind::Text, "", ui::StyleBeside},
        {119, ControlKind::Label, "Reader:"},
        {118, ControlKind::Text, "", ui::StyleBeside},
        {124, ControlKind::Label, "Strike Point:"},
        {123, ControlKind::Text, "", ui::StyleBeside},
        {130, ControlKind::Label, "Switch Point:"},
        {129, ControlKind::Text, "", ui::StyleBeside},
        {109, ControlKind::Label, "Egress Pt.:"},
        {108, ControlKind::Text, "", ui::StyleBeside},
    };
}

void doorPage(std::vector<ui::ControlDef> &c) {
    // The ids match page 0 of the door form. The strike type list is sorted, so its order differs
    // from the order in which the types are added: "Fixed" comes before "Memory". Code should
    // therefore go by an entry's text and not by its position. The two time edits take two
    // characters, in line with the limit of 99 seconds.
    const std::vector<ui::ControlDef> page = {
        {132, ControlKind::Label, "Open Schedule: "},
        {131, ControlKind::DropDownList, "", ui::StyleSorted, 30, 160},
        {105, ControlKind::Label, "Door &Position Shunt Schedule:"},
        {104, ControlKind::DropDownList, "", ui::StyleSorted, 30, 160},
        {168, ControlKind::GroupBox, "Strike"},
        {128, ControlKind::Label, "Strike Type:"},
        {127, ControlKind::DropDownList, "", ui::StyleSorted, 30},
        {126, ControlKind::Label, "Strike Time (sec) :"},
        {125, ControlKind::Edit, "", ui::StyleNone, 2},
        {101, ControlKind::Label, "A&jar Time    (sec) :"},
        {100, ControlKind::Edit, "", ui::StyleNone, 2},
        {IdNone, ControlKind::EndGroup},
        {106, ControlKind::CheckBox, "Denied &Access Indicator"},
        {120, ControlKind::CheckBox, "Red/Green Reader LED"},
        {122, ControlKind::GroupBox, "Status"},
        {107, ControlKind::CheckBox, "&Disabled"},
        {121, ControlKind::CheckBox, "S&hunted"},
        {110, ControlKind::CheckBox, "Reader &Locked"},
        {IdNone, ControlKind::EndGroup},
    };
    c.insert(c.end(), page.begin(), page.end());
}

// The ids run from 133 to 152 with 169 and 170 added, the same set the form puts on page 1. A new
// control needs an id in that set or a change there.
void responsePage(std::vector<ui::ControlDef> &c) {
    c.push_back({170, ControlKind::GroupBox, "Event Responses"});
    c.push_back({169, ControlKind::Text, ""});
    c.push_back({149, ControlKind::Text, "Display       Card Graphic"});
    // The first three events have a card box; together these boxes make up the Show Badge value of
    // the door row.
    eventRow(c, 151, "Valid Access:", 150, 152);
    eventRow(c, 147, "Invalid Access:", 146, 148);
    eventRow(c, 140, "Duress:", 139, 141);
    eventRow(c, 134, "Door Ajar:", 133);
    eventRow(c, 143, "Door Forced:", 142);
    eventRow(c, 136, "Door Closed:", 135);
    eventRow(c, 138, "Commanded:", 137);
    // Not an event: the row helper is reused for the door's graphic, whose list is saved in the
    // Graphic field.
    eventRow(c, 145, "&Graphic:", 144);
    c.push_back({IdNone, ControlKind::EndGroup});
}

// Labels have the even ids and lists the odd ones, from 154 to 167, and with the group box 153
// they fill page 2. The order of events is the same as on the response page.
void scriptPage(std::vector<ui::ControlDef> &c) {
    c.push_back({153, ControlKind::GroupBox, "Event Scripts"});
    eventRow(c, 154, "Valid Access:", 155);
    eventRow(c, 156, "Invalid Access:", 157);
    eventRow(c, 158, "Duress:", 159);
    eventRow(c, 160, "Door Ajar:", 161);
    eventRow(c, 162, "Door Forced:", 163);
    eventRow(c, 164, "Door Closed:", 165);
    eventRow(c, 166, "Commanded:", 167);
    c.push_back({IdNone, ControlKind::EndGroup});
}

ui::DialogResource doorEditor() {
    std::vector<ui::ControlDef> c = header();
    // The pages must lie between the tab control and its end marker; the buttons follow the
    // marker, so they stay outside the tabs.
    c.push_back({178, ControlKind::TabControl});
    doorPage(c);
    responsePage(c);
    scriptPage(c);
    c.push_back({IdNone, ControlKind::EndTabs});
    c.push_back({ui::IdOk, ControlKind::DefaultButton, "&OK"});
    c.push_back({ui::IdCancel, ControlKind::PushButton, "&Cancel"});
    c.push_back({9, ControlKind::PushButton, "&Help"});
    return {kDoorEditDialog, "Door Configuration", c};
}

// Edit is the default button here, not OK, so Enter opens the door instead of closing the list.
ui::DialogResource doorList() {
    return {kDoorListDialog,
            "Doors",
            {
                {510, ControlKind::Text, ""},
                {512, ControlKind::Placeholder, "", ui::StyleNone, 0, 40, 40},
                {IdNone, ControlKind::Label, "Ne&twork"},
                {505, ControlKind::DropDownList, "", ui::StyleSorted, 31},
                {IdNone, ControlKind::Label, "&APM"},
                {506, ControlKind::DropDownList, "", ui::StyleSorted, 31},
                {500, ControlKind::Placeholder, "", ui::StyleNone, 0, 400, 200},
                {190, ControlKind::Label, "Reader Address :"},
                {189, ControlKind::Text, "", ui::StyleNone, 4},
                {501, ControlKind::DefaultButton, "&Edit..."},
                {502, ControlKind::PushButton, "&New..."},
                {503, ControlKind::PushButton, "&Delete"},
                {ui::IdOk, ControlKind::PushButton, "&OK"},
            }};
}

} // namespace

// May be called repeatedly and from several threads: the registration is done once, and other
// callers wait until it has finished. If it throws, the flag stays unset and the next call tries
// again.
void RegisterDoorResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterConfigResources();
        ui::registerDialogResource(doorEditor());
        ui::registerDialogResource(doorList());
    });
}

} // namespace orvessa
