/*
 * Builds a small site under the temporary folder, opens the preferences dialog on it and hands
 * each page to the caller's save function. The order matters: the environment variables and the
 * INI file come before the manager, and the manager before the dialog. Three pages are reached
 * through their tabs; two have no tab and are shown by switching their panels on directly. A
 * failed save makes the result false but does not stop the remaining pictures.
 */
#include "tools/kit-screenshots/prefs_shots.h"

#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "custlib/prefs/common_prefs_dialog.h"

#include <QFile>
#include <QTabBar>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace orvessa::shots {

namespace {

using namespace prefs_ids;

// A networked station with badging on, a few templates, and three networks of which two are
// connected at start.
std::unique_ptr<pxManager> makeSite() {
    const std::filesystem::path root = QDir::temp().filePath(QStringLiteral("orvessa-kit-screenshots-site")).toStdString();
    // The folder name is fixed, so tables and settings of an earlier run could still be there.
    // Starting empty keeps the inserts below from meeting old rows.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "c" / "Data");
    setenv("ORVESSA_SITE_ROOT", root.c_str(), 1);
    setenv("ORVESSA_INI", (root / "PRAXON32.INI").c_str(), 1);
    QFile ini(QString::fromStdString((root / "PRAXON32.INI").string()));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Commander]\nDataBaseDir=C:\\Data\n"
              "[Network]\nNetworked=1\nServerName=EVENTHOST\nClientName=LOBBY-DESK\n"
              "[Commander Prefs]\nLogoffTimeout=15\nDialupRetry=8\nEvColor Urgent=255\nEvColor High=14745600\n"
              "EvBeep= 1 2\nEvDisplay= 1 2 3 4\nEvDoubleClick=AckClear\nEvAutoAck=30\nEvMinimize=1\n"
              "AutoArchive Frequency=2\nAutoArchive Day Of Week=5\nAutoArchive TimeOfDay=2\n"
              "[Time Change]\nAdjust=1\n"
              "[IOServer]\nCOM1=Main Building\nCOM2=Warehouse\n"
              "[Badge]\nExists=Y\nEnabled=Y\nVideo=1\nCresmark=c:\\qarvo\\cm.exe\nBadgePath=c:\\qarvo\\velcor.idc\n"
              "Template0=Employee\nTemplate1=Contractor\nTemplate2=Visitor\nTemplate5=Security Staff\n");
    // Closing writes out the buffered text, so the whole INI is on disk before the manager is
    // made.
    ini.close();

    auto manager = std::make_unique<pxManager>("Commander");
    pxNetwork networks;
    networks.Create();
    // The first two names match the [IOServer] entries for COM1 and COM2. Parking Garage has no
    // entry there, which makes it the network that is not connected.
    for (const char *name : {"Main Building", "Warehouse", "Parking Garage"}) {
        pxNetworkRecord row;
        row.SetText("Name", name);
        networks.Insert(row);
    }
    pxComport ports;
    ports.Create();
    for (const char *id : {"COM1", "COM2", "COM3"}) {
        pxComportRecord row;
        row.SetText("Id", id);
        ports.Insert(row);
    }
    return manager;
}

// Shows one page panel alone; the two pages without a tab are shown this way for the record.
void showPanelOnly(CommonPrefsDialog &dialog, int page) {
    // Pages count from 1 and the loop from 0, so page 4 shows the panel at FirstPagePanel + 3 and
    // hides the others. An id without a control is skipped.
    for (int i = 0; i < PageCount; ++i)
        if (QWidget *panel = dialog.control(FirstPagePanel + i))
            panel->setVisible(i + 1 == page);
}

} // namespace

bool SavePreferencesPages(const QDir &dir, bool (*save)(QWidget *, const QDir &, const char *)) {
    // Held for the whole function although it is not used again by name. Being declared before the
    // dialog, it is destroyed after it.
    const auto manager = makeSite();
    CommonPrefsDialog dialog(nullptr);
    bool ok = true;
    const char *tabbed[] = {"prefs-general.png", "prefs-events.png", "prefs-badging.png"};
    for (int tab = 0; tab < 3; ++tab) {
        dialog.TabSheet().setCurrentIndex(tab);
        // The save stands left of && so that it still runs when an earlier picture has failed.
        ok = save(&dialog, dir, tabbed[tab]) && ok;
    }
    // The pages without a tab: shown alone, without the tab bar that never selects them.
    dialog.TabSheet().RefreshPages();
    dialog.TabSheet().setVisible(false);
    showPanelOnly(dialog, PageDaylight);
    ok = save(&dialog, dir, "prefs-daylight-untabbed.png") && ok;
    showPanelOnly(dialog, PageArchive);
    ok = save(&dialog, dir, "prefs-archive-untabbed.png") && ok;
    dialog.hide();
    return ok;
}

} // namespace orvessa::shots
