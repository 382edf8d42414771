#pragma once
// EventControlDialog: the Event Control Language modules of table "script", the ones running
// in the I/O server (their "Resident" is "Y"), and the operator's start, terminate and edit of
// a module. The running list follows the I/O server's "ChangeOfState" advises. Modeless; the
// dialog holds the lock "EventControlDialog" while it is open, so one is open on the machine.
#include "client/commands/command_dialog.h"
#include "client/commands/state_change_link.h"
#include "common/pxtables/pxtables.h"
#include "custlib/pxbox.h"
#include "platform/ipc/instance_lock.h"
#include "platform/ui/dialog.h"

#include <string>

namespace orvessa::client {

// Dialog resource and controls.
inline constexpr int EventControlDialogId = 126;
inline constexpr int ModuleListId = 101, RunningListId = 104, RunModuleId = 102, EditModuleId = 103,
                     TerminateModuleId = 105;
inline constexpr const char *EventControlLockName = "EventControlDialog";
// Command codes of the start and the end of a module.
inline constexpr std::uint16_t CodeModule = 77, CodeKillModule = 79;

class EventControlDialog : public ui::Dialog {
    Q_OBJECT
public:
    EventControlDialog(QWidget *parent, CommandLink link);

    void UpdateButtons();
    void RunModule();
    void EditModule();
    void TerminateModule();
    void RefreshRunning();
    // The advised text of a state change.
    void OnStateChange(const std::string &text);

protected:
    void setupWindow() override;
    bool canClose() override;
    void cleanupWindow() override;
    bool event(QEvent *event) override;

private:
    void FillRunning();
    bool MayAct() const;
    void Send(std::uint16_t code, const std::string &module);
    // The selected text of a list, at most size - 1 characters; empty without a selection.
    static std::string Selected(const ui::ListBox *list, int size);

    CommandLink link_;
    StateChangeLink stateLink_;
    pxScript scripts_;
    TpxBox<ui::ListBox> *modules_ = nullptr;
    TpxBox<ui::ListBox> *running_ = nullptr;
    ipc::InstanceLock lock_;
};

// Main-window command 127: opens the dialog as a modeless window unless one is open on the
// machine; answers it (it frees itself when it closes) or nullptr.
EventControlDialog *OpenEventControlDialog(QWidget *parent, const CommandLink &link);

} // namespace orvessa::client
