#include "dbshell/dialogs/dialog_work.h"

#include "dbshell/dialogs/mode_dialog.h"

#include <QDialog>
#include <QMetaObject>
#include <QPointer>
#include <QVariant>

namespace orvessa {

namespace {

constexpr const char *WorkDepth = "orvessaWorkDepth";
constexpr const char *CloseWaiting = "orvessaCloseWaiting";

int depth(const QDialog *dialog) { return dialog ? dialog->property(WorkDepth).toInt() : 0; }

} // namespace

DialogWork::DialogWork(QDialog *dialog) : dialog_(dialog) {
    if (dialog_)
        dialog_->setProperty(WorkDepth, depth(dialog_) + 1);
}

DialogWork::~DialogWork() {
    if (!dialog_)
        return;
    const int left = depth(dialog_) - 1;
    dialog_->setProperty(WorkDepth, left);
    if (left > 0 || !dialog_->property(CloseWaiting).toBool())
        return;
    dialog_->setProperty(CloseWaiting, false);
    // After the work's own code has returned, so the close does not run inside it.
    QPointer<QDialog> dialog = dialog_;
    QMetaObject::invokeMethod(
        dialog_, [dialog] { if (dialog) dialog->reject(); }, Qt::QueuedConnection);
}

// Work marked while it runs, or the working flag of a mode dialog (a notice of work in hand).
bool IsDialogWorking(const QDialog *dialog) {
    if (const auto *mode = qobject_cast<const TModeDialog *>(dialog); mode && mode->IsWorking())
        return true;
    return depth(dialog) > 0;
}

void CloseDialogWhenIdle(QDialog *dialog) {
    if (!dialog)
        return;
    if (IsDialogWorking(dialog))
        dialog->setProperty(CloseWaiting, true);
    else
        dialog->reject();
}

} // namespace orvessa
