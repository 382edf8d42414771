#pragma once
// The dialog bases of the configuration programs' message, progress and mode dialogs.
// T_XDialog: Escape (command 2) closes any dialog of the family with result 2, even one without
// a Cancel button. A dialog that does work by itself marks the work while it runs: a close
// asked meanwhile (the operator logged off at the commander station) waits for its end.
// TColoredDialog: the family's painted dialogs; it paints nothing of its own.
#include "platform/ui/dialog.h"

namespace orvessa {

class T_XDialog : public ui::Dialog {
    Q_OBJECT
public:
    T_XDialog(QWidget *parent, int resourceId);
    T_XDialog(QWidget *parent, const ui::DialogResource &resource);

    // The dialog's own work starts and ends; the end closes a dialog asked to close meanwhile.
    void BeginWork() { working_ = true; }
    void EndWork();
    bool IsWorking() const { return working_; }
    // Closes now, or as soon as the work has ended.
    void CloseWhenWorkEnds();
    bool CloseWaiting() const { return closeWaiting_; }

private:
    bool working_ = false;
    bool closeWaiting_ = false;
};

class TColoredDialog : public T_XDialog {
    Q_OBJECT
public:
    using T_XDialog::T_XDialog;

    static const char *GetClassName() { return "TColoredDialog"; }
};

} // namespace orvessa
