/*
 * Pictures the operator list and the account editor twice, with ADMIN and then SUPER as the
 * logged-on operator, over a table filled here with two sample accounts. Each round selects GATES
 * in the list and opens its editor, which a queued driver saves and cancels. The window carries
 * the current operator, so its own user is noted before the first round and put back after the
 * last.
 */
#include "tools/lunmar-screenshots/operator_shots.h"

#include "card/shell/oper_dialog.h"
#include "common/pxtables/operator_password.h"
#include "dbshell/shell/data_window.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <string>

namespace orvessa {

namespace {

using namespace shots;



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
    bool ok = saveFramed(list, dir, listFile, {60, 40});
    list.List()->SetSelIndex(list.List()->FindString(account, -1));
    // Queued before CmEdit, so the driver is waiting when the editor opens; it also closes the
    // editor, and the list is closed after it.
    ui::queueDialogDriver([&](ui::Dialog &editor) {
        ok = saveFramed(editor, dir, editorFile, {60, 40}) && ok;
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
    // Of the bits in the GATES mask (1, 4, 16, 256 and 4096) SUPER holds only 16.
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
