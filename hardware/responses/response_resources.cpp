/*
 * Holds the texts and dialog layouts of the event response form and the CCTV setup, and registers
 * them for lookup by number. The layouts are plain data built by two functions;
 * RegisterResponseResources hands them over together with the strings. Control ids are written as
 * literals and must agree with ResponseForm::Control, through which the form finds its controls.
 */
#include "hardware/responses/response_resources.h"

#include "dbshell/shell/config_resources.h"
#include "platform/resources/resources.h"
#include "platform/ui/dialog.h"

#include <mutex>

namespace orvessa {

namespace {

using ui::ControlKind;
using ui::IdNone;

// The priority words must keep consecutive numbers in this order: the form loads them as
// kFirstPriorityString + i, and the position a word gets is what the stored digit means.
constexpr res::StringEntry kStrings[] = {
    {865, "To DELETE this Exception you must first : \n    a) Remove it from all points using it."},
    {3026, "Urgent"},
    {3027, "High"},
    {3028, "Medium"},
    {3029, "Low"},
    {3030, "None"},
};

// Shared by the name edit and the three name lists, so that they come out equally wide.
constexpr int ListWidth = 220;

// The two priority lists must stay unsorted. In alphabetical order "High" would come first and a
// stored "1" would select it instead of "Urgent". The name lists can be sorted because they are
// stored by text, not by position.
ui::DialogResource responseForm() {
    return {kResponseEditDialog,
            "Response Definition",
            {
                {IdNone, ControlKind::Label, "&Name :"},
                {130, ControlKind::Edit, "", ui::StyleNone, 30, ListWidth},
                {133, ControlKind::CheckBox, "&Log"},
                {IdNone, ControlKind::Text, "(Printer)", ui::StyleBeside},
                {134, ControlKind::CheckBox, "&History"},
                {IdNone, ControlKind::Text, "(Disk)", ui::StyleBeside},
                {142, ControlKind::CheckBox, "&Alert"},
                {IdNone, ControlKind::Text, "(Screen)", ui::StyleBeside},
                {132, ControlKind::CheckBox, "CCT&V"},
                {1001, ControlKind::Text, "(Camera)", ui::StyleBeside},
                {1002, ControlKind::PushButton, "CCTV Set&up...", ui::StyleBeside},
                {IdNone, ControlKind::GroupBox, "Alert Priority"},
                {611, ControlKind::Label, "&Initial :"},
                {150, ControlKind::DropDownList, "", ui::StyleNone, 10},
                {612, ControlKind::Label, "&Persistent :"},
                {151, ControlKind::DropDownList, "", ui::StyleNone, 10},
                {IdNone, ControlKind::GroupBox, "&Graphic Name"},
                {207, ControlKind::DropDownList, "", ui::StyleSorted, 30, ListWidth},
                {609, ControlKind::PushButton, "To G&raphics...", ui::StyleBeside},
                {617, ControlKind::CheckBox, "Automatic Graphic &Display"},
                {IdNone, ControlKind::GroupBox, "&Instruction Name"},
                {208, ControlKind::DropDownList, "", ui::StyleSorted, 30, ListWidth},
                {610, ControlKind::PushButton, "To Instr&uctions...", ui::StyleBeside},
                {IdNone, ControlKind::GroupBox, "Script Name"},
                {136, ControlKind::DropDownList, "", ui::StyleSorted, 30, ListWidth},
                {137, ControlKind::PushButton, "To Scripts...", ui::StyleBeside},
                {IdNone, ControlKind::EndGroup},
                {135, ControlKind::PushButton, "&Where Used"},
                {ui::IdOk, ControlKind::DefaultButton, "&OK"},
                {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
                {9, ControlKind::PushButton, "&Help"},
            }};
}

// The group is ended before "&OK" and "&Cancel", so the two buttons do not belong to "State".
ui::DialogResource cctvSetup() {
    return {kCctvSetupDialog,
            "CCTV Setup",
            {
                {IdNone, ControlKind::Label, "Alarm Number"},
                {110, ControlKind::DropDownList, "", ui::StyleNone, 3},
                {901, ControlKind::GroupBox, "State"},
                {106, ControlKind::RadioButton, "&Set"},
                {107, ControlKind::RadioButton, "&Reset"},
                {108, ControlKind::RadioButton, "&Bypass"},
                {109, ControlKind::RadioButton, "R&estore"},
                {IdNone, ControlKind::EndGroup},
                {ui::IdOk, ControlKind::DefaultButton, "&OK"},
                {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
            }};
}

} // namespace

void RegisterResponseResources() {
    static std::once_flag once;
    // Dialogs may call this repeatedly; the work is done once even if calls overlap. Should a
    // registration throw, call_once leaves the flag unset and the next call runs the whole block
    // again.
    std::call_once(once, [] {
        RegisterConfigResources();
        res::registerStrings(kStrings);
        ui::registerDialogResource(responseForm());
        ui::registerDialogResource(cctvSetup());
    });
}

} // namespace orvessa
