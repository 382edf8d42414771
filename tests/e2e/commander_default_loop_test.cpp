// A default loop chosen in the commander's Preferences, end to end: two networks share COM1,
// the dialog keeps the first selected as that port's default, and the I/O server (zemtra as a
// process) started afterwards connects that network, on the panel simulator's terminal, and
// not the other.
#include "commander/commander_prefs_dialog.h"
#include "common/pxtables/pxtables.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/test_hooks.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/e2e_site.h"
#include "tests/e2e/plant_rows.h"

#include <gtest/gtest.h>

namespace orvessa::test {
namespace {

class CommanderDefaultLoop : public E2eSiteTest {
protected:
    CommanderDefaultLoop() {
        openSite();
        // Connected only as a port's default loop, never by a schedule.
        e2e::addPlantRows({.port = "COM1", .network = "Net1", .connectSchedule = "", .apm = "A1"});
        pxNetworkRecord second;
        second.SetText("Name", "Net1");
        EXPECT_TRUE(pxNetwork().Find(second));
        second.SetText("Name", "Net2");
        EXPECT_TRUE(pxNetwork().Insert(second));
    }
};

TEST_F(CommanderDefaultLoop, TheFirstSelectedLoopOfAPortIsTheOneTheServerConnectsAtStart) {
    {
        commander::CommanderPrefsDialog prefs(nullptr);
        prefs.create();
        auto *loops = prefs.control<ui::ListBox>(prefs_ids::ConnectedLoopsList);
        for (const char *name : {"Net1", "Net2"})
            loops->SetSel(loops->FindExactString(name), true);
        ui::BoxRecorder boxes;
        boxes.answers = {ui::AnswerOk};
        prefs.closeWindow(ui::IdOk);
        ASSERT_EQ(boxes.boxes.size(), 1u) << "two loops on COM1";
        EXPECT_FALSE(prefs.isVisible());
    }
    ASSERT_EQ(ini::profileString("IOServer", "COM1", ""), "Net1");

    Program panels(PANELSIM_PROGRAM, {"--pty", "--network", "--apm", "5:4420"});
    const std::string line = panels.firstLine(); // "pty <device>"
    ASSERT_EQ(line.rfind("pty ", 0), 0u) << line << panels.log();
    ini::writeProfileString("Ports", "COM1", line.substr(4));
    Program server(ZEMTRA_PROGRAM, {"--headless"});
    ASSERT_TRUE(waitFor([] { return e2e::networkInUse("Net1") == "Y"; }, kNetworkUpMs)) << server.log();
    EXPECT_EQ(e2e::networkInUse("Net2"), "N") << "the port's other loop stays off";
}

} // namespace
} // namespace orvessa::test
