// Shows the hardware-setup program's main frame as a person sees it and saves PNGs: the frame
// with an operator logged on, a menu open, the About box, the list and editor bases and the
// message dialogs (dialog_shots.h), and the frame once the commander station's operator has
// logged off (nobody: the configuration menus grey). The program runs on
// a private site made for the purpose (an operator "ADMIN").
// Run under a real X server (scripts/screenshot uses xvfb-run): tarvik-screenshots <folder>
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/operator_password.h"
#include "custlib/general_options.h"
#include "custlib/logon_dialog.h"
#include "dbshell/data_frame.h"
#include "dbshell/data_window.h"
#include "dbshell/database_app.h"
#include "dbshell/shell_menus.h"
#include "hardware/setup_commands.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialog.h"
#include "programs/tarvik/resources/tarvik_resources.h"
#include "tools/tarvik-screenshots/catalog_shots.h"
#include "tools/tarvik-screenshots/dialog_shots.h"
#include "tools/tarvik-screenshots/network_shots.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>

using namespace orvessa;

namespace {

void useSite(const QTemporaryDir &site) {
    const QByteArray root = site.path().toLocal8Bit();
    setenv("ORVESSA_SITE_ROOT", root.constData(), 1);
    setenv("ORVESSA_INI", (root + "/PRAXON32.INI").constData(), 1);
    setenv("ORVESSA_RUNTIME_DIR", (root + "/run").constData(), 1);
    setenv("ORVESSA_REGISTRY_DIR", (root + "/registry").constData(), 1);
    QDir(site.path()).mkpath("data");
    ini::writeProfileString("Commander", "DataBaseDir", (root + "/data").toStdString());
}

void makeDatabase() {
    pxManager manager("Hardware Setup");
    ConstructGlobalTables();
    InitializeDatabase();
    pxOperatorRecord row;
    row.SetText("UserId", "ADMIN");
    row.SetText("Name", "Site Administrator");
    row.SetNumber("Privilege Mask", 0x1FFFF);
    pxSetOperatorPassword(row, "admin");
    GlobalTables.Operator->Insert(row);
    DestroyGlobalTables();
}

void settle() {
    for (int i = 0; i < 30; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

bool save(const QPixmap &picture, const QDir &dir, const char *name) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    const bool ok = picture.save(path);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", path.toLocal8Bit().constData());
    return ok;
}

// The screen around the frame, taller than it so an open menu shows.
QPixmap screenAround(const QWidget *frame, int extraHeight = 0) {
    return QGuiApplication::primaryScreen()->grabWindow(0, frame->x(), frame->y(), frame->frameGeometry().width(),
                                                        frame->frameGeometry().height() + extraHeight);
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir site;
    useSite(site);
    QApplication qt(argc, argv);
    QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    dir.mkpath(QStringLiteral("."));
    RegisterTarvikResources();
    makeDatabase();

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
        ok = save(screenAround(frame), dir, "tarvik-operator.png") && ok;

        QMenu *points = frame->popupMenu(2);
        const QRect title = frame->menuBar()->actionGeometry(points->menuAction());
        points->popup(frame->menuBar()->mapToGlobal(title.bottomLeft()));
        settle();
        ok = save(screenAround(frame, 170), dir, "tarvik-menu.png") && ok;
        points->hide();

        ui::queueDialogDriver([&](ui::Dialog &about) {
            about.move(frame->x(), frame->y() + frame->frameGeometry().height() + 10);
            settle();
            ok = save(about.grab(), dir, "tarvik-about.png") && ok;
            QTest::mouseClick(about.control<QPushButton>(ui::IdOk), Qt::LeftButton);
        });
        frame->command(shell::CmShellAbout);

        ok = SaveDialogShots(*frame->Client(), dir) && ok;
        ok = SaveNetworkShots(*frame->Client(), dir) && ok;
        ok = SaveCatalogShots(*frame->Client(), dir) && ok;

        // The commander station's operator logs off.
        frame->Client()->EvOperatorChanged(std::string());
        settle();
        ok = save(screenAround(frame), dir, "tarvik-nobody.png") && ok;
    }
    SetProgramOptions(nullptr);
    return ok ? 0 : 1;
}
