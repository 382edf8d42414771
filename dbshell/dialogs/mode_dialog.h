#pragma once
// TModeDialog: the base of the configuration programs' message, list and progress dialogs. The
// system's close command asks first ("Do you want to close?"), since the dialog may show work
// that is still running (the working flag, which the shell reads before it closes dialogs).
//
// Run modeless, it disables its parent while it lives; when it goes, the parent is enabled
// again, gets the focus and is posted WM_USER+1111.
#include "dbshell/dialogs/dialog_bases.h"
#include "platform/ui/window.h"

#include <QPointer>
#include <cstdint>
#include <string>

namespace orvessa {

class TModeDialog : public TColoredDialog {
    Q_OBJECT
public:
    static constexpr std::uint32_t MsgModeDialogGone = ui::MsgUser + 1111;
    static constexpr int SysCommandClose = 0xF060;

    TModeDialog(QWidget *parent, const ui::DialogResource &resource, const std::string &title = {});
    TModeDialog(QWidget *parent, int resourceId, const std::string &title = {});
    ~TModeDialog() override;

    static const char *GetClassName() { return "TModeDialog"; }

    virtual bool IsWorking() const { return working_; }
    // The work is over: the flag clears and the dialog goes with IDCANCEL.
    virtual void EndWork();
    // The system menu's commands; only the close command is looked at.
    virtual void EvSysCommand(int command);

    // Made modeless (create()) rather than run (execute()).
    bool IsModeless() const { return modeless_; }
    void SetModeless() { modeless_ = true; }

protected:
    void setupWindow() override;
    void cleanupWindow() override;
    // The window manager's close box and Alt+F4 are the system's close command.
    void closeEvent(QCloseEvent *event) override;

    QPointer<QWidget> parent_;
    bool working_ = false;

private:
    void RestoreParent();
    bool modeless_ = false;
    bool parentDisabled_ = false;
};

} // namespace orvessa
