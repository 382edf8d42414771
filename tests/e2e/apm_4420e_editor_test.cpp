// The 4420e editor end to end: the I/O server (zemtra as a process) runs network "North" (Site
// Code "12") on a serial port that the site maps to the panel simulator's pseudo-terminal, with
// a 4420e at address 7. Site codes saved in the editor mark the APM modified, and its "modified"
// brings the panel its site-code line. A new 4420e at 8 given a door from inside its editor is
// saved first; its createapm leaves on the queue's timer while the door editor is open, so the
// server knows the APM before the update of the final OK and reports no invalid command.
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/queue/config_dispatch.h"
#include "dbshell/queue/dispatch_queue.h"
#include "hardware/apm/apm_dialog.h"
#include "hardware/apm/apm_edit_4420e.h"
#include "hardware/doors/door_edit.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/test_hooks.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/e2e_site.h"
#include "tests/e2e/plant_programs.h"
#include "tests/e2e/plant_rows.h"
#include "tests/ioserver/publishing/subscriber_process.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace orvessa::test {
namespace {

constexpr int kSentMs = 30000;

class Apm4420eEditorEndToEnd : public E2eSiteTest {
protected:
    Apm4420eEditorEndToEnd() {
        openSite("[Network]\nServerName=.\n");
        e2e::addPlantRows({.port = "COM1:", .network = "North", .protocol = "4420e", .siteCode = "12", .apm = "E",
                           .apmType = "4420e", .address = "7"});
        pxAPM4420eRecord model;
        model.SetText("Name", "E");
        model.SetText("Network", "North");
        model.SetText("Egress", "N");
        model.SetText("Exit Keypad", "N");
        model.SetText("Event Buffer Size", "100");
        model.SetText("Duplicate Timeout", "0");
        EXPECT_TRUE(pxAPM4420e().Insert(model));
    }
    static bool anyHolds(const std::vector<std::string> &texts, const std::string &part) {
        for (const std::string &t : texts)
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }
    static void drain(TDispatchQueue &queue) {
        while (queue.Send(1, false))
            ;
    }
};

TEST_F(Apm4420eEditorEndToEnd, SiteCodesReachThePanelAndANewApmIsKnownBeforeItsUpdate) {
    e2e::PlantPrograms plant({"--network", "--apm", "7:4420e", "--apm", "8:4420e", "--trace"});
    ASSERT_NO_FATAL_FAILURE(plant.start(
        [&](const std::string &ports) { site.writeIni(baseIni_ + ports); },
        "North", nullptr, "COM1:"));
    Program &panels = plant.panels, &server = plant.server();
    SubscriberProcess station({"Exception"});
    ASSERT_TRUE(station.ready());
    const std::size_t seenBefore = panels.log().size();

    ConfigDispatch sender;
    TDispatchQueue queue(sender);
    SetProgramDispatchQueue(&queue);
    APMTables tables;
    APMDialog list(nullptr, tables);
    list.create();
    ASSERT_EQ(list.List()->GetCount(), 1);
    list.List()->SetSelIndex(0);
    list.SelectionChanged();
    ui::BoxRecorder boxes;
    ui::queueDialogDriver([](ui::Dialog &d) {
        auto &editor = dynamic_cast<Edit4420eAPM &>(d);
        editor.control<QLineEdit>(Edit4420eAPM::SiteCodesId)->setText("77");
        editor.closeWindow(ui::IdOk);
        EXPECT_FALSE(editor.isRunning()) << "saved";
    });
    list.EditRecord(EditDialog::ModeEdit);
    EXPECT_EQ(e2e::apmModified("E", "North"), "Y");
    drain(queue);
    EXPECT_TRUE(waitFor([&] { return panels.log().find("S 07-12,77", seenBefore) != std::string::npos; }, kSentMs))
        << panels.log().substr(seenBefore) << server.log();

    // A new 4420e at 8, its door made from inside its editor.
    const std::size_t seenNew = panels.log().size();
    ui::queueDialogDriver([](ui::Dialog &d) {
        auto *models = d.control<ui::ComboBox>(APMType::ModelId);
        models->SetSelIndex(models->FindExactString("4420e"));
        d.notify(APMType::ModelId, ui::Notify::SelectionChanged);
        d.closeWindow(ui::IdOk);
    });
    ui::queueDialogDriver([&](ui::Dialog &d) {
        auto &editor = dynamic_cast<Edit4420eAPM &>(d);
        editor.control<QLineEdit>(Edit4420eAPM::NameId)->setText("E8");
        auto *address = editor.control<ui::ComboBox>(Edit4420eAPM::AddressId);
        address->SetSelIndex(address->FindExactString("8"));
        ui::queueDialogDriver([&](ui::Dialog &doorEditor) {
            // The queue's timer ticks while the door editor is open.
            drain(queue);
            EXPECT_TRUE(waitFor([&] { return panels.log().find("C 08-B,", seenNew) != std::string::npos; }, kSentMs))
                << "the server set the new APM up\n"
                << panels.log().substr(seenNew) << server.log();
            doorEditor.control<QLineEdit>(AccessPointEdit::NameId)->setText("Front");
            doorEditor.closeWindow(ui::IdOk);
            EXPECT_FALSE(doorEditor.isRunning()) << "the door saved";
        });
        editor.notify(Edit4420eAPM::NewDoorId, ui::Notify::Clicked);
        editor.closeWindow(ui::IdOk);
        EXPECT_FALSE(editor.isRunning()) << "saved";
    });
    list.EditRecord(EditDialog::ModeNew);
    drain(queue);
    pxPointRecord door;
    EXPECT_TRUE(pxPoint().FindWhere(door, {{pxPointRecord::Index("Name"), "Front"}, {pxPointRecord::Index("APM"), "E8"}}));
    // The update had an APM to go to: no invalid command (279) on the network.
    QTest::qWait(3000);
    EXPECT_FALSE(anyHolds(station.data("Exception"), "\\rNorth\\r279\\r")) << server.log();
    SetProgramDispatchQueue(nullptr);
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
