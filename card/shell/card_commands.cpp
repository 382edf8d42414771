// Each command runs its dialog modally over the main window. A dialog not built yet is a named
// entry that its own work fills; until then the command says so in the log and does nothing.
#include "card/shell/card_commands.h"

#include "card/access/access_group_dialogs.h"
#include "card/cards/card_group_dialog.h"
#include "card/cards/token_dialog.h"
#include "card/cards/token_edit.h"
#include "card/schedules/holiday_dialog.h"
#include "card/schedules/schedule_dialog.h"
#include "card/shell/card_menus.h"
#include "card/shell/oper_dialog.h"
#include "card/shell/prefs_dialog.h"
#include "dbshell/data_window.h"

#include <cstdio>

namespace orvessa {

namespace {

using namespace card;

void notBuiltYet(const char *command, const char *dialog) {
    std::fprintf(stderr, "orvessa: Access Control: %s (%s) is not built yet\n", command, dialog);
}

void RunPreferences(DataWindow &w) {
    PrefsDialog dialog(&w);
    dialog.execute();
}

// Defaults.
void RunCardDefaults(DataWindow &) { notBuiltYet("Card Defaults", "TokenDefault"); }
void RunMiscFieldNames(DataWindow &) { notBuiltYet("Misc Field Names", "MiscFieldDefault"); }

} // namespace

void RespondToCardCommands(DataWindow &w) {
    w.respondCommand(CmPreferences, [&w] { RunPreferences(w); });
    w.respondCommand(CmCardDefaults, [&w] { RunCardDefaults(w); });
    w.respondCommand(CmMiscFieldNames, [&w] { RunMiscFieldNames(w); });
    w.respondCommand(CmOperators, [&w] { RunOperatorList(w); });
    w.respondCommand(CmNewCard, [&w] { RunNewCard(&w); });
    w.respondCommand(CmCards, [&w] { RunCardList(&w); });
    w.respondCommand(CmCardGroups, [&w] { RunCardGroupList(&w); });
    w.respondCommand(CmAccessGroups, [&w] { RunAccessGroups(&w); });
    w.respondCommand(CmTimeSchedules, [&w] { RunTimeSchedules(&w); });
    w.respondCommand(CmHolidays, [&w] { RunHolidays(&w); });
}

} // namespace orvessa
