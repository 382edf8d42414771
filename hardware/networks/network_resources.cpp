/*
 * Describes the network dialogs and their time-zone choices as data and hands them to the string
 * and dialog registries. Each builder function returns one dialog: its id, its title and its
 * controls row by row. The builders run only from RegisterNetworkResources, which does its work
 * once however many dialogs call it.
 */
#include "hardware/networks/network_resources.h"

#include "dbshell/shell/config_resources.h"
#include "platform/resources/resources.h"
#include "platform/ui/dialog.h"

#include <mutex>

namespace orvessa {

namespace {

using ui::ControlKind;
using ui::IdNone;

// The ids follow a pattern: 3001 is no difference, then each further hour takes two ids, ahead
// before behind. Counting from 3001 as 0, an odd place k is (k + 1) / 2 hours ahead and an even
// one k / 2 behind: 3006 is place 5, three ahead, and 3017 is place 16, eight behind. One more
// hour needs a pair of entries and kTimeZoneCount raised by two.
constexpr res::StringEntry kTimeZones[] = {
    {3001, " 0 Same Time"},       {3002, "+1 hour (ahead)"},   {3003, "-1 hour (behind)"},
    {3004, "+2 hours (ahead)"},   {3005, "-2 hours (behind)"}, {3006, "+3 hours (ahead)"},
    {3007, "-3 hours (behind)"},  {3008, "+4 hours (ahead)"},  {3009, "-4 hours (behind)"},
    {3010, "+5 hours (ahead)"},   {3011, "-5 hours (behind)"}, {3012, "+6 hours (ahead)"},
    {3013, "-6 hours (behind)"},  {3014, "+7 hours (ahead)"},  {3015, "-7 hours (behind)"},
    {3016, "+8 hours (ahead)"},   {3017, "-8 hours (behind)"},
};

// The ids are the link to the code behind the form and do not follow the order of the rows, so a
// row can move but its id has to stay. No two captions here share a letter after the ampersand (N,
// S, P, E, D, Y, R, B, T, I, O, C, H); a new caption needs a letter still free, or one key would
// stand for two controls.
ui::DialogResource networkEditor() {
    return {kNetworkEditDialog,
            "Network",
            {
                {IdNone, ControlKind::Label, "&Name :"},
                {123, ControlKind::Edit, "", ui::StyleNone, 30},
                {IdNone, ControlKind::Label, "Connect &Sched :"},
                {109, ControlKind::DropDownList, "", ui::StyleSorted, 30},
                {IdNone, ControlKind::Label, "&Protocol :"},
                {119, ControlKind::DropDownList, "", ui::StyleNone, 10},
                {135, ControlKind::Text, "Version", ui::StyleBeside, 0, 90},
                {IdNone, ControlKind::Label, "Sit&e Code :"},
                {102, ControlKind::Edit, "", ui::StyleNone, 10},
                {150, ControlKind::CheckBox, "No Site Code", ui::StyleBeside},
                {IdNone, ControlKind::Label, "&Description "},
                {127, ControlKind::MultiLineEdit, "", ui::StyleNone, 250, 0, 64},
                {901, ControlKind::GroupBox, "Communications"},
                {IdNone, ControlKind::Label, "T&ype :"},
                {113, ControlKind::DropDownList, "", ui::StyleNone, 10},
                {IdNone, ControlKind::Label, "Comm Po&rt :"},
                {104, ControlKind::DropDownList, "", ui::StyleSorted, 10},
                {106, ControlKind::CheckBox, "On Digi Board", ui::StyleBeside},
                {IdNone, ControlKind::Label, "&Baud Rate :"},
                {145, ControlKind::DropDownList, "", ui::StyleNone, 6},
                {108, ControlKind::GroupBox, "TCP/IP"},
                {101, ControlKind::CheckBox, "Use TCP/IP"},
                {IdNone, ControlKind::Label, "IP Address:"},
                {107, ControlKind::Edit, "", ui::StyleNone, 15},
                {IdNone, ControlKind::Label, "Port Number:"},
                {105, ControlKind::Edit, "", ui::StyleNone, 4},
                {146, ControlKind::GroupBox, "Dialup Connections"},
                {122, ControlKind::Label, "&Time Zone :"},
                {126, ControlKind::DropDownList, "", ui::StyleNone, 20},
                {144, ControlKind::Label, "D&ial-Out String :"},
                {155, ControlKind::Edit, "", ui::StyleUpperCase, 20},
                {IdNone, ControlKind::EndGroup},
                {ui::IdOk, ControlKind::DefaultButton, "&OK"},
                {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
                {9, ControlKind::PushButton, "&Help"},
            }};
}

// The texts 134 and 114 carry no wording here, so what they show has to come from the code that
// runs the dialog. Edit is the default button, not OK: Enter presses Edit instead of closing the
// list.
ui::DialogResource networkList() {
    return {kNetworkListDialog,
            "Networks",
            {
                {512, ControlKind::Placeholder, "", ui::StyleNone, 0, 40, 40},
                {500, ControlKind::Placeholder, "", ui::StyleSorted, 0, 300, 220},
                {IdNone, ControlKind::GroupBox, "Network Type"},
                {134, ControlKind::Text, "", ui::StyleNone, 0, 260},
                {114, ControlKind::Text, "", ui::StyleNone, 0, 260},
                {IdNone, ControlKind::EndGroup},
                {501, ControlKind::DefaultButton, "&Edit..."},
                {502, ControlKind::PushButton, "&New..."},
                {503, ControlKind::PushButton, "&Delete"},
                {ui::IdOk, ControlKind::PushButton, "&OK"},
            }};
}

// The question is answered by the button itself, 110 or 111, with no separate choice to confirm.
// Cancel keeps its standard id, so backing out can be told from both answers.
ui::DialogResource networkType() {
    return {kNetworkTypeDialog,
            "Network Type",
            {
                {110, ControlKind::DefaultButton, "&Direct Network"},
                {111, ControlKind::PushButton, "Dial &Up Network"},
                {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
            }};
}

} // namespace

// A second thread calling meanwhile waits until the first has finished. If a registration throws,
// the flag stays unset and the next call runs the whole block again.
void RegisterNetworkResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Brings in the shared configuration resources as well, so a network dialog needs only
        // this one call.
        RegisterConfigResources();
        res::registerStrings(kTimeZones);
        ui::registerDialogResource(networkEditor());
        ui::registerDialogResource(networkList());
        ui::registerDialogResource(networkType());
    });
}

} // namespace orvessa
