/*
 * Routes a beep to the installed hook, or to Qt when there is none, with one mutex guarding the
 * hook.
 */
#include "platform/ui/beep.h"

#include <QApplication>
#include <mutex>

namespace orvessa::ui {

namespace {
std::mutex hookMutex;
BeepHook currentHook;
} // namespace

void beep() {
    BeepHook hook;
    {
        // Copied out so the hook runs unlocked and may call setBeepHook itself.
        std::lock_guard lock(hookMutex);
        hook = currentHook;
    }
    if (hook) {
        hook();
        return;
    }
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

BeepHook setBeepHook(BeepHook hook) {
    std::lock_guard lock(hookMutex);
    std::swap(currentHook, hook);
    return hook;
}

} // namespace orvessa::ui
