/*
 * Builds the layouts of the APM dialogs as lists of control definitions and hands them to the ui
 * layer. The order of the entries matters: a group or a set of tabs takes in what follows it until
 * its end entry. The large family form is put together from page functions and helpers that append
 * to one list. RegisterApmResources calls the builders, once per run. The ids are what a dialog's
 * code can reach its controls by, so the two must change together.
 */
#include "hardware/apm/apm_resources.h"

#include "dbshell/shell/config_resources.h"
#include "platform/ui/dialog.h"

#include <mutex>

namespace orvessa {

namespace {

using ui::ControlKind;
using ui::IdNone;

// Edit is the default button here and OK a plain one; in the other dialogs OK is the default. The
// network list is sorted, so a position in it says nothing about the order in which names were
// added. "Net&work" has w as its shortcut letter, which leaves N to "&New...".
ui::DialogResource apmList() {
    return {kApmListDialog,
            "APMs",
            {
                {512, ControlKind::Placeholder, "", ui::StyleNone, 0, 40, 40},
                {IdNone, ControlKind::Label, "Net&work :"},
                {247, ControlKind::DropDownList, "", ui::StyleSorted, 31},
                {IdNone, ControlKind::Label, "Protocol :"},
                {140, ControlKind::Text, "", ui::StyleBeside, 0, 90},
                {500, ControlKind::Placeholder, "", ui::StyleNone, 0, 340, 220},
                {IdNone, ControlKind::GroupBox, "Selected APM"},
                {IdNone, ControlKind::Label, "APM Type :"},
                {139, ControlKind::Text, "", ui::StyleBeside, 0, 60},
                {IdNone, ControlKind::Label, "Doors :"},
                {137, ControlKind::Text, "", ui::StyleBeside, 0, 60},
                {IdNone, ControlKind::Label, "Address :"},
                {141, ControlKind::Text, "", ui::StyleBeside, 0, 60},
                {IdNone, ControlKind::EndGroup},
                {501, ControlKind::DefaultButton, "&Edit..."},
                {502, ControlKind::PushButton, "&New..."},
                {503, ControlKind::PushButton, "&Delete"},
                {ui::IdOk, ControlKind::PushButton, "&OK"},
            }};
}

// The three radio buttons stand in one group, so one choice excludes the others. Their ids are
// 106, 107 and 115, so a range check from 106 to 115 would also take in 112, the text after the
// model list. That list is not sorted and keeps the order in which entries are added.
ui::DialogResource apmType() {
    return {kApmTypeDialog,
            "Add APM",
            {
                {901, ControlKind::GroupBox, "APM Setup"},
                {IdNone, ControlKind::Label, "&Model :"},
                {400, ControlKind::DropDownList, "", ui::StyleNone, 31},
                {112, ControlKind::Text, "", ui::StyleBeside, 0, 90},
                {902, ControlKind::GroupBox, "APM Type"},
                {106, ControlKind::RadioButton, "&Single Door APM"},
                {107, ControlKind::RadioButton, "&Dual Door APM"},
                {115, ControlKind::RadioButton, "&Elevator APM"},
                {IdNone, ControlKind::EndGroup},
                {ui::IdOk, ControlKind::DefaultButton, "&OK"},
                {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
                {9, ControlKind::PushButton, "&Help"},
            }};
}

// Many ids are shared with the family editor, but not always for the same kind of control: 234,
// the card capacity, is a drop-down list here and a plain text there, so code that serves both
// forms must not treat it as a list in both. Labels 233 and 239 have ids and can be hidden along
// with their lists; those with IdNone cannot be addressed that way.
ui::DialogResource oldApmEditor() {
    return {kOldApmDialog,
            "Configure Old APM",
            {
                {901, ControlKind::GroupBox, "APM Options"},
                {IdNone, ControlKind::Label, "&Name :"},
                {245, ControlKind::Edit, "", ui::StyleNone, 30},
                {IdNone, ControlKind::Label, "Reader &Address :"},
                {248, ControlKind::DropDownList, "", ui::StyleNone, 3},
                {251, ControlKind::Text, "2nd Reader Address :", ui::StyleBeside},
                {250, ControlKind::Text, "", ui::StyleBeside, 0, 30},
                {IdNone, ControlKind::Label, "Card Ca&pacity :"},
                {234, ControlKind::DropDownList, "", ui::StyleNone, 6},
                {240, ControlKind::CheckBox, "&Egress"},
                {202, ControlKind::CheckBox, "Exit Head &Keypad"},
                {229, ControlKind::CheckBox, "An&ti-Passback"},
                {237, ControlKind::CheckBox, "&Disabled"},
                {254, ControlKind::CheckBox, "&Tamper Alarm"},
                {902, ControlKind::GroupBox, "Additional Settings"},
                {233, ControlKind::Label, "&Buffered Events :"},
                {232, ControlKind::DropDownList, "", ui::StyleNone, 4},
                {239, ControlKind::Label, "Dupl&icate Timeout :"},
                {238, ControlKind::DropDownList, "", ui::StyleNone, 2},
                {244, ControlKind::PushButton, "Occupancy Settin&gs..."},
                {236, ControlKind::PushButton, "&Set Card Format..."},
                {IdNone, ControlKind::EndGroup},
                {ui::IdOk, ControlKind::DefaultButton, "&OK"},
                {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
                {9, ControlKind::PushButton, "&Help"},
            }};
}

// Every control of the three later models; each editor's tab pages show its own.
std::vector<ui::ControlDef> familySettingsPage() {
    // Every label here has an id, so a model's page can show or hide it together with its control.
    // A label added with IdNone could not be told apart from other such entries.
    return {
        {287, ControlKind::GroupBox, "Cards"},
        {233, ControlKind::Label, "&Buffered Events"},
        {232, ControlKind::DropDownList, "", ui::StyleNone, 4},
        {235, ControlKind::Label, "Capacity :"},
        {234, ControlKind::Text, "", ui::StyleBeside, 9, 60},
        {236, ControlKind::PushButton, "Card &Format..."},
        {278, ControlKind::CheckBox, "Enable Limited Use"},
        {IdNone, ControlKind::EndGroup},
        {239, ControlKind::Label, "Dupl&icate Swipe Timeout"},
        {238, ControlKind::DropDownList, "", ui::StyleNone, 2},
        {253, ControlKind::Label, "Additional Sitecodes:"},
        {252, ControlKind::Edit, "", ui::StyleNone, 20},
        {294, ControlKind::CheckBox, "No Site Code"},
        {237, ControlKind::CheckBox, "&Disabled"},
        {254, ControlKind::CheckBox, "&Tamper Alarm"},
        {243, ControlKind::CheckBox, "&Battery"},
        {281, ControlKind::CheckBox, "&Sentinel"},
    };
}

std::vector<ui::ControlDef> familyOptionsPage() {
    // These ids share one dialog with the settings page and the point lists, so a new one must be
    // free in all of them. The EndGroup comes after 285, so the keypad controls below it stand
    // outside the groups.
    return {
        {255, ControlKind::GroupBox, "Egress"},
        {240, ControlKind::CheckBox, "Enable Egress"},
        {241, ControlKind::CheckBox, "Log Egress Events"},
        {242, ControlKind::CheckBox, "No Strike"},
        {256, ControlKind::GroupBox, "Anti-Passback"},
        {229, ControlKind::CheckBox, "Enable Anti-Passback"},
        {231, ControlKind::Label, "Forgive Time:"},
        {230, ControlKind::ComboBox, "", ui::StyleNone, 8},
        {280, ControlKind::Label, "Timed : (min)"},
        {279, ControlKind::ComboBox, "", ui::StyleNone, 3},
        {259, ControlKind::Separator},
        {244, ControlKind::PushButton, "Occupanc&y Settings..."},
        {282, ControlKind::GroupBox, "RF Access"},
        {284, ControlKind::Label, "Min Panic Pulse Time (sec)"},
        {283, ControlKind::ComboBox, "", ui::StyleNone, 3},
        {286, ControlKind::Label, "Max Panic Pulse Time (sec)"},
        {285, ControlKind::ComboBox, "", ui::StyleNone, 3},
        {IdNone, ControlKind::EndGroup},
        {203, ControlKind::CheckBox, "&Keypad"},
        {202, ControlKind::CheckBox, "2nd Reader &Keypad"},
        {205, ControlKind::Label, "Keypad Index"},
        {204, ControlKind::Edit, "", ui::StyleNone, 3},
        {207, ControlKind::Label, "Keypad Disable Schedule"},
        {206, ControlKind::DropDownList, "", ui::StyleNone, 30},
    };
}

// A list with its label and its three buttons.
void familyPointList(std::vector<ui::ControlDef> &c, int label, const char *text, int list, int add, int edit,
                     int remove) {
    // The ids do not follow numeric order: the doors pass 208, 210, 201 and 200 as list, add, edit
    // and remove, so New is 210 and Delete 200. Two swapped ids still compile and give each button
    // the other's id.
    c.push_back({label, ControlKind::Label, text});
    c.push_back({list, ControlKind::ListBox, "", ui::StyleSorted, 0, 220, 120});
    c.push_back({add, ControlKind::PushButton, "New..."});
    c.push_back({edit, ControlKind::PushButton, "Edit...", ui::StyleBeside});
    c.push_back({remove, ControlKind::PushButton, "Delete", ui::StyleBeside});
}

// The totals of inputs or outputs: the module count, then on-board and module columns.
struct FamilyTotals {
    // The fields are filled by position from braces, so one moved or added here shifts the numbers
    // after it. For the inputs 214 is modules, 267 and 268 are the column headings, 263, 261 and
    // 262 the total row, and 266, 264 and 265 the defined row.
    int group;
    const char *title;
    int modulesLabel;
    const char *modulesText;
    int modules, onBoard, module, total, onBoardTotal, moduleTotal, defined, onBoardDefined, moduleDefined;
};

void familyTotals(std::vector<ui::ControlDef> &c, const FamilyTotals &t) {
    // The group is left open so that the caller can add controls of its own to it; the caller must
    // then push the EndGroup.
    c.push_back({t.group, ControlKind::GroupBox, t.title});
    c.push_back({t.modulesLabel, ControlKind::Label, t.modulesText});
    c.push_back({t.modules, ControlKind::DropDownList, "", ui::StyleNone, 3});
    c.push_back({t.onBoard, ControlKind::Text, "On Board"});
    c.push_back({t.module, ControlKind::Text, "Module", ui::StyleBeside});
    // A row starts with a caption without StyleBeside, and its two numbers follow in the order of
    // the headings: on-board, then module.
    c.push_back({t.total, ControlKind::Text, "Total:"});
    c.push_back({t.onBoardTotal, ControlKind::Text, "", ui::StyleBeside, 3, 40});
    c.push_back({t.moduleTotal, ControlKind::Text, "", ui::StyleBeside, 3, 40});
    c.push_back({t.defined, ControlKind::Text, "Defined:"});
    c.push_back({t.onBoardDefined, ControlKind::Text, "", ui::StyleBeside, 3, 40});
    c.push_back({t.moduleDefined, ControlKind::Text, "", ui::StyleBeside, 3, 40});
}

ui::DialogResource familyEditor() {
    // The name and the reader addresses come before the TabControl entry, so they belong to no
    // page. What is appended after it belongs to the tabs until EndTabs.
    std::vector<ui::ControlDef> c = {
        {246, ControlKind::Label, "APM &Name :"},
        {245, ControlKind::Edit, "", ui::StyleNone, 30},
        {249, ControlKind::Label, "Reader &Address :"},
        {248, ControlKind::DropDownList, "", ui::StyleNone, 3},
        {251, ControlKind::Text, "and", ui::StyleBeside},
        {250, ControlKind::Text, "", ui::StyleBeside, 3, 30},
        {260, ControlKind::TabControl},
    };
    const auto add = [&c](const std::vector<ui::ControlDef> &page) { c.insert(c.end(), page.begin(), page.end()); };
    add(familySettingsPage());
    add(familyOptionsPage());
    familyPointList(c, 209, "Doors", 208, 210, 201, 200);
    familyPointList(c, 218, "Input Points", 217, 219, 213, 212);
    familyTotals(c, {257, "Inputs", 215, "Input Modules", 214, 267, 268, 263, 261, 262, 266, 264, 265});
    // Still inside the "Inputs" group that familyTotals opened; the EndGroup below closes it
    // before the output list begins.
    c.push_back({216, ControlKind::Text, "Supervised:"});
    c.push_back({220, ControlKind::CheckBox, " Supervised AP&M Inputs"});
    c.push_back({211, ControlKind::CheckBox, " Supervised M&odule Inputs"});
    c.push_back({IdNone, ControlKind::EndGroup});
    familyPointList(c, 226, "Output Points", 225, 227, 222, 221);
    familyTotals(c, {258, "Outputs", 224, "Output Modules", 223, 275, 276, 271, 269, 270, 274, 272, 273});
    c.push_back({277, ControlKind::Label, "Log Events:"});
    // The check box has no text of its own; label 277 before it serves as its caption.
    c.push_back({228, ControlKind::CheckBox, ""});
    c.push_back({IdNone, ControlKind::EndGroup});
    // EndTabs follows the elevator group, so OK, Cancel and Help stand outside the pages.
    add({
        {288, ControlKind::GroupBox, "Elevator"},
        {290, ControlKind::Label, "Floors Controlled:"},
        {289, ControlKind::ComboBox, "", ui::StyleNone, 2},
        {292, ControlKind::Label, "Pulse Time (sec)"},
        {291, ControlKind::ComboBox, "", ui::StyleNone, 3},
        {293, ControlKind::PushButton, "&Floor Groups"},
        {IdNone, ControlKind::EndGroup},
        {IdNone, ControlKind::EndTabs},
        {ui::IdOk, ControlKind::DefaultButton, "&OK"},
        {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
        {9, ControlKind::PushButton, "&Help"},
    });
    return {kApmFamilyDialog, "Configure APM", c};
}

// An id has its meaning only within one dialog: 202 is the magnetic stripe choice here but a
// keypad check box in both editors. Label 204 has an id, so it can be hidden or disabled along
// with the format text 203.
ui::DialogResource cardFormat() {
    return {kCardFormatDialog,
            "Card Format",
            {
                {903, ControlKind::GroupBox, "Format Type"},
                {101, ControlKind::RadioButton, "&Wiegand"},
                {103, ControlKind::RadioButton, "&Custom Wiegand"},
                {202, ControlKind::RadioButton, "&Magnetic Stripe"},
                {IdNone, ControlKind::EndGroup},
                {204, ControlKind::Label, "Magnetic Stripe Card &Data Format "},
                {203, ControlKind::Edit, "", ui::StyleNone, 60, 320},
                {ui::IdOk, ControlKind::DefaultButton, "&OK"},
                {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
                {9, ControlKind::PushButton, "&Help"},
            }};
}

// The two counts are typed into edit boxes and so arrive as text, while the relay is picked from a
// list whose entries must be added by code, as none are given here.
ui::DialogResource occupancy() {
    return {kOccupancyDialog,
            "4420 Occupancy Settings",
            {
                {IdNone, ControlKind::Label, "&Maximum Occupancy :"},
                {138, ControlKind::Edit, "", ui::StyleNone, 4},
                {IdNone, ControlKind::Label, "&Starting Occupancy :"},
                {136, ControlKind::Edit, "", ui::StyleNone, 4},
                {158, ControlKind::CheckBox, "&Disable Entry Reader on Maximum Count"},
                {IdNone, ControlKind::Label, "Output Relay &Number :"},
                {165, ControlKind::DropDownList, "", ui::StyleNone, 1},
                {ui::IdOk, ControlKind::DefaultButton, "&OK"},
                {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
                {9, ControlKind::PushButton, "&Help"},
            }};
}

} // namespace

void RegisterApmResources() {
    static std::once_flag once;
    // The first call does the work and later ones return at once; a call from another thread
    // meanwhile waits until the first has finished. Should a registration throw, the flag stays
    // unset and the next call runs the whole list again.
    std::call_once(once, [] {
        RegisterConfigResources();
        ui::registerDialogResource(apmList());
        ui::registerDialogResource(apmType());
        ui::registerDialogResource(oldApmEditor());
        ui::registerDialogResource(familyEditor());
        ui::registerDialogResource(cardFormat());
        ui::registerDialogResource(occupancy());
    });
}

} // namespace orvessa
