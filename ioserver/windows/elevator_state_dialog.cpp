/*
 * Shows an elevator panel's floors with their states and sends the operator's reload, restart and
 * initialise choices to the panel. The constructor ties each button to a handler that receives the
 * APM; fillPoints builds the floor list from the point rows, and CmApmEnabled follows the enable
 * box. The handlers build on one another: "Reload All" and "Initialize" go through
 * CmReloadTimeSchedules for its type check, but call the APM directly for cards, so the operator
 * answers one question, not two.
 */
#include "ioserver/windows/elevator_state_dialog.h"

#include "ioserver/points/elevator.h"
#include "ioserver/panels/panel_rows.h"
#include "platform/ui/list_controls.h"

#include <cstdio>
#include <cstdlib>

namespace orvessa {

namespace {

using ui::ControlKind;
using ui::IdNone;

} // namespace

const ui::DialogResource &ApmIOElevatorDialog::Resource() {
    static const ui::DialogResource resource{
        kResourceId,
        "Elevator",
        {
            {IdNone, ControlKind::Label, "Elevator"},
            {ID_NAME, ControlKind::Text, "Text14", ui::StyleBeside, kNameLength, 200},
            {IdNone, ControlKind::Label, "Type:"},
            {ID_TYPE, ControlKind::Text, "Text15", ui::StyleBeside, 0, 200},
            {IdNone, ControlKind::Label, "Address:"},
            {ID_ADDRESS, ControlKind::Text, "Text16", ui::StyleBeside, 0, 200},
            {IdNone, ControlKind::Text, "#"},
            {IdNone, ControlKind::Label, "Floors:"},
            {ID_FLOORS, ControlKind::ListBox, "", ui::StyleSorted, 0, 300, 160},
            {ID_ENABLED, ControlKind::CheckBox, "APM Enabled"},
            {ID_RELOAD_ALL, ControlKind::PushButton, "Reload All"},
            {ID_RELOAD_HOLIDAYS, ControlKind::PushButton, "Reload Holidays"},
            {ID_RELOAD_SCHEDULES, ControlKind::PushButton, "Reload Time Schedules"},
            {ID_RELOAD_CARDS, ControlKind::PushButton, "Reload Cards"},
            {ID_WARM_RESTART, ControlKind::PushButton, "Warm Restart"},
            {ID_COLD_RESTART, ControlKind::PushButton, "Cold Restart"},
            {ID_INITIALIZE, ControlKind::PushButton, "Initialize"},
            {ui::IdOk, ControlKind::DefaultButton, "OK"},
        }};
    return resource;
}

ApmIOElevatorDialog::ApmIOElevatorDialog(QWidget *parent, IOElevator &elevator)
    : ApmPropertiesDialog(parent, elevator, Resource()) {
    // The handlers are members taking the APM, not plain button slots; the two restarts use the
    // base dialog's handlers.
    respondWithApm(ID_RELOAD_ALL, &ApmIOElevatorDialog::CmReloadAll);
    respondWithApm(ID_RELOAD_HOLIDAYS, &ApmIOElevatorDialog::CmReloadHolidays);
    respondWithApm(ID_RELOAD_SCHEDULES, &ApmIOElevatorDialog::CmReloadTimeSchedules);
    respondWithApm(ID_RELOAD_CARDS, &ApmIOElevatorDialog::CmReloadCards);
    respondWithApm(ID_COLD_RESTART, &ApmPropertiesDialog::CmColdRestart);
    respondWithApm(ID_WARM_RESTART, &ApmPropertiesDialog::CmWarmRestart);
    respondWithApm(ID_INITIALIZE, &ApmIOElevatorDialog::CmInitialize);
}

// Floors are the output rows; the two-digit floor number keeps the sorted list in floor order.
void ApmIOElevatorDialog::fillPoints(IOApm &apm) {
    const std::string network = NetworkOf(apm);
    for (const pxPointRecord &row : PointRowsOf(apm.name(), network)) {
        if (std::string(row.Text("Type")) != "Output")
            continue;
        char number[16];
        // Output addresses start above 304: address "305" becomes floor "01" and "316" becomes
        // "12". Without the leading zero, a text sort would put 10 before 2.
        std::snprintf(number, sizeof number, "%02d", std::atoi(row.Text("Address")) - 304);
        std::string line = std::string(number) + "   " + row.Text("Name") + "    ";
        // A floor without an output row is still listed, only without a state word after its name.
        if (pxOutputPointRecord output; FindOutputPointRow(row.Text("Name"), apm.name(), network, output))
            line += stateWord(std::atoi(row.Text("Current State")), output, true);
        control<ui::ListBox>(ID_FLOORS)->AddString(QString::fromStdString(line));
    }
}

void ApmIOElevatorDialog::CmApmEnabled() {
    IOApm &apm = *Apm();
    // The box already shows the new state here, so a ticked box means a change from "N" to "Y" and
    // a cleared one the reverse.
    const bool on = enabledChecked();
    changeEnabled(apm, on ? "N" : "Y", on ? "Y" : "N");
    if (on)
        apm.Enable();
    else
        apm.Disable();
    // The reload buttons are set last, to match the new state of the box.
    enableReloads(on);
}

void ApmIOElevatorDialog::CmReloadTimeSchedules(IOApm &apm) {
    // For a row of another type this does nothing and gives no message, also when called from
    // CmReloadAll or CmInitialize.
    if (rowType() == "4420k")
        apm.ReloadTimeSchedules();
}

void ApmIOElevatorDialog::CmReloadHolidays(IOApm &apm) { apm.ReloadHolidays(); }

void ApmIOElevatorDialog::CmReloadCards(IOApm &apm) {
    if (confirmed("Are you sure you want to reload cards?"))
        apm.ReloadCards();
}

void ApmIOElevatorDialog::CmReloadAll(IOApm &apm) {
    if (!confirmed("Are you sure?"))
        return;
    // Called through the dialog rather than on the APM, to keep the type check.
    CmReloadTimeSchedules(apm);
    apm.ReloadHolidays();
    apm.ReloadCards();
}

void ApmIOElevatorDialog::CmInitialize(IOApm &apm) {
    if (!confirmed("Are you sure?"))
        return;
    // Only the row's existence matters here, its contents are not used; without a row, neither the
    // flags nor the panel are touched.
    if (pxAPMRecord row; !FindApmRow(apm.name(), NetworkOf(apm), row))
        return;
    debugMark("Initialize Start\r\n");
    // The flags are written before the panel is initialised, and the reloads come after it.
    SetApmFlags(apm.name(), NetworkOf(apm), "N", "Y");
    apm.Initialize();
    CmReloadTimeSchedules(apm);
    apm.ReloadCards();
    debugMark("Initialize End\r\n");
}

} // namespace orvessa
