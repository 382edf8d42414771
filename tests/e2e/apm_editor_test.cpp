// The 4420 editor end to end: the I/O server (zemtra as a process) runs a network on a serial
// port that the site maps to the panel simulator's pseudo-terminal. A magnetic-stripe format
// saved with [Database Prefs] "Panel Init" set and the question answered Yes reinitialises the
// APM: the panel receives the format line and its set-up line. A new 4420 saved goes to the
// server as createapm, and the server sets the new panel up.
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/queue/config_dispatch.h"
#include "dbshell/queue/dispatch_queue.h"
#include "hardware/apm/apm_dialog.h"
#include "hardware/apm/apm_edit_old.h"
#include "hardware/card_formats/card_format_dialog.h"
#include "hardware/networks/network_edit.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/test_hooks.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/e2e_site.h"
#include "tests/e2e/plant_programs.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace orvessa::test {
namespace {

// Upper limit of each wait for a line in the simulator's log, in milliseconds: 30 seconds.
constexpr int kInitializedMs = 30000;
// Typed into the card format dialog, compared with the stored "Card Format" and looked for in the
// panel's log, so it must travel through all three unchanged.
constexpr const char *kStripe = "B,2-5,6-13,;,D14,F15";

// The fixture writes the settings and the rows of one network with one panel before the test body
// runs, so the server finds them when it starts. The helpers read a panel's flags back and drive
// the nested card format dialog.
class ApmEditorEndToEnd : public E2eSiteTest {
protected:
    ApmEditorEndToEnd() {
        openSite("[Database Prefs]\nPanel Init=1\n");
        addRows();
    }

    // The rows are joined by their texts: "COM1:" is the port's Id, the network's Comm Port and
    // the port handed to the plant, and "North" ties both panel rows to the network. Address 5
    // must match the simulator's "5:4420".
    void addRows() {
        pxComportRecord port;
        port.SetText("Id", "COM1:");
        port.SetText("Type", "Serial");
        port.SetText("Max Baud Rate", "9600");
        port.SetText("UseDefaults", "Y");
        EXPECT_TRUE(pxComport().Insert(port));
        pxNetworkRecord network;
        network.SetText("Name", "North");
        network.SetText("Type", "Direct");
        network.SetText("Protocol", "4420");
        network.SetText("Time Area", " 0");
        network.SetText("Site Code", "0");
        network.SetText("Baud Rate", "9600");
        network.SetText("Comm Port", "COM1:");
        network.SetText("In Use", "N");
        network.SetText("Connect Schedule", "<Always>");
        EXPECT_TRUE(pxNetwork().Insert(network));
        pxAPMRecord apm;
        apm.SetText("Name", "A1");
        apm.SetText("Network", "North");
        apm.SetText("Address", "5");
        apm.SetText("Type", "4420");
        apm.SetText("Dual Door", "N");
        apm.SetText("Card Capacity", "5500");
        apm.SetText("Anti Passback", "N");
        apm.SetText("Enabled", "Y");
        apm.SetText("Reserved", "N");
        // Starts as Y, so that the N read after the edit shows that saving changed it.
        apm.SetText("Initialized", "Y");
        apm.SetText("Modified", "N");
        EXPECT_TRUE(pxAPM().Insert(apm));
        // A 4420 has a second row with its model's own settings, under the same Name and Network
        // as its general row.
        pxAPM4420Record model;
        model.SetText("Name", "A1");
        model.SetText("Network", "North");
        model.SetText("Egress", "N");
        model.SetText("Exit Keypad", "N");
        model.SetText("Event Buffer Size", "100");
        model.SetText("Duplicate Timeout", "0");
        EXPECT_TRUE(pxAPM4420().Insert(model));
    }
    // Looks the panel up by Name and Network; any name but "Initialized" gives the Modified flag.
    // A row not found gives "<missing>", which no expected flag equals.
    static std::string field(const char *name, const std::string &apmName) {
        pxAPMRecord row;
        row.SetText("Name", apmName);
        row.SetText("Network", "North");
        if (!pxAPM().Find(row))
            return "<missing>";
        return std::string(name) == "Initialized" ? row.Text("Initialized") : row.Text("Modified");
    }
    // The card format dialog of the editor: magnetic stripe with the format.
    static void chooseStripe(EditOldAPM &editor) {
        // Queued before the click below, which opens the dialog this driver fills in.
        ui::queueDialogDriver([](ui::Dialog &d) {
            d.control<QRadioButton>(CardFormatDialog::MagStripeId)->setChecked(true);
            // In Qt, setChecked does not emit clicked, so the click is notified separately.
            d.notify(CardFormatDialog::MagStripeId, ui::Notify::Clicked);
            d.control<QLineEdit>(CardFormatDialog::FormatId)->setText(kStripe);
            d.closeWindow(ui::IdOk);
        });
        editor.notify(EditOldAPM::CardFormatId, ui::Notify::Clicked);
    }
};

TEST_F(ApmEditorEndToEnd, ACardFormatSavedWithReinitialisingReachesThePanelAndANewApmIsSetUp) {
    // The simulator plays two panels from the start, but address 6 has no rows until the test
    // saves A2.
    e2e::PlantPrograms plant({"--network", "--apm", "5:4420", "--apm", "6:4420", "--trace"});
    ASSERT_NO_FATAL_FAILURE(plant.start(
        [&](const std::string &ports) { site.writeIni(baseIni_ + ports); },
        "North", nullptr, "COM1:"));
    Program &panels = plant.panels, &server = plant.server();
    // Searches of the log begin at this length, so lines from the server's start-up cannot pass
    // for the result of the edit.
    const std::size_t seenBefore = panels.log().size();

    ConfigDispatch sender;
    TDispatchQueue queue(sender);
    SetProgramDispatchQueue(&queue);
    // The card rebuild is replaced by one that does nothing, and the previous one is kept to be
    // put back at the end.
    const ApmCardRebuild previous = SetApmCardRebuild([](const pxAPMRecord &, QWidget *) {});
    APMTables tables;
    APMDialog list(nullptr, tables);
    list.create();
    ASSERT_EQ(list.List()->GetCount(), 1);
    list.List()->SetSelIndex(0);
    list.SelectionChanged();
    ui::BoxRecorder boxes;
    boxes.answers = {ui::AnswerYes};
    // This driver runs inside the editor and queues a second one through chooseStripe for the
    // dialog opened from there.
    ui::queueDialogDriver([](ui::Dialog &d) {
        auto &editor = dynamic_cast<EditOldAPM &>(d);
        chooseStripe(editor);
        editor.closeWindow(ui::IdOk);
        EXPECT_FALSE(editor.isRunning()) << "saved";
    });
    list.EditRecord(EditDialog::ModeEdit);
    // Exactly one question may appear; the assertion also guards the index below.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Would you like the APM reinitialized with the changes?");
    pxAPM4420Record model;
    model.SetText("Name", "A1");
    model.SetText("Network", "North");
    ASSERT_TRUE(pxAPM4420().Find(model));
    EXPECT_STREQ(model.Text("Card Format"), kStripe);
    // Read before the queue is sent, so the N comes from the save itself.
    EXPECT_EQ(field("Initialized", "A1"), "N");
    // Repeats until Send returns false, to send what the save queued before waiting on the panel.
    while (queue.Send(1, false))
        ;
    // The log gives the address in two digits: panel 5 is expected as "F 05-B,2-5,6-13,;,D14,F15".
    EXPECT_TRUE(waitFor([&] { return panels.log().find(std::string("F 05-") + kStripe, seenBefore) != std::string::npos; },
                        kInitializedMs))
        << panels.log().substr(seenBefore) << server.log();
    EXPECT_TRUE(waitFor([&] { return panels.log().find("C 05-B,", seenBefore) != std::string::npos; }, kInitializedMs))
        << panels.log().substr(seenBefore);

    // A new 4420 at 6.
    const std::size_t seenNew = panels.log().size();
    // A new panel takes two dialogs, so two drivers are queued in the order they open: the model
    // choice, then the editor.
    ui::queueDialogDriver([](ui::Dialog &d) {
        auto *models = d.control<ui::ComboBox>(APMType::ModelId);
        models->SetSelIndex(models->FindExactString("4420"));
        d.closeWindow(ui::IdOk);
    });
    ui::queueDialogDriver([](ui::Dialog &d) {
        auto &editor = dynamic_cast<EditOldAPM &>(d);
        editor.control<QLineEdit>(EditOldAPM::NameId)->setText("A2");
        auto *address = editor.control<ui::ComboBox>(EditOldAPM::AddressId);
        address->SetSelIndex(address->FindExactString("6"));
        editor.closeWindow(ui::IdOk);
        EXPECT_FALSE(editor.isRunning()) << "saved";
    });
    list.EditRecord(EditDialog::ModeNew);
    // Both flags joined: N and N give "NN", while a panel that was not saved would give
    // "<missing><missing>".
    EXPECT_EQ(field("Initialized", "A2") + field("Modified", "A2"), "NN");
    while (queue.Send(1, false))
        ;
    EXPECT_TRUE(waitFor([&] { return panels.log().find("C 06-B,", seenNew) != std::string::npos; }, kInitializedMs))
        << panels.log().substr(seenNew) << server.log();
    SetApmCardRebuild(previous);
    // The queue is a local of this test, so the program must let go of it before it is destroyed.
    SetProgramDispatchQueue(nullptr);
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
