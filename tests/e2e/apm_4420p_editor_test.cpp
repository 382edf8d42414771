// The 4420p and 4420k editors end to end: the I/O server (zemtra as a process) runs network
// "Plant" on a serial port that the site maps to the panel simulator's pseudo-terminal, with a
// 4420p at 6 and a 4420k at 7. Without "Panel Init" a save marks the APM modified, and its
// "modified" brings the panel the line of what was changed: the panic pulse times of the 4420p,
// the timed anti-passback of the 4420k.
#include "common/pxtables/pxtables.h"
#include "dbshell/queue/config_dispatch.h"
#include "dbshell/queue/dispatch_queue.h"
#include "hardware/apm/apm_dialog.h"
#include "hardware/apm/apm_edit_4420k.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/test_hooks.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/e2e_site.h"
#include "tests/e2e/plant_programs.h"
#include "tests/e2e/plant_rows.h"

#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace orvessa::test {
namespace {

constexpr int kSentMs = 30000;

class Apm4420pEditorEndToEnd : public E2eSiteTest {
protected:
    Apm4420pEditorEndToEnd() {
        openSite("[Network]\nServerName=.\n");
        e2e::addPlantRows({.apm = "P", .apmType = "4420p", .address = "6"});
        pxAPMRecord k;
        e2e::findApm(k, "P", "Plant");
        k.SetText("Name", "K");
        k.SetText("Type", "4420k");
        k.SetText("Address", "7");
        EXPECT_TRUE(pxAPM().Insert(k));
        pxAPM4420pRecord p;
        settle(p, "P");
        EXPECT_TRUE(pxAPM4420p().Insert(p));
        pxAPM4420kRecord lift;
        settle(lift, "K");
        lift.SetText("Floors", "0");
        lift.SetText("Timed Antipassback", "0");
        EXPECT_TRUE(pxAPM4420k().Insert(lift));
    }
    template <typename Row> static void settle(Row &row, const char *name) {
        row.SetText("Name", name);
        row.SetText("Network", "Plant");
        row.SetText("Egress", "N");
        row.SetText("Exit Keypad", "N");
        row.SetText("Keypad Enabled", "N");
        row.SetText("Output Messages", "N");
        row.SetText("Event Buffer Size", "100");
        row.SetText("Duplicate Timeout", "0");
        row.SetText("Panic On Time", "0");
        row.SetText("Panic Timeout", "0");
    }
    static void drain(TDispatchQueue &queue) {
        while (queue.Send(1, false))
            ;
    }
    // The APM's editor, driven by act and closed with OK.
    static void edit(APMDialog &list, const std::string &name, std::function<void(Edit4420pAPM &)> act) {
        for (int i = 0; i < list.List()->GetCount(); ++i)
            if (list.List()->GetString(i).section('\t', 1, 1).toStdString() == name)
                list.List()->SetSelIndex(i);
        list.SelectionChanged();
        ui::queueDialogDriver([act](ui::Dialog &d) {
            auto &editor = dynamic_cast<Edit4420pAPM &>(d);
            act(editor);
            editor.closeWindow(ui::IdOk);
            EXPECT_FALSE(editor.isRunning()) << "saved";
        });
        list.EditRecord(EditDialog::ModeEdit);
    }
    static void choose(Edit4420pAPM &e, int id, const char *text) {
        auto *box = e.control<ui::ComboBox>(id);
        box->setCurrentIndex(box->FindExactString(text));
    }
};

TEST_F(Apm4420pEditorEndToEnd, PanicTimesAndTimedAntiPassbackReachTheirPanels) {
    e2e::PlantPrograms plant({"--network", "--apm", "6:4420p", "--apm", "7:4420k", "--trace"});
    ASSERT_NO_FATAL_FAILURE(plant.start(
        [&](const std::string &ports) { site.writeIni(baseIni_ + "[Database Prefs]\nPanel Init=0\n" + ports); },
        "Plant"));
    Program &panels = plant.panels, &server = plant.server();

    ConfigDispatch sender;
    TDispatchQueue queue(sender);
    SetProgramDispatchQueue(&queue);
    APMTables tables;
    APMDialog list(nullptr, tables);
    list.create();
    ASSERT_EQ(list.List()->GetCount(), 2);
    ui::BoxRecorder boxes;

    const std::size_t before = panels.log().size();
    edit(list, "P", [](Edit4420pAPM &e) {
        choose(e, Edit4420pAPM::PanicOnId, "5");
        choose(e, Edit4420pAPM::PanicTimeoutId, "10");
    });
    EXPECT_EQ(e2e::apmModified("P", "Plant"), "Y");
    drain(queue);
    EXPECT_TRUE(waitFor([&] { return panels.log().find("A 06-P;05,10", before) != std::string::npos; }, kSentMs))
        << panels.log().substr(before) << server.log();

    const std::size_t beforeK = panels.log().size();
    edit(list, "K", [](Edit4420pAPM &e) {
        EXPECT_NE(dynamic_cast<Edit4420kAPM *>(&e), nullptr) << "the 4420k's editor";
        choose(e, Edit4420kAPM::TimedId, "15");
    });
    EXPECT_EQ(e2e::apmModified("K", "Plant"), "Y");
    drain(queue);
    EXPECT_TRUE(waitFor([&] { return panels.log().find("p 07-15", beforeK) != std::string::npos; }, kSentMs))
        << panels.log().substr(beforeK) << server.log();
    SetProgramDispatchQueue(nullptr);
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
