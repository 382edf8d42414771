/*
 * Keeps the parent disabled while a modeless dialog is up and turns the window system's close into
 * a question. setupWindow disables the parent, and both cleanupWindow and the destructor hand it
 * back through RestoreParent, where parentDisabled_ makes a second call do nothing. SetModeless
 * has to be called before setupWindow, or the parent stays enabled.
 */
#include "dbshell/dialogs/mode_dialog.h"

#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

#include <QCloseEvent>

namespace orvessa {

TModeDialog::TModeDialog(QWidget *parent, const ui::DialogResource &resource, const std::string &title)
    : TColoredDialog(parent, resource), parent_(parent) {
    if (!title.empty())
        setWindowTitle(QString::fromStdString(title));
}

TModeDialog::TModeDialog(QWidget *parent, int resourceId, const std::string &title)
    : TColoredDialog(parent, resourceId), parent_(parent) {
    if (!title.empty())
        setWindowTitle(QString::fromStdString(title));
}

TModeDialog::~TModeDialog() { RestoreParent(); }

void TModeDialog::setupWindow() {
    TColoredDialog::setupWindow();
    if (!modeless_ || !parent_)
        return;
    parent_->setEnabled(false);
    parentDisabled_ = true;
    // A disabled parent disables its child windows too; this one stays usable.
    setEnabled(true);
}

void TModeDialog::cleanupWindow() {
    RestoreParent();
    TColoredDialog::cleanupWindow();
}

void TModeDialog::RestoreParent() {
    if (!parentDisabled_)
        return;
    parentDisabled_ = false;
    // The QPointer turns null when the parent was destroyed first.
    if (!parent_)
        return;
    parent_->setEnabled(true);
    ui::postMessage(parent_, MsgModeDialogGone);
    parent_->activateWindow();
    parent_->setFocus();
}

void TModeDialog::EndWork() {
    working_ = false;
    closeWindow(ui::IdCancel);
}

void TModeDialog::EvSysCommand(int command) {
    if (command != SysCommandClose)
        return;
    // The second button, No, is the default, so pressing Enter by accident keeps the dialog open.
    const ui::BoxAnswer answer =
        ui::messageBox(this, "Do you want to close?\nNote : This could be dangerous!", "Close ?",
                       ui::BoxYesNo | ui::BoxIconStop | ui::BoxDefaultButton2);
    if (answer == ui::AnswerYes)
        closeWindow(ui::IdCancel);
}

void TModeDialog::closeEvent(QCloseEvent *event) {
    // A close the program itself asked for is not spontaneous and goes through without the
    // question.
    if (!event->spontaneous()) {
        TColoredDialog::closeEvent(event);
        return;
    }
    // Without this the window would close whatever the answer is.
    event->ignore();
    EvSysCommand(SysCommandClose);
}

} // namespace orvessa
