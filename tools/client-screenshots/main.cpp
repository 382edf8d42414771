// Shows the monitoring client's main window as a person sees it and saves PNGs: the frame
// before logon, the logon box over it, and the frame after an operator has logged on. The
// station runs on a private site made for the purpose (an operator "ADMIN").
// Run under a real X server (scripts/screenshot uses xvfb-run): client-screenshots <folder>
#include "client/zandrel_app.h"
#include "client/zandrel_frame.h"
#include "client/zandrel_window.h"
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/operator_password.h"
#include "custlib/general_options.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialog.h"
#include "programs/oskeln/resources/oskeln_resources.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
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
    ini::writeProfileString("Commander", "HistoryDir", (root + "/data").toStdString());
}

void makeDatabase() {
    pxManager manager("Commander");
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

// The frame with whatever lies over it, as the screen shows it.
QPixmap screenAround(const QWidget *frame) {
    return QGuiApplication::primaryScreen()->grabWindow(0, frame->x(), frame->y(), frame->frameGeometry().width(),
                                                        frame->frameGeometry().height());
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir site;
    useSite(site);
    QApplication qt(argc, argv);
    QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    dir.mkpath(QStringLiteral("."));
    RegisterOskelnResources();
    makeDatabase();

    TGeneralOptions options("Commander");
    SetProgramOptions(&options);
    bool ok = true;
    {
        ZandrelApp app(argc, argv);
        app.InitMainWindow();
        ZandrelFrame *frame = app.Frame();
        ui::queueDialogDriver([&](ui::Dialog &logon) {
            settle();
            ok = save(frame->grab(), dir, "client-before-logon.png") && ok;
            QTest::keyClicks(logon.control<QLineEdit>(LogonUserIdEdit), QStringLiteral("ADMIN"));
            QTest::keyClicks(logon.control<QLineEdit>(LogonPasswordEdit), QStringLiteral("admin"));
            settle();
            ok = save(screenAround(frame), dir, "client-logon.png") && ok;
            QTest::mouseClick(logon.control<QPushButton>(ui::IdOk), Qt::LeftButton);
        });
        frame->show();
        const bool loggedOn = QTest::qWaitFor([&] { return frame->Client()->IsLoggedOn(); }, 10000);
        settle();
        ok = loggedOn && save(frame->grab(), dir, "client-after-logon.png") && ok;
    }
    SetProgramOptions(nullptr);
    return ok ? 0 : 1;
}
