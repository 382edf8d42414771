/*
 * Opens a command dialog only while the shared lock is free. OpenCommandDialog just looks at the
 * lock; a CommandDialogHold object is what takes it.
 */
#include "custlib/command_guard.h"

#include "common/names.h"
#include "platform/ui/dialog.h"

#include <cstdio>

namespace orvessa {

namespace {
const char *commandDialogName() { return ProgramTable[PT_SemCommandDialog]; }
} // namespace

bool IsNamedSemaphorePresent(const std::string &name) { return ipc::isInstanceLockHeld(name); }

CommandDialogHold::CommandDialogHold() {
    // A failed attempt is reported and construction goes on, so Held() tells whether the lock was
    // got.
    if (lock_.acquire(commandDialogName()) == ipc::InstanceLock::Result::Failed)
        std::fprintf(stderr, "orvessa: cannot take the lock \"%s\": %s\n", commandDialogName(),
                     lock_.lastError().text.c_str());
}

ui::Dialog *OpenCommandDialog(QWidget *parent, const CommandDialogMaker &makeDialog) {
    if (IsNamedSemaphorePresent(commandDialogName()))
        return nullptr;
    ui::Dialog *dialog = makeDialog(parent);
    if (!dialog)
        return nullptr;
    QObject::connect(dialog, &ui::Dialog::closedWith, dialog, &QObject::deleteLater);
    dialog->create();
    return dialog;
}

} // namespace orvessa
