// The APM defaults end to end: the 4420e defaults form saves "Address" "7"; a new 4420e made in
// the APMs command starts from it, and its createapm brings the I/O server (zemtra as a process)
// to set the APM up and poll it at address 07 on the simulated panel line.
#include "common/pxtables/pxtables.h"
#include "dbshell/queue/config_dispatch.h"
#include "dbshell/queue/dispatch_queue.h"
#include "hardware/defaults/apm_defaults.h"
#include "hardware/apm/apm_dialog.h"
#include "hardware/apm/apm_edit_4420e.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/test_hooks.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/e2e_site.h"
#include "tests/e2e/plant_programs.h"
#include "tests/e2e/plant_rows.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace orvessa::test {
namespace {

// Runs two dialogs in one process against a live server and simulator, with the database tables
// and the simulator's log as the evidence. The fixture seeds one existing APM; the test then
// starts the plant, saves the defaults, creates an APM through the list and sends the queued
// commands. Dialog drivers are queued before the call that opens their dialog, and the program's
// dispatch queue is set before the list is used.
constexpr int kSentMs = 30000;

class ApmDefaultsRoad : public E2eSiteTest {
protected:
    // The seeded APM sits at address 3, so an address of 7 on the new one cannot be mistaken for
    // the existing row's. The model row repeats the name and network of the APM row, "E" on
    // "North".
    ApmDefaultsRoad() {
        openSite("[Network]\nServerName=.\n");
        e2e::addPlantRows({.network = "North", .protocol = "4420e", .apm = "E", .apmType = "4420e", .address = "3"});
        pxAPM4420eRecord model;
        model.SetText("Name", "E");
        model.SetText("Network", "North");
        model.SetText("Event Buffer Size", "100");
        model.SetText("Duplicate Timeout", "0");
        EXPECT_TRUE(pxAPM4420e().Insert(model));
    }
    // Keeps calling Send until it returns false, so one call can carry out several queued sends.
    static void drain(TDispatchQueue &queue) {
        while (queue.Send(1, false))
            ;
    }
};

TEST_F(ApmDefaultsRoad, ANewApmTakesTheDefaultAddressAndTheServerPollsIt) {
    // The simulator has a panel at 7 from the start, although no APM row has that address until
    // the editor saves one.
    e2e::PlantPrograms plant({"--network", "--apm", "3:4420e", "--apm", "7:4420e", "--trace"});
    ASSERT_NO_FATAL_FAILURE(plant.start([&](const std::string &ports) { site.writeIni(baseIni_ + ports); }, "North"));
    Program &panels = plant.panels, &server = plant.server();

    ui::queueDialogDriver([](ui::Dialog &d) {
        auto *address = d.control<ui::ComboBox>(APM4420eDefault::AddressId);
        address->SetSelIndex(address->FindExactString("7"));
        d.closeWindow(ui::IdOk);
        EXPECT_FALSE(d.isRunning()) << "the defaults saved";
    });
    RunApm4420eDefaultsDialog(nullptr, 1);

    ConfigDispatch sender;
    TDispatchQueue queue(sender);
    SetProgramDispatchQueue(&queue);
    APMTables tables;
    APMDialog list(nullptr, tables);
    list.create();
    // Log searches start at this offset, so lines written before the new APM was made cannot
    // satisfy them.
    const std::size_t before = panels.log().size();
    // Two drivers are queued for one EditRecord call: the first picks the model, the second fills
    // in the editor that follows.
    ui::queueDialogDriver([](ui::Dialog &d) {
        auto *models = d.control<ui::ComboBox>(APMType::ModelId);
        models->SetSelIndex(models->FindExactString("4420e"));
        d.notify(APMType::ModelId, ui::Notify::SelectionChanged);
        d.closeWindow(ui::IdOk);
    });
    ui::queueDialogDriver([](ui::Dialog &d) {
        auto &editor = dynamic_cast<Edit4420eAPM &>(d);
        // Checked before anything is typed; this driver never sets the address itself.
        EXPECT_EQ(editor.control<ui::ComboBox>(Edit4420eAPM::AddressId)->GetSelString(), "7") << "from the defaults";
        editor.control<QLineEdit>(Edit4420eAPM::NameId)->setText("E7");
        editor.closeWindow(ui::IdOk);
        EXPECT_FALSE(editor.isRunning()) << "saved";
    });
    list.EditRecord(EditDialog::ModeNew);
    drain(queue);
    pxAPMRecord created;
    ASSERT_TRUE(e2e::findApm(created, "E7", "North"));
    EXPECT_EQ(std::string(created.Text("Address")), "7");
    EXPECT_TRUE(waitFor([&] { return panels.log().find("C 07-B,", before) != std::string::npos; }, kSentMs))
        << "the server set the new APM up\n"
        << panels.log().substr(before) << server.log();
    // Polled at its address from then on.
    EXPECT_TRUE(waitFor([&] { return panels.log().find("<SOH>Y 07<CR>", before) != std::string::npos; }, kSentMs))
        << panels.log().substr(before);
    // The queue is a local object, so the program's pointer to it is cleared before it goes out of
    // scope.
    SetProgramDispatchQueue(nullptr);
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
