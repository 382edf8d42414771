#pragma once
// Drives a logon box as an operator would: types the texts, presses Logon, and Exit when
// the box is still open afterwards. Returns the box's result.
#include "custlib/logon_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace orvessa::test {

inline int RunLogon(OperatorLogon logon, const QString &userId, const QString &password) {
    LogonDialog d(nullptr, logon);
    ui::queueDialogDriver([&](ui::Dialog &dlg) {
        QTest::keyClicks(dlg.control<QLineEdit>(LogonUserIdEdit), userId);
        QTest::keyClicks(dlg.control<QLineEdit>(LogonPasswordEdit), password);
        QTest::mouseClick(dlg.control<QPushButton>(ui::IdOk), Qt::LeftButton);
        if (dlg.isRunning())
            QTest::mouseClick(dlg.control<QPushButton>(ui::IdCancel), Qt::LeftButton);
    });
    return d.execute();
}

} // namespace orvessa::test
