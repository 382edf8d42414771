// A new door from the hardware-setup program to the panel: the door list and editor (as the
// program makes them) save door "Front" of a running 4420p at address 5, the save's queued
// "createpoint" reaches the real I/O server (zemtra as a process), which makes the door and
// sends the APM's point schedules, the door's lock output and contact among them, to the panel
// simulator (a process too).
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/queue/config_dispatch.h"
#include "dbshell/queue/dispatch_queue.h"
#include "hardware/doors/door_dialog.h"
#include "hardware/doors/door_edit.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/test_hooks.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/e2e_site.h"
#include "tests/e2e/plant_programs.h"
#include "tests/e2e/plant_rows.h"

#include <QLineEdit>

namespace orvessa::test {
namespace {

constexpr int kSentMs = 30000;

class DoorEditorToThePanel : public E2eSiteTest {
protected:
    DoorEditorToThePanel() { openSite("[Network]\nServerName=.\n"); }
    void SetUp() override {
        e2e::addPlantRows({.apmType = "4420p", .address = "5"});
        pxAPMRecord apm;
        ASSERT_TRUE(e2e::findApm(apm, "Gate", "Plant"));
        ASSERT_TRUE(pxAPM().Modify(apm, [](pxRecord &row) {
            pxSetText(row, pxAPMRecord::Index("Dual Door"), "Y");
            return true;
        }));
        pxAPM4420pRecord model;
        model.SetText("Name", "Gate");
        model.SetText("Network", "Plant");
        model.SetText("Egress", "Y");
        ASSERT_TRUE(pxAPM4420p().Insert(model));
    }
    static bool doorMade() {
        pxPointRecord row;
        row.SetText("Name", "Front");
        row.SetText("Network", "Plant");
        row.SetText("APM", "Gate");
        return pxPoint().Find(row) && std::string(row.Text("Initialized")) == "Y";
    }
};

TEST_F(DoorEditorToThePanel, ANewDoorSavedReachesThePanelAsItsPointSchedules) {
    e2e::PlantPrograms plant({"--network", "--apm", "5d:4420p", "--trace"});
    ASSERT_NO_FATAL_FAILURE(plant.start(
        [&](const std::string &ports) { site.writeIni(baseIni_ + "[Network]\nServerName=.\n" + ports); },
        "Plant"));
    Program &panels = plant.panels, &server = plant.server();
    const std::size_t seenBefore = panels.log().size();
    EXPECT_EQ(panels.log().find("O 05-T;001:", seenBefore), std::string::npos);

    ConfigDispatch sender;
    TDispatchQueue queue(sender);
    SetProgramDispatchQueue(&queue);
    const DoorCardReload previous = SetDoorCardReload([](const pxPointRecord &, QWidget *, int) {});
    DoorTables tables;
    AccessPointDialog list(nullptr, tables);
    list.create();
    ui::queueDialogDriver([](ui::Dialog &d) {
        d.control<QLineEdit>(AccessPointEdit::NameId)->setText("Front");
        auto *number = d.control<ui::ComboBox>(AccessPointEdit::NumberId);
        number->SetSelIndex(number->FindExactString("1"));
        d.notify(AccessPointEdit::NumberId, ui::Notify::SelectionChanged);
        d.closeWindow(ui::IdOk);
        EXPECT_FALSE(d.isRunning()) << "saved";
    });
    list.EditRecord(EditDialog::ModeNew);
    while (queue.Send(1, false))
        ;
    // The door's lock output (1) and its contact (input 1), each with its zone letters.
    EXPECT_TRUE(waitFor(
        [&] {
            const std::string &log = panels.log();
            return log.find("O 05-T;001:", seenBefore) != std::string::npos &&
                   log.find("I 05-T;001:", seenBefore) != std::string::npos;
        },
        kSentMs))
        << panels.log().substr(seenBefore) << server.log();
    EXPECT_TRUE(waitFor([] { return doorMade(); }, kSentMs)) << "the server made the door and set it up";
    SetDoorCardReload(previous);
    SetProgramDispatchQueue(nullptr);
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
