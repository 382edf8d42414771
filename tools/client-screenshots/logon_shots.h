#pragma once
// The station's frame before logon, the logon box over it with "ADMIN" typed in, and the
// frame once he is logged on: <prefix>-before-logon.png, <prefix>-logon.png and
// <prefix>-after-logon.png. Shared by the two stations' screenshot tools.
#include "client/shell/zandrel_frame.h"
#include "client/shell/zandrel_window.h"
#include "custlib/logon_dialog.h"
#include "platform/ui/dialog.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>

namespace orvessa::shots {

// Shows the frame and answers its first logon; true when every picture was saved and the
// operator is logged on.
inline bool logonShots(ZandrelFrame &frame, const QDir &dir, const std::string &prefix) {
    bool ok = true;
    const auto save = [&](const QPixmap &picture, const char *name) {
        ok = savePicture(picture, dir, (prefix + name).c_str()) && ok;
    };
    ui::queueDialogDriver([&](ui::Dialog &logon) {
        settle();
        save(frame.grab(), "-before-logon.png");
        QTest::keyClicks(logon.control<QLineEdit>(LogonUserIdEdit), QStringLiteral("ADMIN"));
        QTest::keyClicks(logon.control<QLineEdit>(LogonPasswordEdit), QStringLiteral("admin"));
        settle();
        save(screenAround(&frame), "-logon.png");
        QTest::mouseClick(logon.control<QPushButton>(ui::IdOk), Qt::LeftButton);
    });
    frame.show();
    const bool loggedOn = QTest::qWaitFor([&] { return frame.Client()->IsLoggedOn(); }, 10000);
    settle();
    if (loggedOn)
        save(frame.grab(), "-after-logon.png");
    return loggedOn && ok;
}

} // namespace orvessa::shots
