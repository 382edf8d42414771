// The door dialogs as a person sees them: the list of a two-door 4420p's doors, the editor of
// one of them on each of its three pages, and the editor of a door on a 4410.
#include "tools/tarvik-screenshots/door_shots.h"

#include "common/pxtables/pxtables.h"
#include "custlib/tab_sheet.h"
#include "dbshell/shell/data_window.h"
#include "hardware/doors/door_dialog.h"
#include "hardware/doors/door_save.h"
#include "platform/ui/list_controls.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QDir>

namespace orvessa {

namespace {

using namespace shots;

// The APM is filed under "Central Plant", which is not added here. SaveDialogShots inserts that
// network, and main runs it before the door shots.
void addApm(const char *name, const char *address, const char *type, const char *dual) {
    pxAPMRecord apm;
    apm.SetText("Name", name);
    apm.SetText("Network", "Central Plant");
    apm.SetText("Address", address);
    apm.SetText("Type", type);
    apm.SetText("Dual Door", dual);
    pxAPM().Insert(apm);
}

// A door is stored as two rows, a point and a door, tied together by the same name, network and
// APM in fields 0 to 2. Both must get the same three values.
void addDoor(const char *apm, const char *name, int number, const char *hash) {
    DoorRows rows;
    for (pxRecord *row : std::initializer_list<pxRecord *>{&rows.point, &rows.door})
        pxSetText(*row, 0, name), pxSetText(*row, 1, "Central Plant"), pxSetText(*row, 2, apm);
    // Number 1 gives address 20, strike 301, switch 101 and egress 107; any other number is taken
    // as the second door and gives 21, 303, 102 and 108.
    rows.point.SetText("Address", number == 1 ? "20" : "21");
    rows.point.SetText("Type", "Access");
    rows.point.SetText("Hash Number", hash);
    rows.point.SetText("Time Schedule", "<Always>");
    rows.point.SetText("Enabled", "Y");
    rows.door.SetText("Strike Point", number == 1 ? "301" : "303");
    rows.door.SetText("Switch Point", number == 1 ? "101" : "102");
    rows.door.SetText("Egress Point", number == 1 ? "107" : "108");
    rows.door.SetText("Strike Time", "5");
    rows.door.SetText("Ajar Time", "30");
    rows.door.SetText("Memory Strike", "M");
    rows.door.SetText("RedGreen LED", "Y");
    rows.door.SetText("Show Badge", "1");
    std::string failed;
    SaveDoorRows(1, rows, rows, failed);
}

// Selecting from code is followed by a direct call of the matching handler. The network comes
// first, so that the APM list can follow it before the APM is searched for there.
void chooseApm(AccessPointDialog &list, const char *apm) {
    auto *networks = list.control<ui::ComboBox>(AccessPointDialog::NetworkListId);
    networks->SetSelIndex(networks->FindExactString("Central Plant"));
    list.NetworkChanged();
    auto *apms = list.control<ui::ComboBox>(AccessPointDialog::ApmListId);
    apms->SetSelIndex(apms->FindExactString(apm));
    list.ApmChanged();
}

bool saveEditor(AccessPointDialog &list, const char *door, const QDir &dir, std::initializer_list<const char *> files) {
    // When the list refuses the edit, the function stops here, before an editor is created, and
    // the picture counts as not saved.
    if (!list.PrepareEdit(door, EditDialog::ModeEdit))
        return false;
    bool ok = true;
    list.CreateEditor(door, EditDialog::ModeEdit);
    // The cast is needed to reach Tabs(), and holds because the door list's editor is an
    // AccessPointEdit. Editor() is asked only after CreateEditor has run.
    auto *editor = static_cast<AccessPointEdit *>(list.Editor());
    editor->create();
    int tab = 0;
    for (const char *file : files) {
        // The files are matched to pages by order: three names take pages 0, 1 and 2, while the
        // single name given for the 4410 door takes page 0 only.
        editor->Tabs()->setCurrentIndex(tab++);
        ok = saveFramed(*editor, dir, file) && ok;
    }
    editor->closeWindow(ui::IdCancel);
    return ok;
}

} // namespace

// The APMs go in before their doors, and all rows before the list dialog is built. They stay in
// the tables afterwards, and the input shots work on the "Boiler House" APM added here, so its
// name must match the one used there.
bool SaveDoorShots(DataWindow &window, const QDir &dir) {
    addApm("Boiler House", "5", "4420p", "Y");
    addApm("Yard Gate", "8", "4410", "N");
    addDoor("Boiler House", "Boiler Front", 1, "5");
    addDoor("Boiler House", "Boiler Rear", 2, "6");
    addDoor("Yard Gate", "Yard Gate", 1, "8");
    bool ok = true;
    DoorTables tables;
    AccessPointDialog list(&window, tables);
    list.create();
    chooseApm(list, "Boiler House");
    ok = saveFramed(list, dir, "tarvik-door-list.png") && ok;
    ok = saveEditor(list, "Boiler Front", dir,
                    {"tarvik-door-4420p-door.png", "tarvik-door-4420p-responses.png", "tarvik-door-4420p-scripts.png"}) &&
         ok;
    // The same list dialog is turned to the other APM. Without this the "Yard Gate" door would be
    // looked for among the doors of "Boiler House".
    chooseApm(list, "Yard Gate");
    ok = saveEditor(list, "Yard Gate", dir, {"tarvik-door-4410.png"}) && ok;
    list.hide();
    return ok;
}

} // namespace orvessa
