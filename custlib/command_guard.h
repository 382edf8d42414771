#pragma once
// At most one command dialog (door, point and group commands) is open at a time, across the
// station's programs: an open command dialog holds the named lock "CommandDialog" (our stand-in
// for the named semaphore), and every command that opens one first looks whether it is held.
#include "platform/ipc/instance_lock.h"

#include <functional>
#include <string>

class QWidget;

namespace orvessa {

namespace ui {
class Dialog;
}

// True when the named semaphore exists, that is, someone holds the lock of that name.
bool IsNamedSemaphorePresent(const std::string &name);

// What a command dialog holds while it is open. Taken when made; Release() when the dialog
// closes.
class CommandDialogHold {
public:
    CommandDialogHold();
    bool Held() const { return lock_.held(); }
    void Release() { lock_.release(); }

private:
    ipc::InstanceLock lock_;
};

// Opens the dialog that makeDialog builds for the parent as a modeless window, unless a command
// dialog is open already; answers the new dialog or nullptr. The dialog frees itself when it
// closes.
using CommandDialogMaker = std::function<ui::Dialog *(QWidget *parent)>;
ui::Dialog *OpenCommandDialog(QWidget *parent, const CommandDialogMaker &makeDialog);

// The door-command entry of a station's main window (command 120, "&Door").
inline constexpr int CmDoorCommandId = 120;
inline ui::Dialog *CmDoorCommand(QWidget *mainWindow, const CommandDialogMaker &makeDoorDialog) {
    return OpenCommandDialog(mainWindow, makeDoorDialog);
}
// The door command is for operators whose privilege mask has bit 2 (value 4).
inline bool CeDoorCommand(unsigned privilegeMask) { return (privilegeMask & 4u) != 0; }

} // namespace orvessa
