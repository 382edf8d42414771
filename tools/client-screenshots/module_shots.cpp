/*
 * Adds sample scripts and networks to the tables, then drives the main window to show two dialogs
 * and saves a picture of each. moduleShots inserts the rows first, so that they are there when the
 * dialogs open. The first dialog is looked up among the top-level widgets once its command has
 * returned, while the second is handled by a driver queued before its command.
 */
#include "tools/client-screenshots/module_shots.h"

#include "client/shell/client_ids.h"
#include "client/commands/connect_network_dialog.h"
#include "client/commands/event_control_dialog.h"
#include "client/shell/zandrel_window.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "platform/ui/dialog.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QApplication>

using namespace orvessa;
using namespace orvessa::client;
using namespace orvessa::shots;

namespace {

// Modules of the site (some running in the I/O server) and networks beside "Plant".
void addModulesAndNetworks() {
    pxManager manager("Commander");
    const std::tuple<const char *, const char *, const char *> modules[] = {
        {"Lobby Lights", "lobby lights.ecl", "Y"},
        {"Lockdown", "lockdown.ecl", "N"},
        {"Night Patrol", "night patrol.ecl", "Y"},
        {"Siren Test", "siren test.ecl", "N"},
        {"Visitor Escort", "visitor escort.ecl", "N"},
    };
    for (const auto &[name, file, resident] : modules) {
        pxScriptRecord row;
        row.SetText("Name", name);
        row.SetText("File", file);
        row.SetText("Resident", resident);
        pxScript().Insert(row);
    }
    const std::tuple<const char *, const char *, const char *, const char *> networks[] = {
        {"Annex", "Direct", "COM4", "Y"},
        {"North Campus", "Dial-Up", "COM2", "N"},
        {"Parking Gates", "TCP/IP", "COM3", "N"},
    };
    for (const auto &[name, type, port, inUse] : networks) {
        pxNetworkRecord row;
        row.SetText("Name", name);
        row.SetText("Type", type);
        row.SetText("Comm Port", port);
        row.SetText("In Use", inUse);
        pxNetwork().Insert(row);
    }
}

// The name is turned into a row by exact match; the id has to belong to a list box of that dialog.
void choose(ui::Dialog &d, int id, const char *name) {
    auto *list = d.control<ui::ListBox>(id);
    list->setCurrentIndex(list->Lines().index(list->FindExactString(QString::fromLatin1(name))));
}

} // namespace

bool moduleShots(ZandrelWindow &window, const QDir &dir) {
    addModulesAndNetworks();
    bool ok = true;
    window.command(CmEventControlId);
    EventControlDialog *modules = nullptr;
    // If several visible dialogs match, the last one found is kept.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<EventControlDialog *>(top); d && d->isVisible())
            modules = d;
    if (!modules)
        return false;
    choose(*modules, ModuleListId, "Lockdown");
    choose(*modules, RunningListId, "Night Patrol");
    // saveFramed stands left of && so that the picture is still taken when ok is already false.
    ok = saveFramed(*modules, dir, "client-event-control-modules.png") && ok;
    modules->closeWindow(ui::IdOk);
    settle();

    bool shown = false;
    // Queued before the command because shown is read as soon as the command returns; ok and shown
    // are captured by reference and outlive that call.
    ui::queueDialogDriver([&](ui::Dialog &connect) {
        shown = true;
        choose(connect, OfflineListId, "North Campus");
        ok = saveFramed(connect, dir, "client-connect-network.png") && ok;
        connect.closeWindow(ui::IdOk);
    });
    window.command(CmConnectionsId);
    // shown stays false if no dialog ran the driver, so a dialog that never opened counts as a
    // failure.
    return ok && shown;
}
