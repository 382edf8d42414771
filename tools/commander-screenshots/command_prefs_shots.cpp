#include "tools/commander-screenshots/command_prefs_shots.h"

#include "client/client_ids.h"
#include "client/command_door_dialog.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "custlib/prefs/common_prefs_dialog.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialog.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QApplication>
#include <QTreeWidget>

namespace orvessa::shots {

void AddCommanderPlant() {
    pxManager manager("Commander");
    for (const char *id : {"COM1", "COM2"}) {
        pxComportRecord port;
        port.SetText("Id", id);
        pxComport().Insert(port);
    }
    for (const auto &[name, port] : {std::pair{"Plant", "COM1"}, {"Yard", "COM2"}}) {
        pxNetworkRecord network;
        network.SetText("Name", name);
        network.SetText("Type", "Direct");
        network.SetText("In Use", "Y");
        network.SetText("Comm Port", port);
        pxNetwork().Insert(network);
    }
    ini::writeProfileString("IOServer", "COM1", "Plant");
    pxAPMRecord apm;
    apm.SetText("Name", "Main Building");
    apm.SetText("Network", "Plant");
    pxAPM().Insert(apm);
    const std::pair<const char *, const char *> doors[] = {{"Front Door", "5"}, {"Lobby", "3"}, {"Server Room", "19"}};
    for (const auto &[name, state] : doors) {
        pxAccessPointRecord door;
        door.SetText("Name", name);
        door.SetText("Network", "Plant");
        door.SetText("APM", "Main Building");
        door.SetText("Locked", "N");
        pxAccessPoint().Insert(door);
        pxPointRecord point;
        point.SetText("Name", name);
        point.SetText("Network", "Plant");
        point.SetText("APM", "Main Building");
        point.SetText("Current State", state);
        point.SetText("Shunted", "N");
        pxPoint().Insert(point);
    }
}

bool CommanderDialogShots(ZandrelWindow &window, const QDir &dir) {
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
    door->Tree()->setCurrentItem(
        door->Tree()->findItems("[DOOR] Front Door", Qt::MatchExactly | Qt::MatchRecursive).value(0));
    ok = saveFramed(*door, dir, "commander-command-door.png") && ok;
    door->closeWindow(ui::IdOk);
    settle();
    return ok;
}

} // namespace orvessa::shots
