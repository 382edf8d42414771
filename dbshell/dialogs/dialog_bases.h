#pragma once
// The dialog bases of the configuration programs' message, progress and mode dialogs.
// T_XDialog: Escape (command 2) closes any dialog of the family with result 2, even one without
// a Cancel button. TColoredDialog: the family's painted dialogs; it paints nothing of its own.
#include "platform/ui/dialog.h"

namespace orvessa {

class T_XDialog : public ui::Dialog {
    Q_OBJECT
public:
    T_XDialog(QWidget *parent, int resourceId) : ui::Dialog(parent, resourceId) {}
    T_XDialog(QWidget *parent, const ui::DialogResource &resource) : ui::Dialog(parent, resource) {}
};

class TColoredDialog : public T_XDialog {
    Q_OBJECT
public:
    using T_XDialog::T_XDialog;

    static const char *GetClassName() { return "TColoredDialog"; }
};

} // namespace orvessa
