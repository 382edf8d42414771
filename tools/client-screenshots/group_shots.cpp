// The group command dialogs and the queued-command preview, for the client's screenshots: a
// door group and an output group dialog, the scheduled group dialog, and the preview of a queue
// whose longest lines run past the list, at its left and scrolled to its right end.
#include "client/shell/client_ids.h"
#include "client/commands/command_group_dialogs.h"
#include "client/commands/command_resources.h"
#include "client/commands/preview_dialog.h"
#include "client/shell/zandrel_window.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "platform/ui/list_controls.h"
#include "tools/client-screenshots/group_shots.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QAbstractButton>
#include <QScrollBar>
#include <QTest>

namespace orvessa::shots {

namespace {

// Inserts the rows the dialogs and the preview are to show: groups of three types, and queued
// commands due from 20 minutes to 25 hours ahead.
void addGroupsAndQueue() {
    pxManager manager("Commander");
    const std::pair<const char *, const char *> groups[] = {{"Front Doors", "Access"},     {"Loading Area", "Access"},
                                                             {"All Exterior Doors", "Access"}, {"Perimeter", "Input"},
                                                             {"Yard Lights", "Output"},    {"Sirens", "Output"}};
    for (const auto &[name, type] : groups) {
        pxPointGroupTypeRecord row;
        row.SetText("Name", name);
        row.SetText("Type", type);
        pxPointGroupType().Insert(row);
    }
    struct Queued {
        int minutes, code;
        const char *address, *param;
    };
    const Queued queued[] = {
        {30, 5, "Plant@Main Building@Front Door", "ADMIN"},
        {90, 3, "Plant@Main Building@Front Door", "ADMIN"},
        {45, 0x2007, "Yard Lights", "ADMIN"},
        {60, 65, "Plant@Warehouse@Loading Dock", "104467"},
        {1500, 0x2010, "All Exterior Doors", "ADMIN"},
        {120, 22, "North Campus Network@Research and Development Annex@Emergency Exit Stairwell B", "ADMIN"},
        {20, 21, "North Campus Network", "ADMIN"},
        {240, 20, "North Campus Network", "ADMIN"},
    };
    // Read once, so all rows share one queue time and their due times differ by exactly the
    // minutes in the table: the 90-minute row falls 5400 seconds after it.
    timedate now;
    for (const Queued &q : queued) {
        pxSchedulerRecord row;
        row.SetText("Execute Time", std::to_string(now.GetSeconds() + 60LL * q.minutes));
        row.SetText("Priority", "1");
        // The network is the part of the address before the first @, so "Plant@Warehouse@Loading
        // Dock" gives "Plant". Without an @, find returns npos and substr keeps the whole text, so
        // "Yard Lights" stands as its own network.
        row.SetText("Network", std::string(q.address).substr(0, std::string(q.address).find('@')));
        row.SetText("Command Code", std::to_string(q.code));
        row.SetText("Address", q.address);
        row.SetText("Long Param", "0");
        row.SetText("String Param", q.param);
        row.SetText("Latency", "0");
        row.SetText("Time In Queue", std::to_string(now.GetSeconds()));
        row.SetText("Retry Count", "0");
        pxScheduler().Insert(row);
    }
}

// Finds a dialog that a menu command has left open, by its type. Hidden ones are passed over, so a
// closed dialog that still exists is not taken for the new one; null means none is showing.
template <typename D> D *openDialog() {
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<D *>(top); d && d->isVisible())
            return d;
    return nullptr;
}

} // namespace

// Takes the pictures in order, the rows going in first. A group dialog that does not open ends the
// run with false, while a failed save only clears ok: each saveFramed stands left of the &&, so
// later pictures are still taken.
bool groupShots(ZandrelWindow &window, const QDir &dir) {
    using namespace client;
    addGroupsAndQueue();
    bool ok = true;
    window.command(CmDoorGroupsId);
    auto *doors = openDialog<CommandAccessPointGroupDialog>();
    if (!doors)
        return false;
    ok = saveFramed(*doors, dir, "client-command-door-group.png") && ok;
    // Queued before CmSchedule, which opens the dialog it drives. It writes to ok by reference, so
    // it must have run before this function returns.
    ui::queueDialogDriver([&](ui::Dialog &schedule) {
        QTest::mouseClick(schedule.control<QAbstractButton>(FirstActionId), Qt::LeftButton);
        ok = saveFramed(schedule, dir, "client-command-schedule-group.png", {120, 120}) && ok;
        schedule.closeWindow(ui::IdCancel);
    });
    doors->CmSchedule();
    doors->closeWindow(ui::IdOk);
    settle();
    window.command(CmOutputGroupsId);
    auto *outputs = openDialog<CommandOutputPointGroupDialog>();
    if (!outputs)
        return false;
    ok = saveFramed(*outputs, dir, "client-command-output-group.png") && ok;
    outputs->closeWindow(ui::IdOk);
    settle();

    ui::queueDialogDriver([&](ui::Dialog &preview) {
        auto *list = preview.control<ui::ListBox>(QueuedListId);
        // Select without Clear adds to the selection, so the second and fourth lines end up
        // selected together.
        list->selectionModel()->select(list->Lines().index(1), QItemSelectionModel::Select);
        list->selectionModel()->select(list->Lines().index(3), QItemSelectionModel::Select);
        // Tells the dialog of the change explicitly, once, after both lines are selected and
        // before the picture is taken.
        preview.notify(QueuedListId, ui::Notify::SelectionChanged);
        ok = saveFramed(preview, dir, "client-preview.png") && ok;
        // Moves the same list to its right end, so the second picture shows the tails of lines too
        // long for it, with the selection unchanged.
        list->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        ok = saveFramed(preview, dir, "client-preview-scrolled.png") && ok;


        preview.closeWindow(ui::IdOk);
    });
    window.command(CmPreviewId);
    return ok;
}

} // namespace orvessa::shots
