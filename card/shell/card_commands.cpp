// Each command runs its dialog modally over the main window.
#include "card/shell/card_commands.h"

#include "card/access/access_group_dialogs.h"
#include "card/cards/card_group_dialog.h"
#include "card/cards/misc_fields.h"
#include "card/cards/token_default.h"
#include "card/cards/token_dialog.h"
#include "card/cards/token_edit.h"
#include "card/schedules/holiday_dialog.h"
#include "card/schedules/schedule_dialog.h"
#include "card/shell/card_menus.h"
#include "card/shell/oper_dialog.h"
#include "card/shell/prefs_dialog.h"
#include "dbshell/shell/data_window.h"

namespace orvessa {

namespace {

using namespace card;

// The dialog lives on the stack, so execute() must not return before it is closed.
void RunPreferences(DataWindow &w) {
    PrefsDialog dialog(&w);
    dialog.execute();
}

} // namespace

// The handlers keep a reference to the window, so they must not outlive it. The ids are those sent
// by the menus, accelerators and tool bar; a new dialog command needs its handler here as well as
// its entry there. CmNewCard has no menu item and comes from F11 or the tool bar. Exit, Help and
// the switches to other programs are not wired here.
void RespondToCardCommands(DataWindow &w) {
    w.respondCommand(CmPreferences, [&w] { RunPreferences(w); });
    w.respondCommand(CmCardDefaults, [&w] { RunCardDefaults(&w); });
    w.respondCommand(CmMiscFieldNames, [&w] { RunMiscFieldNames(&w); });
    w.respondCommand(CmOperators, [&w] { RunOperatorList(w); });
    w.respondCommand(CmNewCard, [&w] { RunNewCard(&w); });
    w.respondCommand(CmCards, [&w] { RunCardList(&w); });
    w.respondCommand(CmCardGroups, [&w] { RunCardGroupList(&w); });
    w.respondCommand(CmAccessGroups, [&w] { RunAccessGroups(&w); });
    w.respondCommand(CmTimeSchedules, [&w] { RunTimeSchedules(&w); });
    w.respondCommand(CmHolidays, [&w] { RunHolidays(&w); });
}

} // namespace orvessa
