// The event responses as a person sees them, on a few rows made for the purpose.
#include "tools/tarvik-screenshots/response_shots.h"

#include "common/pxtables/pxtables.h"
#include "dbshell/shell/data_window.h"
#include "dbshell/dialogs/list_dialogs.h"
#include "hardware/responses/cctv_setup.h"
#include "hardware/responses/response_dialog.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QAbstractButton>
#include <QDir>
#include <functional>

namespace orvessa {

namespace {

using namespace shots;

// Adds two event responses and a few points that use one of them, then takes pictures of the
// response list, both editors, the Where Used list and the CCTV setup. The rows come first, since
// the dialogs are opened on them. The two responses differ in Alert, priorities and instructions
// to show the editor in both states. An extra action can run while an editor is open, which is how
// the Where Used picture is taken from inside the first editor.
void addResponse(pxException &table, const char *name, const char *priority, const char *persistent,
                 const char *alert, const char *graphic, const char *instruction) {
    pxExceptionRecord row;
    row.SetText("Name", name);
    row.SetText("Priority", priority);
    row.SetText("Persistent Priority", persistent);
    row.SetText("Log", "Y");
    row.SetText("History", "Y");
    row.SetText("Alert", alert);
    row.SetText("Graphics", graphic);
    row.SetText("Instructions", instruction);
    row.SetText("Auto Display", "Y");
    table.Insert(row);
}

// Doors and inputs of one APM that name "Forced Door Alarm".
void addUsers() {
    // The response is named five times in three rows: each of the two doors names it for forced
    // open and for ajar, and the input names it once. This gives the Where Used list something to
    // show.
    pxAccessPoint doors;
    for (const char *name : {"East Yard Gate", "Main Lobby"}) {
        pxAccessPointRecord door;
        door.SetText("Name", name);
        door.SetText("Network", "Central Plant");
        door.SetText("APM", "Boiler House");
        door.SetText("Forced Open Exception", "Forced Door Alarm");
        door.SetText("Door Ajar Exception", "Forced Door Alarm");
        doors.Insert(door);
    }
    pxInputPointRecord input;
    input.SetText("Name", "Boiler Room Door");
    input.SetText("Network", "Central Plant");
    input.SetText("APM", "Boiler House");
    input.SetText("Open Exception", "Forced Door Alarm");
    pxInputPoint().Insert(input);
}

// The editor of a response as the list opens it; `act` runs while it is shown.
bool saveEditor(ExceptionsDialog &list, const char *name, const QDir &dir, const char *file,
                const std::function<bool(EditDialog &)> &act = {}) {
    // The response is selected in the list as well as passed by name, so the list behind the
    // editor shows the matching line. PrepareEdit comes before CreateEditor, and Editor() is read
    // only after both.
    list.List()->SetSelIndex(list.List()->FindString(QString::fromLatin1(name), -1));
    list.PrepareEdit(name, EditDialog::ModeEdit);
    list.CreateEditor(name, EditDialog::ModeEdit);
    EditDialog *editor = list.Editor();
    // Without an editor there is nothing to show or close, so the picture counts as failed.
    if (!editor)
        return false;
    editor->create();
    bool ok = saveFramed(*editor, dir, file);
    // The action runs after the editor's own picture and before it closes. It stands left of &&,
    // so it runs even if that picture failed.
    if (act)
        ok = act(*editor) && ok;
    editor->closeWindow(ui::IdCancel);
    return ok;
}

} // namespace

bool SaveResponseShots(DataWindow &window, const QDir &dir) {
    ResponseTables tables;
    addResponse(tables.responses, "Forced Door Alarm", "1", "3", "Y", "East Yard Gates", "Forced Door");
    addResponse(tables.responses, "Night Patrol Check", "4", "0", "N", "Main Lobby", "<none>");
    addUsers();
    bool ok = true;
    ExceptionsDialog list(&window, tables);
    list.create();
    ok = saveFramed(list, dir, "tarvik-responses.png") && ok;
    ok = saveEditor(list, "Forced Door Alarm", dir, "tarvik-response-edit.png", [&dir](EditDialog &editor) {
        // Stays false if the Where Used dialog never opens, so a missing dialog counts as a failed
        // picture.
        bool saved = false;
        // Queued before the click, because the dialog is handled while the click is still running.
        // The driver writes to a local by reference, and that local is read right after the click.
        ui::queueDialogDriver([&](ui::Dialog &dialog) {
            // A line chosen, as the operator chooses one: the box under the list shows its role.
            auto &report = static_cast<TQueryListDialog &>(dialog);
            report.List()->SetSelIndex(1);
            // The selection was made in code, so the change is reported by hand.
            report.EvListNotify(ui::Notify::SelectionChanged);
            saved = saveFramed(report, dir, "tarvik-response-where-used.png", {120, 120});
            report.closeWindow(ui::IdOk);
        });
        editor.control<QAbstractButton>(ResponseForm::WhereUsedId)->click();
        return saved;
    }) && ok;
    ok = saveEditor(list, "Night Patrol Check", dir, "tarvik-response-edit-quiet.png") && ok;
    list.hide();

    // This row is only handed to the dialog and is not inserted into a table. The dialog's parent
    // is the main window, as the list is already hidden.
    pxExceptionRecord row;
    row.SetText("Name", "Forced Door Alarm");
    row.SetText("CCTV String", CctvCommandText(12, 4));
    CCTVSetupDialog cctv(&window, row);
    cctv.create();
    ok = saveFramed(cctv, dir, "tarvik-cctv-setup.png") && ok;
    cctv.closeWindow(ui::IdCancel);
    return ok;
}

} // namespace orvessa
