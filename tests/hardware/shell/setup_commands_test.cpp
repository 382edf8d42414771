// The hardware-setup program's dialog commands: each one the menus and tool bar offer is
// wired to its dialog, which without an operator is cancelled at once.
#include "dbshell/shell/data_window.h"
#include "dbshell/shell/shell_menus.h"
#include "hardware/shell/setup_commands.h"
#include "platform/ui/test_hooks.h"

#include <gtest/gtest.h>

#include <set>

using namespace orvessa;

TEST(SetupCommands, EachCommandIsWiredToItsDialog) {
    DataWindow w;
    RespondToSetupCommands(w);
    ui::BoxRecorder boxes;
    const std::set<int> built{shell::CmApms, shell::CmNetworks, shell::CmDoors, shell::CmGraphics, shell::CmInstructions,
                              shell::CmEventControlLanguage, shell::CmResponses, shell::CmInputPoints,
                              shell::CmOutputPoints,
                              shell::CmDoorGroups, shell::CmInputPointGroups, shell::CmOutputPointGroups,
                              shell::CmFloorGroup, shell::CmTestResponse,
                              shell::CmSingleDoor4420eDefaults, shell::CmDualDoor4420eDefaults,
                              shell::CmApmDoorDefaults, shell::CmDualDoor4420pDefaults,
                              shell::CmDoorDefaults, shell::CmInputPointDefaults, shell::CmOutputPointDefaults,
                              shell::CmResponseDefaults, shell::CmDirectNetworkDefaults,
                              shell::CmDialupNetworkDefaults};
    for (int id : shell::ConfigurationCommands()) {
        const bool handled = id < 137 || id > 139; // 137-139 and 150 have enablers only
        ::testing::internal::CaptureStderr();
        // The handler itself, past the window's rights check (nobody is logged on here).
        const bool ran = w.TAccessWindow::command(id);
        const std::string log = ::testing::internal::GetCapturedStderr();
        if (id == 150 || !handled) {
            EXPECT_FALSE(ran) << id << " has no handler";
            continue;
        }
        EXPECT_TRUE(ran) << id;
        EXPECT_TRUE(built.count(id)) << id << " runs no dialog: " << log;
    }
    EXPECT_TRUE(boxes.boxes.empty());
}
