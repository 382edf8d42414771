// The point group dialogs as a person sees them: the door group list, a door group's editor with
// two of three doors in the group, the elevator list of a new floor group and that floor group's
// editor with the elevator's floors.
#include "tools/tarvik-screenshots/point_group_shots.h"

#include "common/pxtables/pxtables.h"
#include "dbshell/shell/data_window.h"
#include "hardware/point_groups/point_group_dialog.h"
#include "platform/ui/list_controls.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QDir>
#include <QLineEdit>

namespace orvessa {

namespace {

using namespace shots;

// Adds a door group and an elevator with its floor points, then takes pictures in two rounds, one
// for door groups and one for floor groups. Each round has its own tables, group data and list
// dialog. Dialogs opened through EditRecord are handled by a driver queued beforehand, which saves
// the picture and cancels. The rows must be inserted before the lists are created.
void addPoint(const char *apm, const char *name, const char *type, int address, const char *hash) {
    pxPointRecord row;
    row.SetText("Name", name);
    row.SetText("Network", "Central Plant");
    row.SetText("APM", apm);
    row.SetText("Type", type);
    row.SetText("Address", std::to_string(address));
    row.SetText("Hash Number", hash);
    pxPoint().Insert(row);
}

// Writes the APM, its 4420k row and one output point for each floor. Addresses run from 305 and
// hash numbers from 40, so "Roof", with n = 7, gets address 312 and hash "47". The "Floors" value,
// the name array and the loop bound must all agree on eight.
void addElevator() {
    pxAPMRecord apm;
    apm.SetText("Name", "Tower Lift");
    apm.SetText("Network", "Central Plant");
    apm.SetText("Address", "12");
    apm.SetText("Type", "4420k");
    apm.SetText("Modified", "N");
    pxAPM().Insert(apm);
    pxAPM4420kRecord model;
    model.SetText("Name", "Tower Lift");
    model.SetText("Network", "Central Plant");
    model.SetText("Floors", "8");
    pxAPM4420k().Insert(model);
    const char *floors[] = {"Lobby", "Floor 2", "Floor 3", "Floor 4", "Floor 5", "Floor 6", "Floor 7", "Roof"};
    for (int n = 0; n < 8; ++n)
        addPoint("Tower Lift", floors[n], "Output", 305 + n, std::to_string(40 + n).c_str());
}

// Writes one header row for the group and one member row for each door. They belong together
// through the name "Perimeter" and the type "Access", so both must match in header and members.
void addDoorGroup() {
    pxPointGroupTypeRecord header;
    header.SetText("Name", "Perimeter");
    header.SetText("Type", "Access");
    header.SetText("Hash Number", "1");
    header.SetText("Modified", "N");
    pxPointGroupType().Insert(header);
    for (const auto &[door, apm, hash] : {std::tuple{"Boiler Front", "Boiler House", "5"}, {"Yard Gate", "Yard Gate", "8"}}) {
        pxPointGroupRecord member;
        member.SetText("Name", "Perimeter");
        member.SetText("Point", door);
        member.SetText("APM", apm);
        member.SetText("Network", "Central Plant");
        member.SetText("Type", "Access");
        member.SetText("Hash Number", hash);
        pxPointGroup().Insert(member);
    }
}

// The editor the list opens, shown while the picture is taken, then cancelled.
void shootEditor(PointGroupDialog &list, int mode, const QDir &dir, const char *file, bool &ok,
                 const std::function<void(PointGroupEdit &)> &before = {}) {
    // The driver is queued before EditRecord because it has to be waiting when the editor appears.
    // It casts the dialog straight to PointGroupEdit, so the first dialog EditRecord opens must be
    // the editor.
    ui::queueDialogDriver([&, before, file](ui::Dialog &d) {
        auto &editor = static_cast<PointGroupEdit &>(d);
        if (before)
            before(editor);
        ok = saveFramed(editor, dir, file) && ok;
        editor.closeWindow(ui::IdCancel);
    });
    list.EditRecord(mode);
    // Removes a driver that was not used, so it cannot act on a later dialog of another type.
    ui::clearDialogDrivers();
}

} // namespace

bool SavePointGroupShots(DataWindow &window, const QDir &dir) {
    addDoorGroup();
    addElevator();
    bool ok = true;
    {
        pxPoint points;
        PointGroupTables tables(points);
        PointGroupData data = PointGroupData::DoorGroup();
        PointGroupDialog list(&window, data, tables);
        list.create();
        ok = saveFramed(list, dir, "tarvik-group-list.png") && ok;
        // A row is selected first, so the edit has a group to work on.
        list.List()->SetSelIndex(0);
        shootEditor(list, EditDialog::ModeEdit, dir, "tarvik-group-door.png", ok);
        list.hide();
    }
    {
        pxPoint points;
        PointGroupTables tables(points);
        PointGroupData data = PointGroupData::FloorGroup();
        PointGroupDialog list(&window, data, tables);
        list.create();
        // With no elevator set in the data, a new floor group first asks for one. This driver
        // takes that question's picture and cancels it. The picture is taken even if the list
        // control is not found.
        ui::queueDialogDriver([&](ui::Dialog &select) {
            auto *lines = select.control<ui::ListBox>(202);
            if (lines)
                lines->SetSelIndex(0);
            ok = saveFramed(select, dir, "tarvik-group-elevators.png") && ok;
            select.closeWindow(ui::IdCancel);
        });
        list.EditRecord(EditDialog::ModeNew);
        // The editor of a new floor group of the elevator (kept, as from its APM editor).
        data.network = "Central Plant";
        // Network, APM and keepElevator are set before the second EditRecord, so that it goes to
        // the editor without the elevator question, as shootEditor's cast requires.
        data.apm = "Tower Lift";
        data.keepElevator = 1;
        shootEditor(list, EditDialog::ModeNew, dir, "tarvik-group-floor.png", ok, [](PointGroupEdit &e) {
            e.control<QLineEdit>(PointGroupEdit::NameId)->setText(QStringLiteral("Upper Floors"));
            for (int n = 0; n < 3; ++n) {
                // Picks the last available floor three times. The count is read again each round,
                // so the index stays on the last line if adding a floor shortens the list.
                e.AvailableList()->SetSelIndex(e.AvailableList()->GetCount() - 1);
                e.CmAdd(PointMemberLists::Clicked);
            }
        });
        list.hide();
    }
    return ok;
}

} // namespace orvessa
