// Points made in the hardware-setup program's editors, end to end: the output, input and point
// group lists and editors (as the program makes them) save their rows, the queued commands reach
// the real I/O server (zemtra as a process), and what the operator did then shows on the panel
// simulator (a process too): a new output pulses until it is deleted, an input tied to an output
// gives the output's interlock line, and an output group's "open" reaches its members only.
#include "common/iodispatch.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "custlib/list_box_wind.h"
#include "dbshell/queue/config_dispatch.h"
#include "dbshell/queue/dispatch_queue.h"
#include "hardware/inputs/input_dialog.h"
#include "hardware/inputs/interlock_edit.h"
#include "hardware/outputs/output_dialog.h"
#include "hardware/point_groups/point_group_dialog.h"
#include "hardware/point_groups/point_group_edit.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/test_hooks.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/e2e_site.h"
#include "tests/e2e/plant_programs.h"
#include "tests/e2e/plant_rows.h"

#include <QLineEdit>

#include <memory>

namespace orvessa::test {
namespace {

// The upper limit of each wait. waitFor returns as soon as its condition holds, so only a failing
// run spends the whole time.
constexpr int kSentMs = 30000;
// Command codes given to SendCommand and SendGroupCommand. The panel's trace tells the two apart:
// an open gives an "-N;" line, a pulse a "-P;" line.
constexpr int kOpenCode = 2, kPulseCode = 7;

// Each test writes its rows first, starts the simulator and the server on them, then drives an
// editor through a queued dialog driver. Commands the editors queue wait in queue_ until
// sendQueued, while SendCommand goes to the server directly. The outcome is read from the
// simulator's log, from a mark taken before the action.
class PointEditorsToThePanel : public E2eSiteTest {
protected:
    PointEditorsToThePanel() { openSite("[Network]\nServerName=.\n"); }
    ~PointEditorsToThePanel() override {
        // The program-wide pointer refers to queue_, a member of this fixture, so it is cleared
        // before that member is destroyed.
        SetProgramDispatchQueue(nullptr);
        // A driver left over from a failed test would otherwise act on a dialog of a later one.
        ui::clearDialogDrivers();
    }

    // Network "Net1" with a one-door 4420p "A1" at the address.
    static void addPlant(const std::string &address) {
        // The address must be the one later given to startPlant, or the server and the simulated
        // panel would not meet.
        e2e::addPlantRows({.network = "Net1", .apm = "A1", .apmType = "4420p", .address = address});
    }
    // An output as an earlier save left it, set up on the panel already.
    static void addOutput(const std::string &name, int number, const std::string &pulse = "5") {
        // The point number is 300 plus the output's own number, so output 4 is stored as point
        // 304.
        pxPointRecord point = e2e::pointRow(name, "Net1", "A1", std::to_string(300 + number), "Output", "1");
        point.SetText("Time Schedule", "<Never>");
        EXPECT_TRUE(pxPoint().Insert(point)) << name;
        pxOutputPointRecord output;
        output.SetText("Name", name);
        output.SetText("Network", "Net1");
        output.SetText("APM", "A1");
        output.SetText("Pulse Length", pulse);
        output.SetText("Open Name", "Open");
        output.SetText("Closed Name", "Closed");
        EXPECT_TRUE(pxOutputPoint().Insert(output)) << name;
    }

    // The simulator with one 4420p at the address, then zemtra serving it, the network up.
    void startPlant(const std::string &address) {
        // The panel is described as address and type, for example "7:4420p".
        plant_ = std::make_unique<e2e::PlantPrograms>(
            QStringList{"--network", "--apm", QString::fromStdString(address + ":4420p"), "--trace", "--control"});
        // The ports are known only while the programs start, so the ini file is written again from
        // the callback, as the base text plus the ports. An ASSERT inside start leaves only start
        // itself, hence the check around it.
        ASSERT_NO_FATAL_FAILURE(
            plant_->start([&](const std::string &ports) { site.writeIni(baseIni_ + ports); }, "Net1"));
        SetProgramDispatchQueue(&queue_);
    }
    // What the editors queued, sent as the program's queue timer sends it.
    void sendQueued() {
        // Send returns false once nothing is left to send. The limit of 100 keeps a command that
        // cannot leave from hanging the test, and the count below then reports it.
        for (int tick = 0; tick < 100 && queue_.Send(1, true); ++tick)
            ;
        EXPECT_EQ(queue_.PathCount(), 0u) << "every command left";
    }
    // Whether the panel received the line since the mark.
    bool panelGot(const std::string &line, std::size_t since) {
        // The log only grows, so a size taken earlier stays valid as a starting offset, and lines
        // from before it cannot satisfy the search.
        return plant_->panels.log().find(line, since) != std::string::npos;
    }
    bool waitForPanel(const std::string &line, std::size_t since) {
        return waitFor([&] { return panelGot(line, since); }, kSentMs);
    }
    // "<missing>" keeps an absent row apart from one that is there but not yet marked "Y".
    static std::string initialized(const std::string &name) {
        pxPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", "Net1");
        row.SetText("APM", "A1");
        return pxPoint().Find(row) ? row.Text("Initialized") : "<missing>";
    }
    static void pick(ui::Dialog &d, int id, const QString &text) {
        auto *list = d.control<ui::ComboBox>(id);
        const int index = list->FindExactString(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->SetSelIndex(index);
        // The dialog is told of the selection explicitly, as it would be after an operator's
        // choice.
        d.notify(id, ui::Notify::SelectionChanged);
    }
    // Gives the first row containing the text, or -1. Any longer name with the same text in it
    // matches too, so names in a test should not contain each other.
    template <typename List> static int lineOf(List &list, const QString &part) {
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetString(i).contains(part))
                return i;
        return -1;
    }
    int stopServer() { return plant_->server().stop(); }
    std::string logs() { return plant_->server().log() + plant_->panels.log(); }

    // The order matters: queue_ is built on sender_, so sender_ must come first and be destroyed
    // after it.
    ConfigDispatch sender_;
    TDispatchQueue queue_{sender_};
    std::unique_ptr<e2e::PlantPrograms> plant_;
};

TEST_F(PointEditorsToThePanel, ANewOutputPulsesOnThePanelUntilItIsDeleted) {
    addPlant("7");
    addOutput("Bell", 4, "2"); // a marker: its pulse comes after Gate's, in order
    startPlant("7");
    OutputTables tables;
    OutputPointDialog list(nullptr, tables);
    list.create();
    // The driver is queued before EditRecord, which opens the dialog the driver acts on. A pending
    // count of 0 afterwards shows that it was used.
    ui::queueDialogDriver([](ui::Dialog &d) {
        d.control<QLineEdit>(OutputPointEdit::NameId)->setText("Gate");
        pick(d, OutputPointEdit::NumberId, "3");
        pick(d, OutputPointEdit::PulseId, "3");
        d.closeWindow(ui::IdOk);
        EXPECT_FALSE(d.isRunning()) << "saved";
    });
    list.EditRecord(EditDialog::ModeNew);
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << "the editor ran";
    sendQueued();
    ASSERT_TRUE(waitFor([] { return initialized("Gate") == "Y"; }, kSentMs)) << "createpoint made it\n" << logs();

    std::size_t mark = plant_->panels.log().size();
    ASSERT_TRUE(IODispatch().SendCommand(kPulseCode, "Net1@A1@Gate", 1, 0, 0));
    // Address 7, output 3 and a pulse length of 3 give "O 07-P;3:003".
    EXPECT_TRUE(waitForPanel("O 07-P;3:003", mark)) << logs();

    ui::BoxRecorder boxes;
    // The answer must be ready before CmDelete asks for confirmation.
    boxes.answers = {ui::AnswerYes};
    const int gate = lineOf(*list.List(), "Gate");
    ASSERT_GE(gate, 0);
    list.List()->SetSelIndex(gate);
    list.CmDelete();
    EXPECT_LT(lineOf(*list.List(), "Gate"), 0);
    sendQueued();
    mark = plant_->panels.log().size();
    ASSERT_TRUE(IODispatch().SendCommand(kPulseCode, "Net1@A1@Gate", 1, 0, 0));
    ASSERT_TRUE(IODispatch().SendCommand(kPulseCode, "Net1@A1@Bell", 1, 0, 0));
    // Bell's pulse is sent after Gate's, so once Bell's line is in the log, a line for Gate would
    // be there too. That makes its absence meaningful without a fixed delay.
    ASSERT_TRUE(waitForPanel("O 07-P;4:002", mark)) << logs();
    EXPECT_FALSE(panelGot("O 07-P;3:", mark)) << "the server let the deleted output go\n" << logs();
    EXPECT_EQ(stopServer(), 0) << plant_->server().log();
}

TEST_F(PointEditorsToThePanel, AnInputTiedToAnOutputReachesThePanelAsTheOutputsInterlockLine) {
    addPlant("5");
    addOutput("Out5", 5);
    startPlant("5");
    const std::size_t mark = plant_->panels.log().size();
    InputTables tables;
    InputPointDialog list(nullptr, tables);
    list.create();
    ui::queueDialogDriver([](ui::Dialog &d) {
        d.control<QLineEdit>(InputPointEdit::NameId)->setText("Hall");
        pick(d, InputPointEdit::NumberId, "3");
        // Queued from inside the first driver, just before the button click that opens the
        // interlock editor, so that it acts on that second dialog.
        ui::queueDialogDriver([](ui::Dialog &interlocks) {
            auto &editor = static_cast<PointInterlockEdit &>(interlocks);
            auto *available = editor.control<TListBoxWind>(PointInterlockEdit::AvailableListId);
            const int out5 = available->FindString("Net1 @ A1 @ Out5", -1);
            ASSERT_GE(out5, 0);
            available->SetSelIndex(out5);
            editor.CmAdd(0);
            editor.closeWindow(ui::IdOk);
        });
        d.notify(PointEdit::InterlockButtonId, ui::Notify::Clicked);
        d.closeWindow(ui::IdOk);
        EXPECT_FALSE(d.isRunning()) << "saved";
    });
    list.EditRecord(EditDialog::ModeNew);
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << "both editors ran";
    sendQueued();
    // Panel address 5, output 5 and input 3 give "O 05-I;05:3".
    EXPECT_TRUE(waitForPanel("O 05-I;05:3", mark)) << logs();
    EXPECT_EQ(stopServer(), 0) << plant_->server().log();
}

TEST_F(PointEditorsToThePanel, AnOutputGroupsOpenReachesItsMembersOnly) {
    addPlant("5");
    addOutput("O1", 1);
    addOutput("O2", 2);
    startPlant("5");
    PointGroupData data = PointGroupData::OutputPointGroup();
    pxPoint points;
    PointGroupTables tables(points);
    PointGroupDialog groups(nullptr, data, tables);
    groups.create();
    // Moves a point either way: from the available list with Add, or from the members list with
    // Remove.
    const auto move = [](PointGroupEdit &e, const std::string &point, bool in) {
        TListBoxWind *from = in ? e.AvailableList() : e.MembersList();
        const int row = from->FindString(QString::fromStdString(point), -1);
        ASSERT_GE(row, 0) << point;
        from->SetSelIndex(row);
        e.notify(in ? PointMemberLists::AddButtonId : PointMemberLists::RemoveButtonId, ui::Notify::Clicked);
    };
    ui::queueDialogDriver([&](ui::Dialog &d) {
        auto &e = static_cast<PointGroupEdit &>(d);
        e.control<QLineEdit>(PointGroupEdit::NameId)->setText("G");
        move(e, "Net1 @ A1 @ O1", true);
        move(e, "Net1 @ A1 @ O2", true);
        e.closeWindow(ui::IdOk);
        EXPECT_FALSE(d.isRunning()) << "saved";
    });
    groups.EditRecord(EditDialog::ModeNew);
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << "the editor ran";

    std::size_t mark = plant_->panels.log().size();
    ASSERT_TRUE(IODispatch().SendGroupCommand(kOpenCode, "G", 1, 0, 0));
    // Both searches start at the same mark, so the two lines may arrive in either order.
    EXPECT_TRUE(waitForPanel("O 05-N;001", mark) && waitForPanel("O 05-N;002", mark)) << logs();

    const int row = groups.List()->FindString("G", -1);
    ASSERT_GE(row, 0);
    // ModeEdit works on the selected row, so the group is selected first.
    groups.List()->SetSelIndex(row);
    ui::queueDialogDriver([&](ui::Dialog &d) {
        move(static_cast<PointGroupEdit &>(d), "Net1 @ A1 @ O2", false);
        d.closeWindow(ui::IdOk);
    });
    groups.EditRecord(EditDialog::ModeEdit);
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << "the editor ran";
    mark = plant_->panels.log().size();
    ASSERT_TRUE(IODispatch().SendGroupCommand(kOpenCode, "G", 1, 0, 0));
    ASSERT_TRUE(IODispatch().SendCommand(kPulseCode, "Net1@A1@O2", 1, 0, 0)); // a marker behind the group's
    // The pulse time is left out of the text searched for. The "P" keeps this marker from being
    // taken for an "N" line of the group's open, so O2 can be pulsed and still be checked for not
    // opening.
    ASSERT_TRUE(waitForPanel("O 05-P;2:", mark)) << logs();
    EXPECT_TRUE(panelGot("O 05-N;001", mark)) << logs();
    EXPECT_FALSE(panelGot("O 05-N;002", mark)) << "O2 left the group\n" << logs();
    EXPECT_EQ(stopServer(), 0) << plant_->server().log();
}

} // namespace
} // namespace orvessa::test
