// Logs on through the logon box in a process of its own, as any program of the suite logs its
// operator on, over the site's operator table ($ORVESSA_INI names the site's settings):
//
//   operator_logon_probe USERID    the password on standard input (its first line)
//
// Exits 0 when the box took the logon, 1 when it refused it, 2 when used wrongly.
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "custlib/logon_dialog.h"
#include "custlib/operator_accounts.h"
#include "platform/ui/dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <iostream>
#include <string>

using namespace orvessa;

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    if (argc != 2)
        return 2;
    const QString userId = QString::fromLocal8Bit(argv[1]);
    std::string password;
    std::getline(std::cin, password);

    pxManager manager("Access Control");
    pxOperator table;
    OperatorTableAccounts accounts(table);
    OperatorAccount row;
    LogonDialog logon(nullptr, {accounts, row});
    ui::queueDialogDriver([&](ui::Dialog &d) {
        QTest::keyClicks(d.control<QLineEdit>(LogonUserIdEdit), userId);
        QTest::keyClicks(d.control<QLineEdit>(LogonPasswordEdit), QString::fromStdString(password));
        QTest::mouseClick(d.control<QPushButton>(ui::IdOk), Qt::LeftButton);
        if (d.isRunning())
            QTest::mouseClick(d.control<QPushButton>(ui::IdCancel), Qt::LeftButton);
    });
    return logon.execute() == ui::IdOk && row.userId == userId.toStdString() ? 0 : 1;
}
