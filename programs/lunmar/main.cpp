// lunmar: the card program, which keeps cards, card groups, access groups, time schedules,
// holidays and operators.
#include "card/shell/card_commands.h"
#include "card/shell/card_menus.h"
#include "dbshell/shell/database_app.h"
#include "programs/lunmar/resources/lunmar_resources.h"

int main(int argc, char **argv) {
    orvessa::RegisterLunmarResources();
    // A second start ends at once (0); a run ends with its message loop's result.
    return orvessa::DatabaseMain(argc, argv, orvessa::CardProgram(), orvessa::RespondToCardCommands);
}
