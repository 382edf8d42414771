#include "tools/lunmar-screenshots/operator_shots.h"

#include "card/shell/oper_dialog.h"
#include "common/pxtables/operator_password.h"
#include "dbshell/data_window.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <string>

namespace orvessa {

namespace {

void settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

// The window with its frame, as the screen shows it.
bool save(QWidget &window, const QDir &dir, const char *name) {
    window.move(60, 40);
    settle();
    const QString path = dir.filePath(QString::fromLatin1(name));
    const bool ok = QGuiApplication::primaryScreen()
                        ->grabWindow(0, window.x(), window.y(), window.frameGeometry().width(),
                                     window.frameGeometry().height())
                        .save(path);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", path.toLocal8Bit().constData());
    return ok;
}

void addAccount(pxOperator &table, const char *userId, const char *name, double mask) {
    pxOperatorRecord row;
    row.SetText("UserId", userId);
    row.SetText("Name", name);
    row.SetNumber("Privilege Mask", mask);
    pxSetOperatorPassword(row, "secret");
    table.Insert(row);
}

// The list as the operator logged on sees it, then the editor on one account.
bool saveListAndEditor(DataWindow &window, pxOperator &table, const char *account, const QDir &dir,
                       const char *listFile, const char *editorFile) {
    OperDialog list(&window, table);
    list.create();
    bool ok = save(list, dir, listFile);
    list.List()->SetSelIndex(list.List()->FindString(account, -1));
    ui::queueDialogDriver([&](ui::Dialog &editor) {
        ok = save(editor, dir, editorFile) && ok;
        editor.closeWindow(ui::IdCancel);
    });
    list.CmEdit();
    list.closeWindow(ui::IdOk);
    return ok;
}

} // namespace

bool SaveOperatorShots(DataWindow &window, const QDir &dir) {
    pxOperator table;
    addAccount(table, "GATES", "Gate House Guard", 0x0001 | 0x0004 | 0x0010 | 0x0100 | 0x1000);
    addAccount(table, "SUPER", "Shift Supervisor", 2 | 16 | 32 | 65536);
    const std::string before = window.UserId();
    window.EvOperatorChanged(std::string("ADMIN"));
    bool ok = saveListAndEditor(window, table, "GATES", dir, "lunmar-operators-master.png",
                                "lunmar-operator-edit-master.png");
    window.EvOperatorChanged(std::string("SUPER"));
    ok = saveListAndEditor(window, table, "GATES", dir, "lunmar-operators-limited.png",
                           "lunmar-operator-edit-limited.png") &&
         ok;
    window.EvOperatorChanged(before);
    return ok;
}

} // namespace orvessa
