#include "dbshell/dialog_bases.h"

#include <QMetaObject>

namespace orvessa {

T_XDialog::T_XDialog(QWidget *parent, int resourceId) : ui::Dialog(parent, resourceId) {}

T_XDialog::T_XDialog(QWidget *parent, const ui::DialogResource &resource) : ui::Dialog(parent, resource) {}

// After the work's own code has returned to the loop, so the close does not run inside it.
void T_XDialog::EndWork() {
    working_ = false;
    if (!closeWaiting_)
        return;
    closeWaiting_ = false;
    QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
}

void T_XDialog::CloseWhenWorkEnds() {
    if (working_)
        closeWaiting_ = true;
    else
        reject();
}

} // namespace orvessa
