// The network editor re-initialising a network's APMs, end to end: the I/O server (zemtra as
// a process) runs the network on a serial port that the site maps to the panel simulator's
// pseudo-terminal; a description edit saved with [Database Prefs] "Loop Init" set and both
// questions answered Yes queues "initialize" for the APM, the I/O server sends the panel its
// set-up line, and the panel's answer marks the APM initialized again.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/queue/config_dispatch.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/dialogs/list_items.h"
#include "hardware/networks/network_edit.h"
#include "platform/ui/test_hooks.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/e2e_site.h"
#include "tests/e2e/plant_programs.h"
#include "tests/e2e/plant_rows.h"
#include "tests/support/temp_site.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orvessa::test {
namespace {

constexpr int kInitializedMs = 30000;

class NetworkReinitialize : public E2eSiteTest {
protected:
    NetworkReinitialize() {
        openSite("[Database Prefs]\nLoop Init=1\n");
        e2e::addPlantRows({.port = "COM1:", .network = "Net1", .apm = "A1"});
    }

    static std::string networkField(const char *name) {
        pxNetworkRecord row;
        row.SetText("Name", "Net1");
        if (!pxNetwork().Find(row))
            return "<missing>";
        return std::string(name) == "In Use" ? row.Text("In Use") : row.Text("Description");
    }

};

TEST_F(NetworkReinitialize, TheApmsInitializeLinesReachThePanelAndItIsInitializedAgain) {
    e2e::PlantPrograms plant({"--network", "--apm", "5:4420", "--trace"});
    // The port name as the editor keeps it; the I/O server maps it to the simulator's terminal.
    ASSERT_NO_FATAL_FAILURE(plant.start(
        [&](const std::string &ports) { site.writeIni(baseIni_ + ports); },
        "Net1", nullptr, "COM1:"));
    Program &panels = plant.panels, &server = plant.server();
    const std::size_t seenBefore = panels.log().size();

    // The configuration program's side: its command sender and download queue.
    ConfigDispatch sender;
    TDispatchQueue queue(sender);
    SetProgramDispatchQueue(&queue);
    NetworkTables tables;
    pxNetworkRecord row;
    row.SetText("Name", "Net1");
    ASSERT_TRUE(tables.networks.Find(row));
    NetworkData item(row);
    item.Allocate();
    *item.Row() = row;
    item.Store(false);
    {
        NetworkEdit editor(nullptr, item, EditDialog::ModeEdit, tables);
        editor.create();
        editor.control<QPlainTextEdit>(NetworkEdit::DescriptionId)->setPlainText("Reloaded from the editor");
        ui::BoxRecorder boxes;
        boxes.answers = {ui::AnswerYes, ui::AnswerYes};
        editor.closeWindow(ui::IdOk);
        EXPECT_FALSE(editor.isVisible()) << "saved";
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(boxes.boxes[0].text, "Would you like to ReInitialize all of the network's APMs?");
    }
    EXPECT_EQ(networkField("Description"), "Reloaded from the editor");
    EXPECT_EQ(e2e::apmInitialized("A1", "Net1"), "N") << "marked for the I/O server";
    EXPECT_EQ(queue.PathCount(), 1u) << "initialize Net1@A1 queued and committed";
    while (queue.Send(1, false))
        ;
    EXPECT_EQ(sender.LastSendResult(), SendResult::sent);

    EXPECT_TRUE(waitFor([&] { return panels.log().find("C 05-B", seenBefore) != std::string::npos; }, kInitializedMs))
        << panels.log().substr(seenBefore) << server.log();
    EXPECT_TRUE(waitFor([&] { return e2e::apmInitialized("A1", "Net1") == "Y"; }, kInitializedMs)) << server.log();
    SetProgramDispatchQueue(nullptr);
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
