#pragma once
// A dialog's own work that pumps messages while it runs (a door-card update, an APM rename) is
// marked for its length. A close asked meanwhile (the commander station's operator logged off)
// must not cut it in half: it waits, and the dialog closes once the work has ended.
class QDialog;

namespace orvessa {

class DialogWork {
public:
    explicit DialogWork(QDialog *dialog);
    // The work ends; a close asked meanwhile closes the dialog now that it is back in the loop.
    ~DialogWork();
    DialogWork(const DialogWork &) = delete;
    DialogWork &operator=(const DialogWork &) = delete;

private:
    QDialog *dialog_;
};

bool IsDialogWorking(const QDialog *dialog);
// Closes the dialog as its close box would, now or, while its work runs, once it has ended.
void CloseDialogWhenIdle(QDialog *dialog);

} // namespace orvessa
