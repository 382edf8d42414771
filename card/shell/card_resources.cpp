/*
 * Registers the preferences dialog, then the shared configuration resources, once however often it
 * is called.
 */
#include "card/shell/card_resources.h"

#include "card/shell/prefs_dialog.h"
#include "dbshell/shell/config_resources.h"

#include <mutex>

namespace orvessa {

void RegisterCardResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterPrefsDialogResource();
        RegisterConfigResources();
    });
}

} // namespace orvessa
