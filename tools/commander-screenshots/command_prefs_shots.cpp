/*
 * Prepares a plant with two COM port loops and takes the pictures of the Preferences and door
 * dialogs. AddCommanderPlant builds on the rows of AddPlantRows and has to run before the door
 * shot, which looks for "Front Door" in the tree. CommanderDialogShots handles Preferences through
 * a queued driver and finds the door dialog among the visible top-level widgets.
 */
#include "tools/commander-screenshots/command_prefs_shots.h"

#include "client/shell/client_ids.h"
#include "client/commands/command_door_dialog.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "custlib/prefs/common_prefs_dialog.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialog.h"
#include "tools/client-screenshots/plant_rows.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QApplication>
#include <QTreeWidget>

namespace orvessa::shots {

// The screenshots' plant on COM1, its default loop, and a second loop on COM2.
void AddCommanderPlant() {
    AddPlantRows();
    pxManager manager("Commander");
    for (const char *id : {"COM1", "COM2"}) {
        pxComportRecord port;
        port.SetText("Id", id);
        pxComport().Insert(port);
    }
    pxNetworkRecord plant;
    plant.SetText("Name", "Plant");
    if (pxNetwork().Find(plant)) {
        plant.SetText("Comm Port", "COM1");
        pxNetwork().Update(plant);
        // The record found for "Plant" is reused, so "Yard" inherits its other fields, such as
        // Type "Direct" and In Use "Y"; only the name and port differ.
        plant.SetText("Name", "Yard");
        plant.SetText("Comm Port", "COM2");
        pxNetwork().Insert(plant);
    }
    ini::writeProfileString("IOServer", "COM1", "Plant");
}

bool CommanderDialogShots(ZandrelWindow &window, const QDir &dir) {
    // Starts false, so that a driver that never runs, or that meets another dialog, counts as a
    // failure.
    bool ok = false;
    ui::queueDialogDriver([&](ui::Dialog &dialog) {
        auto *prefs = qobject_cast<CommonPrefsDialog *>(&dialog);
        if (!prefs)
            return;
        ok = saveFramed(dialog, dir, "commander-prefs-general.png");
        prefs->TabSheet().setCurrentIndex(1);
        ok = saveFramed(dialog, dir, "commander-prefs-events.png") && ok;
        dialog.closeWindow(ui::IdCancel);
    });
    window.command(client::CmPreferencesId);
    settle();

    window.command(client::CmDoorId);
    client::CommandAccessPointDialog *door = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<client::CommandAccessPointDialog *>(top); d && d->isVisible())
            door = d;
    if (!door)
        return false;
    door->Tree()->expandAll();
    // The door may sit at any depth, hence the recursive match; value(0) yields null instead of
    // reading past the end when nothing matches.
    door->Tree()->setCurrentItem(
        door->Tree()->findItems("[DOOR] Front Door", Qt::MatchExactly | Qt::MatchRecursive).value(0));
    ok = saveFramed(*door, dir, "commander-command-door.png") && ok;
    door->closeWindow(ui::IdOk);
    settle();
    return ok;
}

} // namespace orvessa::shots
