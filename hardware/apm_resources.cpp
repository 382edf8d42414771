/*
 * Describes the APM dialogs as data and registers them with the ui layer. Each builder returns a
 * dialog id, a title and an ordered list of controls, and RegisterApmResources hands the results
 * over once per process. Dialog classes find their controls by the numeric ids given here, so an
 * id must change in both places together. Entries with IdNone carry no id of their own to be
 * looked up by.
 */
#include "hardware/apm_resources.h"

#include "dbshell/config_resources.h"
#include "platform/ui/dialog.h"

#include <mutex>

namespace orvessa {

namespace {

using ui::ControlKind;
using ui::IdNone;

// Edit is the default button here, while OK is a plain push button and there is no Cancel entry.
// The texts 140, 139, 137 and 141 start blank but have ids, so code can fill them. The marked
// letters w, e, n, d and o are distinct: Net&work uses w because n belongs to &New. Keep them so
// when adding a control.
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

// The three radio buttons stand between group box 902 and EndGroup, which keeps them apart from
// the model list above and the buttons below. Text 112 starts blank beside that list.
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

// Labels 233 and 239 have ids, unlike the other labels here, so code can reach them as well as the
// lists they describe. Ids need to be distinct only within one dialog: 202 is a check box here and
// a radio button in the card format dialog, and 901 and 902 also name group boxes in the APM type
// dialog.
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

// The ids match CardFormatDialog::Control. The text of label 204 is only a starting value:
// ShowFormat replaces it with the chosen format's label, and EvWiegand clears it. The edit's
// length limit is likewise set again by ShowFormat, to 60 or 30 characters, each time a format
// with a text is shown.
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

// The ids match MaxOccupancyDialog::Control. That dialog's constructor attaches its own edit and
// combo box objects to 138, 136 and 165, and its setupWindow supplies the relay entries, so the
// list has none here.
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

// Dialog constructors call this each time, before passing their dialog id to the base class, so
// repeated calls must cost little and register nothing twice. With std::call_once, a thread
// arriving during the first run waits until it has finished. Should that run throw, the flag stays
// unset and the next call starts again from the top.
void RegisterApmResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The shared configuration resources go in first, within the same single run, so a caller
        // needs no separate call for them.
        RegisterConfigResources();
        ui::registerDialogResource(apmList());
        ui::registerDialogResource(apmType());
        ui::registerDialogResource(oldApmEditor());
        ui::registerDialogResource(cardFormat());
        ui::registerDialogResource(occupancy());
    });
}

} // namespace orvessa
