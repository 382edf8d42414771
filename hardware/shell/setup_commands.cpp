// Each command runs its dialog modally over the main window.
#include "hardware/shell/setup_commands.h"

#include "dbshell/shell/data_window.h"
#include "dbshell/shell/shell_menus.h"
#include "hardware/defaults/apm_defaults.h"
#include "hardware/apm/apm_dialog.h"
#include "hardware/doors/door_dialog.h"
#include "hardware/catalogs/file_list_setup.h"
#include "hardware/inputs/input_dialog.h"
#include "hardware/networks/network_dialog.h"
#include "hardware/outputs/output_dialog.h"
#include "hardware/point_groups/point_group_dialog.h"
#include "hardware/responses/response_dialog.h"
#include "hardware/catalogs/script_setup.h"
#include "hardware/responses/test_event_dialog.h"
#include "hardware/defaults/door_default.h"
#include "hardware/defaults/input_default.h"
#include "hardware/defaults/network_default.h"
#include "hardware/defaults/output_default.h"
#include "hardware/defaults/response_default.h"


namespace orvessa {

namespace {

using namespace shell;

// Default settings.
void RunDoorDefaults(DataWindow &w) { orvessa::RunDoorDefaults(&w); }
// The orvessa:: prefix and the pointer argument lead to the dialog function declared in orvessa,
// not back to the wrapper of the same name, which takes a reference.
void RunInputPointDefaults(DataWindow &w) { orvessa::RunInputPointDefaults(&w); }
void RunOutputPointDefaults(DataWindow &w) { orvessa::RunOutputPointDefaults(&w); }
void RunResponseDefaults(DataWindow &w) { orvessa::RunResponseDefaults(&w); }
// One dialog function serves both the single-door and the dual-door command; doorCount, 1 or 2
// from the handlers below, tells them apart.
void RunApm4420eDefaults(DataWindow &w, int doorCount) { RunApm4420eDefaultsDialog(&w, doorCount); }
void RunApm4420pDefaults(DataWindow &w, int doorCount) { RunApm4420pDefaultsDialog(&w, doorCount); }
void RunNetworkDefaults(DataWindow &w, int mode) { orvessa::RunNetworkDefaults(&w, mode); }

} // namespace

// The lambdas hold a reference to w, not a copy, so the window must outlive the handlers
// registered here.
void RespondToSetupCommands(DataWindow &w) {
    // Passing w itself selects the wrapper above, since a DataWindow does not convert to the
    // pointer that the function of the same name in orvessa takes.
    w.respondCommand(CmDoorDefaults, [&w] { RunDoorDefaults(w); });
    w.respondCommand(CmInputPointDefaults, [&w] { RunInputPointDefaults(w); });
    w.respondCommand(CmOutputPointDefaults, [&w] { RunOutputPointDefaults(w); });
    w.respondCommand(CmResponseDefaults, [&w] { RunResponseDefaults(w); });
    w.respondCommand(CmSingleDoor4420eDefaults, [&w] { RunApm4420eDefaults(w, 1); });
    w.respondCommand(CmDualDoor4420eDefaults, [&w] { RunApm4420eDefaults(w, 2); });
    // Despite its general name, this command is the one-door counterpart of the dual-door 4420p
    // command after it.
    w.respondCommand(CmApmDoorDefaults, [&w] { RunApm4420pDefaults(w, 1); });
    w.respondCommand(CmDualDoor4420pDefaults, [&w] { RunApm4420pDefaults(w, 2); });
    // The number here is a mode, not a door count: 2 for direct networks, 1 for dial-up. Swapping
    // the two would open the wrong defaults.
    w.respondCommand(CmDirectNetworkDefaults, [&w] { RunNetworkDefaults(w, 2); });
    w.respondCommand(CmDialupNetworkDefaults, [&w] { RunNetworkDefaults(w, 1); });

    // From here on the setup functions take the window pointer directly, with no wrapper between.
    w.respondCommand(CmDoors, [&w] { RunDoorSetup(&w); });
    w.respondCommand(CmDoorGroups, [&w] { RunDoorGroupSetup(&w); });
    w.respondCommand(CmInputPoints, [&w] { RunInputPointSetup(&w); });
    w.respondCommand(CmInputPointGroups, [&w] { RunInputPointGroupSetup(&w); });
    w.respondCommand(CmOutputPoints, [&w] { RunOutputPointSetup(&w); });
    w.respondCommand(CmOutputPointGroups, [&w] { RunOutputPointGroupSetup(&w); });
    w.respondCommand(CmFloorGroup, [&w] { RunFloorGroupSetup(&w); });
    w.respondCommand(CmApms, [&w] { RunApmSetup(&w); });
    w.respondCommand(CmNetworks, [&w] { RunNetworkSetup(&w); });
    w.respondCommand(CmResponses, [&w] { RunResponseSetup(&w); });
    w.respondCommand(CmGraphics, [&w] { RunGraphicSetup(&w); });
    w.respondCommand(CmInstructions, [&w] { RunInstructionSetup(&w); });
    w.respondCommand(CmEventControlLanguage, [&w] { RunScriptSetup(&w); });
    // Only the parent window is passed; the event being prepared comes from ProgramTestEventRun,
    // so running the command again continues with the earlier one.
    w.respondCommand(CmTestResponse, [&w] { RunTestEvent(&w); });
}

} // namespace orvessa
