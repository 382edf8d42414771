// Shows the commander station's main window as a person sees it and saves PNGs: the frame
// before logon, the logon box over it, the frame after an operator has logged on and its
// System menu open (with Archiving), its Preferences and its door dialog. The station runs on
// a private site made for the purpose (an operator "ADMIN"); the I/O server is not started.
// Run under a real X server (scripts/screenshot uses xvfb-run): commander-screenshots <folder>
#include "client/shell/client_ids.h"
#include "client/shell/zandrel_frame.h"
#include "commander/commander_app.h"
#include "commander/commander_window.h"
#include "common/dde/dde_stations.h"
#include "custlib/general_options.h"
#include "platform/ini/ini.h"
#include "platform/ui/message_box.h"
#include "programs/bravoc/resources/bravoc_resources.h"
#include "tools/client-screenshots/logon_shots.h"
#include "tools/commander-screenshots/command_prefs_shots.h"
#include "tools/screenshot-kit/shot_kit.h"
#include "tools/commander-screenshots/event_list_shots.h"

#include <QApplication>
#include <QScreen>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <cstdio>

using namespace orvessa;
using namespace orvessa::shots;

namespace {

// The System popup of the menu bar, open under its title.
bool systemMenuShot(ZandrelFrame &frame, const QDir &dir) {
    QMenu *system = frame.popupMenu(5);
    QMenuBar *bar = frame.menuBar();
    if (!system || !bar || bar->actions().size() < 6)
        return false;
    const QRect title = bar->actionGeometry(bar->actions().at(5));
    system->popup(bar->mapToGlobal(title.bottomLeft()));
    settle();
    const QRect area = frame.frameGeometry().united(system->geometry());
    const bool ok = savePicture(QApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                                           area.height()),
                                dir, "commander-system-menu.png");
    system->hide();
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir site;
    useSite(site);
    ini::writeProfileString("Commander", "HistoryDir", site.path().toStdString() + "/data");
    ini::writeProfileString("Commander", "NoLoadIOServer", "0");
    UseStationBuild(StationBuild::Commander);
    QApplication qt(argc, argv);
    QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    dir.mkpath(QStringLiteral("."));
    RegisterBravocResources();
    makeDatabase("Commander");
    AddCommanderPlant();

    TGeneralOptions options("Commander");
    SetProgramOptions(&options);
    ui::setMessageBoxHook([](const ui::BoxRequest &box) {
        std::printf("box: %s - %s\n", box.caption.c_str(), box.text.c_str());
        return ui::defaultAnswer(box.style);
    });
    bool ok = true;
    {
        commander::ZandrelApp app(argc, argv);
        app.InitMainWindow();
        ZandrelFrame *frame = app.Frame();
        const bool loggedOn = logonShots(*frame, dir, "commander");
        ok = loggedOn && CommanderEventListShot(*app.Window(), dir) && ok;
        ok = loggedOn && systemMenuShot(*frame, dir) && ok;
        ok = loggedOn && CommanderDialogShots(*frame->Client(), dir) && ok;
    }
    SetProgramOptions(nullptr);
    return ok ? 0 : 1;
}
