// tarvik: the hardware-setup program, which configures panels, networks, doors, points and
// responses.
#include "dbshell/shell/database_app.h"
#include "hardware/shell/setup_commands.h"
#include "programs/tarvik/resources/tarvik_resources.h"

int main(int argc, char **argv) {
    orvessa::RegisterTarvikResources();
    // A second start ends at once (0); a run ends normally too: both are success to the shell.
    orvessa::DatabaseMain(argc, argv, orvessa::RespondToSetupCommands);
    return 0;
}
