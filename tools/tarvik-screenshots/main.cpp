// Shows the hardware-setup program's main frame as a person sees it and saves PNGs: the frame
// with an operator logged on, a menu open, the About box, the list and editor bases and the
// message dialogs (dialog_shots.h), and the frame once the commander station's operator has
// logged off (nobody: the configuration menus grey). The program runs on
// a private site made for the purpose (an operator "ADMIN").
// Run under a real X server (scripts/screenshot uses xvfb-run): tarvik-screenshots <folder>
#include "custlib/general_options.h"
#include "custlib/logon_dialog.h"
#include "dbshell/shell/data_frame.h"
#include "dbshell/shell/data_window.h"
#include "dbshell/shell/database_app.h"
#include "dbshell/shell/shell_menus.h"
#include "hardware/shell/setup_commands.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialog.h"
#include "programs/tarvik/resources/tarvik_resources.h"
#include "tools/tarvik-screenshots/apm_shots.h"
#include "tools/tarvik-screenshots/catalog_shots.h"
#include "tools/tarvik-screenshots/dialog_shots.h"
#include "tools/tarvik-screenshots/door_shots.h"
#include "tools/tarvik-screenshots/input_shots.h"
#include "tools/tarvik-screenshots/output_shots.h"
#include "tools/tarvik-screenshots/network_shots.h"
#include "tools/tarvik-screenshots/point_group_shots.h"
#include "tools/tarvik-screenshots/response_shots.h"
#include "tools/tarvik-screenshots/test_event_shots.h"
#include "tools/tarvik-screenshots/default_shots.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace orvessa;
using namespace orvessa::shots;

int main(int argc, char **argv) {
    QTemporaryDir site;
    useSite(site);
    QApplication qt(argc, argv);
    QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    dir.mkpath(QStringLiteral("."));
    RegisterTarvikResources();
    makeDatabase("Hardware Setup");

    TGeneralOptions options("Hardware Setup");
    SetProgramOptions(&options);
    bool ok = true;
    {
        DatabaseApp app(argc, argv, "Hardware Setup", RespondToSetupCommands);
        app.InitMainWindow();
        DataFrame *frame = app.Frame();
        // No commander station runs: the program's own logon.
        ui::queueDialogDriver([](ui::Dialog &logon) {
            QTest::keyClicks(logon.control<QLineEdit>(LogonUserIdEdit), QStringLiteral("ADMIN"));
            QTest::keyClicks(logon.control<QLineEdit>(LogonPasswordEdit), QStringLiteral("admin"));
            QTest::mouseClick(logon.control<QPushButton>(ui::IdOk), Qt::LeftButton);
        });
        frame->show();
        frame->move(40, 40);
        settle();
        ok = savePicture(screenAround(frame), dir, "tarvik-operator.png") && ok;

        QMenu *points = frame->popupMenu(2);
        const QRect title = frame->menuBar()->actionGeometry(points->menuAction());
        points->popup(frame->menuBar()->mapToGlobal(title.bottomLeft()));
        settle();
        ok = savePicture(screenAround(frame, 170), dir, "tarvik-menu.png") && ok;
        points->hide();

        ui::queueDialogDriver([&](ui::Dialog &about) {
            about.move(frame->x(), frame->y() + frame->frameGeometry().height() + 10);
            settle();
            ok = savePicture(about.grab(), dir, "tarvik-about.png") && ok;
            QTest::mouseClick(about.control<QPushButton>(ui::IdOk), Qt::LeftButton);
        });
        frame->command(shell::CmShellAbout);

        ok = SaveDialogShots(*frame->Client(), dir) && ok;
        ok = SaveNetworkShots(*frame->Client(), dir) && ok;
        ok = SaveDoorShots(*frame->Client(), dir) && ok;
        ok = SaveInputShots(*frame->Client(), dir) && ok;
        ok = SaveOutputShots(*frame->Client(), dir) && ok;
        ok = SavePointGroupShots(*frame->Client(), dir) && ok;
        ok = SaveCatalogShots(*frame->Client(), dir) && ok;
        ok = SaveApmShots(*frame->Client(), dir) && ok;
        ok = SaveResponseShots(*frame->Client(), dir) && ok;
        ok = SaveTestEventShots(*frame->Client(), dir) && ok;
        ok = SaveDefaultShots(*frame->Client(), dir) && ok;

        // The commander station's operator logs off.
        frame->Client()->EvOperatorChanged(std::string());
        settle();
        ok = savePicture(screenAround(frame), dir, "tarvik-nobody.png") && ok;
    }
    SetProgramOptions(nullptr);
    return ok ? 0 : 1;
}
