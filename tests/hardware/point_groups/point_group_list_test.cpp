// The point group lists, on table files and on the SQL server: the groups of each kind, the
// elevator chosen before a new floor group, the list an elevator's APM editor opens, the delete
// and its refusals, the operator who may only view, and the menu commands.
#include "tests/hardware/point_groups/point_group_fixture.h"

#include "dbshell/shell/data_window.h"
#include "dbshell/dialogs/list_dialogs.h"
#include "dbshell/shell/shell_menus.h"
#include "hardware/shell/setup_commands.h"

#include <QLabel>
#include <QPushButton>

using namespace orvessa;
using namespace orvessa::test;

namespace {

// Adds the two dialogues that the list itself starts: the choice of an elevator and the
// confirmation of a delete.
class PointGroupListTest : public PointGroupTest {
protected:
    // The elevator list's lines, then the answer: a line chosen, or Cancel.
    void chooseElevator(Lines &offered, const std::string &line) {
        ui::queueDialogDriver([&offered, line](ui::Dialog &d) {
            auto *list = d.control<ui::ListBox>(TListDialog::ListId);
            for (int i = 0; i < list->GetCount(); ++i)
                offered.push_back(list->GetString(i).toStdString());
            EXPECT_EQ(d.windowTitle().toStdString(), "Elevators");
            if (line.empty()) {
                d.closeWindow(ui::IdCancel);
                return;
            }
            // The exact search keeps a line from matching another that merely begins the same way.
            // The lines here have the form "Net1@L4", without the blanks of the editor's point
            // lines.
            list->SetSelIndex(list->FindExactString(QString::fromStdString(line)));
            QTest::mouseClick(d.control<QPushButton>(ui::IdOk), Qt::LeftButton);
        });
    }
    // Replaces the queued answers on each call, so an answer left unused by an earlier delete
    // cannot reach this one. The recorder belongs to the caller, which reads the box texts
    // afterwards.
    void remove(const std::string &group, ui::BoxRecorder &boxes, ui::BoxAnswer answer = ui::AnswerYes) {
        selectGroup(group);
        boxes.answers = {answer};
        groups_->CmDelete();
    }
};

} // namespace

TEST_P(PointGroupListTest, EachKindListsItsOwnGroups) {
    start();
    addHeader("Doors", "Access", "1");
    addHeader("Ins", "Input", "10001");
    addHeader("Outs", "Output", "20001");
    addHeader("Low", "Floor", "30001", "N", "L1");
    struct Case {
        PointGroupData data;
        std::string title, group;
    } cases[] = {{PointGroupData::DoorGroup(), "Door Groups", "Doors"},
                 {PointGroupData::InputPointGroup(), "Input Point Groups", "Ins"},
                 {PointGroupData::OutputPointGroup(), "Output Point Groups", "Outs"},
                 {PointGroupData::FloorGroup(), "Floor Groups", "Low"}};
    // All four headers are stored before the first list opens, so each single-line result also
    // shows that the other three kinds are kept out.
    for (const Case &c : cases) {
        openGroups(c.data);
        EXPECT_EQ(groups_->windowTitle().toStdString(), c.title);
        EXPECT_EQ(groups_->control<QLabel>(ExamDialog::TitleId)->text().toStdString(), c.title);
        EXPECT_EQ(listed(), Lines{c.group}) << c.title;
        EXPECT_TRUE(on(ExamDialog::NewId) && on(ExamDialog::DeleteId)) << c.title;
    }
}

// Elevators are "apm4420k" rows with floors; New asks for one first, and Cancel opens no editor.
TEST_P(PointGroupListTest, ANewFloorGroupBelongsToTheElevatorChosenFirst) {
    // Besides L1 with its 8 floors, the site gets "0", an empty value and " 4". Only the last
    // counts as an elevator, its leading blank notwithstanding, so two lines are offered.
    start();
    addApmRow("L2", "4420k");
    addElevator("L2", "0");
    addApmRow("L3", "4420k");
    addElevator("L3", "");
    addApmRow("L4", "4420k");
    addElevator("L4", " 4");
    addPoint("G1", "Output", 305, "L4", "40");
    openGroups(PointGroupData::FloorGroup());
    Lines offered;
    chooseElevator(offered, "");
    groups_->EditRecord(EditDialog::ModeNew);
    EXPECT_EQ(offered, (Lines{"Net1@L1", "Net1@L4"})) << "Floors 0 and empty are no elevators";
    // No pending driver means that the elevator list did open and took it; with no second driver
    // queued, the empty header table then shows that nothing was saved.
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    EXPECT_TRUE(headers().empty()) << "Cancel opens no editor";

    offered.clear();
    // Must be queued before runEditor queues its own driver: the elevator list opens first and
    // takes this one, then the editor takes the other.
    chooseElevator(offered, "Net1@L4");
    runEditor(EditDialog::ModeNew, [](PointGroupEdit &e) {
        EXPECT_EQ(shown(e.AvailableList()), Lines{"Net1 @ L4 @ G1"}) << "the chosen elevator's floors";
        name(e, "Top");
        move(e, "Net1 @ L4 @ G1", true);
        EXPECT_TRUE(ok(e));
    });
    // With no floor group stored yet the new one gets 30001. Network and APM come from the chosen
    // elevator, and Modified is "Y" because the row was written by the editor.
    EXPECT_EQ(headers(), Lines{"Top/Floor/30001/Net1/L4/Y"});
    EXPECT_TRUE(groups_->Data().network.empty() && groups_->Data().apm.empty()) << "the elevator is not kept";

    // A floor group with no elevator in its row offers the floors of every APM.
    addHeader("Loose", "Floor", "30101");
    openGroups(PointGroupData::FloorGroup());
    selectGroup("Loose");
    runEditor(EditDialog::ModeEdit, [](PointGroupEdit &e) {
        // The offer is still limited by address: the outputs at 305 and 306 appear, on whichever
        // APM, while O1 and F0 at 301 and O2 at 302 do not.
        EXPECT_EQ(shown(e.AvailableList()),
                  (Lines{"Net1 @ A1 @ O3", "Net1 @ L1 @ F1", "Net1 @ L1 @ F2", "Net1 @ L4 @ G1"}));
        e.closeWindow(ui::IdCancel);
    });
}

TEST_P(PointGroupListTest, WithoutElevatorsNoFloorGroupCanBeStarted) {
    start();
    // L1 exists from start, so this call replaces its 8 floors with "0" and leaves the site
    // without an elevator.
    addElevator("L1", "0");
    ui::BoxRecorder boxes;
    openGroups(PointGroupData::FloorGroup());
    // No driver is queued because the message box is expected in place of the elevator list.
    groups_->EditRecord(EditDialog::ModeNew);
    EXPECT_EQ(boxText(boxes), "Elevators: There are no elevators defined.");
    EXPECT_TRUE(groups_->isVisible()) << "the list stays open";
    EXPECT_TRUE(headers().empty());
}

// From an elevator's APM editor (its floor-group command): that elevator's groups only, New asks
// for no elevator, and the elevator stays for the whole list.
TEST_P(PointGroupListTest, TheListOfAnApmEditorKeepsItsElevator) {
    start();
    addApmRow("L2", "4420k");
    addElevator("L2", "8");
    addHeader("Low", "Floor", "30001", "N", "L1");
    addHeader("Other", "Floor", "30101", "N", "L2");
    PointGroupData data = PointGroupData::FloorGroup();
    data.network = "Net1";
    data.apm = "L1";
    Lines listedThere;
    // EditFloorGroups runs the list itself, so everything done in it has to happen inside this
    // driver, which ends by closing the list so that the call returns.
    ui::queueDialogDriver([&](ui::Dialog &d) {
        auto &list = dynamic_cast<PointGroupDialog &>(d);
        for (int i = 0; i < list.List()->GetCount(); ++i)
            listedThere.push_back(list.List()->GetString(i).toStdString());
        // Queued only now, for the next dialog that New opens. If that were an elevator list, the
        // cast to a PointGroupEdit reference would throw.
        ui::queueDialogDriver([](ui::Dialog &editor) {
            auto &e = dynamic_cast<PointGroupEdit &>(editor);
            EXPECT_EQ(shown(e.AvailableList()), (Lines{"Net1 @ L1 @ F1", "Net1 @ L1 @ F2"}));
            name(e, "High");
            move(e, "Net1 @ L1 @ F2", true);
            EXPECT_TRUE(ok(e));
        });
        list.EditRecord(EditDialog::ModeNew);
        // "Low" and the new "High" make two; "Other" belongs to L2 and stays out after the list is
        // refilled as well.
        EXPECT_EQ(list.List()->GetCount(), 2);
        EXPECT_EQ(list.Data().apm, "L1") << "kept for the whole list";
        list.closeWindow(ui::IdOk);
    });
    pxPoint apmCommandPoints;
    EditFloorGroups(&window(), data, apmCommandPoints);
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    EXPECT_EQ(listedThere, Lines{"Low"});
    // The flag is read from the caller's own object, so EditFloorGroups sets it there and not on a
    // private copy.
    EXPECT_EQ(data.keepElevator, 1);
    // "High" gets 30201, one step of 100 beyond the 30101 of "Other", although that group is on
    // L2: floor groups of all elevators share one run of numbers.
    EXPECT_EQ(headers(), (Lines{"High/Floor/30201/Net1/L1/Y", "Low/Floor/30001/Net1/L1/N", "Other/Floor/30101/Net1/L2/N"}));
    EXPECT_EQ(apmModified("L1"), "Y");
}

// Only the header row goes, and only without active members; a floor group that an access
// schedule names is kept; a door group goes whatever the access groups hold.
TEST_P(PointGroupListTest, ADeleteTakesTheHeaderRowOnlyAndIsRefusedWhileMembersRemain) {
    start();
    addHeader("Doors", "Access", "1");
    addMember("Doors", "D1", "A1", "Access", "5", "D");
    addHeader("Busy", "Access", "101");
    addMember("Busy", "D2", "A1", "Access", "6");
    addHeader("Low", "Floor", "30001", "N", "L1");
    // Both groups are named in a schedule by name and hash number, so the different outcomes below
    // come from their kind: "Doors" can go and "Low" is kept.
    for (const auto &[door, hash] : {std::pair{"Low", "30001"}, {"Doors", "1"}}) {
        pxAccessScheduleRecord schedule;
        schedule.SetText("Access Group", "Staff");
        schedule.SetText("Door", door);
        schedule.SetText("Hash Number", hash);
        schedule.SetText("Time Schedule", "<Always>");
        ASSERT_TRUE(pxAccessSchedule().Insert(schedule));
    }
    const Lines membersBefore = members();
    ui::BoxRecorder boxes;
    openGroups(PointGroupData::DoorGroup());
    remove("Doors", boxes, ui::AnswerNo);
    EXPECT_EQ(boxText(boxes), "Delete: Do you wish to delete this Item?");
    EXPECT_EQ(listed(), (Lines{"Busy", "Doors"})) << "No deletes nothing";
    remove("Busy", boxes);
    // boxText reads the latest box, so this is the refusal even if a question was answered before
    // it.
    EXPECT_EQ(boxText(boxes), "Group: To DELETE this Group you must first : \n    a) Remove all items from it.");
    remove("Doors", boxes);
    EXPECT_EQ(listed(), Lines{"Busy"}) << "a member marked D does not count; access groups do not keep a door group";
    // After the delete the selection falls on the line that is left, so the list is not without a
    // selected group.
    EXPECT_EQ(groups_->List()->GetSelIndex(), 0);

    openGroups(PointGroupData::FloorGroup());
    remove("Low", boxes);
    EXPECT_EQ(boxText(boxes), "Door: To DELETE this Door you must first \n    a) Remove it from all Access Groups.");
    EXPECT_EQ(headers(), (Lines{"Busy/Access/101///N", "Low/Floor/30001/Net1/L1/N"}));
    // Includes the "D" row of "Doors", which remains although its header has been deleted.
    EXPECT_EQ(members(), membersBefore) << "the member rows stay";
}

TEST_P(PointGroupListTest, WithoutTheRightGroupsCanOnlyBeViewed) {
    start("VIEWER");
    addHeader("Outs", "Output", "20001");
    addMember("Outs", "O1", "A1", "Output");
    // Taken before the list opens, so that any write by the list or by the viewer's editor would
    // show in the comparisons at the end.
    const Lines before = headers(), membersBefore = members();
    openGroups(PointGroupData::OutputPointGroup());
    EXPECT_EQ(groups_->control<QAbstractButton>(ExamDialog::EditId)->text(), "&View...");
    EXPECT_FALSE(on(ExamDialog::NewId));
    EXPECT_FALSE(on(ExamDialog::DeleteId));
    selectGroup("Outs");
    ui::queueDialogDriver([](ui::Dialog &d) {
        auto &e = dynamic_cast<PointGroupEdit &>(d);
        EXPECT_EQ(e.Mode(), EditDialog::ModeView);
        // Closed with OK and not Cancel, because OK is the path that could save; in view mode it
        // must leave both tables unchanged.
        e.closeWindow(ui::IdOk);
    });
    groups_->CmEdit();
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    EXPECT_EQ(headers(), before);
    EXPECT_EQ(members(), membersBefore);
}

// A group deleted by another station meanwhile: the missing row is reported and no editor opens.
TEST_P(PointGroupListTest, AGroupGoneMeanwhileOpensNoEditor) {
    start();
    addHeader("Ins", "Input", "10001");
    openGroups(PointGroupData::InputPointGroup());
    // Deleted behind the open list, which still shows "Ins" and lets it be selected. Done before
    // openGroups, there would be no line to select.
    pxPointGroupTypeRecord key;
    key.SetText("Name", "Ins");
    ASSERT_TRUE(pxPointGroupType().Delete(key));
    ui::BoxRecorder boxes;
    selectGroup("Ins");
    // This driver is meant to stay unused: it fails the test if any dialog opens, and is cleared
    // afterwards so that it does not linger in the queue.
    ui::queueDialogDriver([](ui::Dialog &) { ADD_FAILURE() << "an editor opened"; });
    groups_->CmEdit();
    ui::clearDialogDrivers();
    EXPECT_EQ(boxText(boxes), "Missing Data: ptgptype record not found.");
}

// The menu commands run the list of their kind over the main window.
TEST_P(PointGroupListTest, EachMenuCommandOpensItsList) {
    start();
    RespondToSetupCommands(window()); // as the program wires its commands
    for (const auto &[command, title] : {std::pair{shell::CmDoorGroups, "Door Groups"},
                                         {shell::CmInputPointGroups, "Input Point Groups"},
                                         {shell::CmOutputPointGroups, "Output Point Groups"},
                                         {shell::CmFloorGroup, "Floor Groups"}}) {
        // Fresh for each command, so a command that opens nothing compares as empty and not as the
        // previous title.
        std::string seen;
        ui::queueDialogDriver([&seen](ui::Dialog &d) {
            seen = d.windowTitle().toStdString();
            d.closeWindow(ui::IdOk);
        });
        // The qualified name calls TAccessWindow's own version of command directly, without
        // virtual dispatch.
        window().TAccessWindow::command(command);
        EXPECT_EQ(seen, title);
    }
}

// Runs each test above once per engine, and engineName turns the flag into part of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Engines, PointGroupListTest, ::testing::Values(false, true), engineName);
