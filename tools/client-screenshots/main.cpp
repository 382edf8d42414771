// Shows the monitoring client's main window as a person sees it and saves PNGs: the frame
// before logon, the logon box over it, and the frame after an operator has logged on. The
// station runs on a private site made for the purpose (an operator "ADMIN").
// Run under a real X server (scripts/screenshot uses xvfb-run): client-screenshots <folder>
#include "client/zandrel_app.h"
#include "client/zandrel_frame.h"
#include "client/zandrel_window.h"
#include "custlib/general_options.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "programs/oskeln/resources/oskeln_resources.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>

using namespace orvessa;
using namespace orvessa::shots;

int main(int argc, char **argv) {
    QTemporaryDir site;
    useSite(site);
    ini::writeProfileString("Commander", "HistoryDir", site.path().toStdString() + "/data");
    QApplication qt(argc, argv);
    QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    dir.mkpath(QStringLiteral("."));
    RegisterOskelnResources();
    makeDatabase("Commander");

    TGeneralOptions options("Commander");
    SetProgramOptions(&options);
    bool ok = true;
    // No event manager runs beside this station: its "Cannot find Server" box is answered and said.
    ui::setMessageBoxHook([](const ui::BoxRequest &box) {
        std::printf("box: %s - %s\n", box.caption.c_str(), box.text.c_str());
        return ui::defaultAnswer(box.style);
    });
    {
        ZandrelApp app(argc, argv);
        app.InitMainWindow();
        ZandrelFrame *frame = app.Frame();
        ui::queueDialogDriver([&](ui::Dialog &logon) {
            settle();
            ok = savePicture(frame->grab(), dir, "client-before-logon.png") && ok;
            QTest::keyClicks(logon.control<QLineEdit>(LogonUserIdEdit), QStringLiteral("ADMIN"));
            QTest::keyClicks(logon.control<QLineEdit>(LogonPasswordEdit), QStringLiteral("admin"));
            settle();
            ok = savePicture(screenAround(frame), dir, "client-logon.png") && ok;
            QTest::mouseClick(logon.control<QPushButton>(ui::IdOk), Qt::LeftButton);
        });
        frame->show();
        const bool loggedOn = QTest::qWaitFor([&] { return frame->Client()->IsLoggedOn(); }, 10000);
        settle();
        ok = loggedOn && savePicture(frame->grab(), dir, "client-after-logon.png") && ok;
    }
    SetProgramOptions(nullptr);
    return ok ? 0 : 1;
}
