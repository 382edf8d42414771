// The point group editor of each kind, opened by its list, on table files and on the SQL server:
// what it offers, its refusals, the rows one save writes (header, members, renames, the
// elevator's row) as one unit, and what Cancel and view mode leave alone.
#include "tests/hardware/point_groups/point_group_fixture.h"

#include "dbshell/dialogs/list_dialogs.h"

#include <QLabel>
#include <QPushButton>

using namespace orvessa;
using namespace orvessa::test;

namespace {

// Adds nothing to PointGroupTest; a suite of its own lets the last line of the file run each test
// once per engine.
class PointGroupEditTest : public PointGroupTest {};

// Written as the lists show them, network, APM and point, so one constant serves both to pick a
// line and to compare the lines shown. F0 to F2 are offered to output groups, but a floor group is
// offered only F1 and F2.
const std::string D1 = "Net1 @ A1 @ D1", D2 = "Net1 @ A1 @ D2", D3 = "Net1 @ A2 @ D3", I1 = "Net1 @ A1 @ I1",
                  I2 = "Net1 @ A1 @ I2", I3 = "Net1 @ A1 @ I3", I4 = "Net1 @ A2 @ I4", O1 = "Net1 @ A1 @ O1",
                  O2 = "Net1 @ A1 @ O2", O3 = "Net1 @ A1 @ O3", F0 = "Net1 @ L1 @ F0", F1 = "Net1 @ L1 @ F1",
                  F2 = "Net1 @ L1 @ F2";

// What one kind of group is expected to show, and the point the test puts into a new group of that
// kind.
struct Kind {
    const char *name;
    PointGroupData data;
    // The "&" of a shortcut key is part of the text a label returns, so it is part of the expected
    // captions. The caption of a new group begins with a space, which the editing and viewing
    // captions do not have.
    std::string caption, members, available;
    Lines offered;
    std::string point, hash, memberHash;
};

std::vector<Kind> kinds() {
    return {
        {"door", PointGroupData::DoorGroup(), " New Door Group", "Doors in this &Group", "Doors Avai&lable",
         {D1, D2, D3}, D2, "1", "6"},
        {"input", PointGroupData::InputPointGroup(), " New Input Point Group", "Points in this &Group",
         "Input Points Avai&lable", {I1, I2, I3, I4}, I3, "10001", ""},
        {"output", PointGroupData::OutputPointGroup(), " New Output Point Group", "Points in this &Group",
         "Output Points Avai&lable", {O1, O2, O3, F0, F1, F2}, O2, "20001", ""},
        {"floor", PointGroupData::FloorGroup(), " New Floor Group", "&Floors in this Group", "F&loors Available",
         {F1, F2}, F2, "30001", ""},
    };
}

} // namespace

// Each kind: its caption and list captions, the points it offers, the first hash number on an
// empty database, and the member row of a point it takes.
TEST_P(PointGroupEditTest, EachKindOffersItsPointsAndTakesTheFirstHashNumberOfItsRange) {
    start();
    // All four kinds are saved into the same database, and each still gets the first number of its
    // own range: 1, 10001, 20001 and 30001.
    for (const Kind &k : kinds()) {
        openGroups(k.data);
        if (k.data.IsFloorGroup())
            ui::queueDialogDriver([](ui::Dialog &select) {
                auto *list = select.control<ui::ListBox>(TListDialog::ListId);
                // This list writes network and APM without spaces around "@", unlike the member
                // lists.
                list->SetSelIndex(list->FindExactString("Net1@L1"));
                QTest::mouseClick(select.control<QPushButton>(ui::IdOk), Qt::LeftButton);
            });
        runEditor(EditDialog::ModeNew, [&](PointGroupEdit &e) {
            EXPECT_EQ(e.windowTitle().toStdString(), k.caption) << k.name;
            EXPECT_EQ(e.control<QLabel>(PointMemberLists::MembersCaptionId)->text().toStdString(), k.members);
            EXPECT_EQ(e.control<QLabel>(PointMemberLists::AvailableCaptionId)->text().toStdString(), k.available);
            EXPECT_EQ(shown(e.AvailableList()), k.offered) << k.name;
            EXPECT_FALSE(e.RemoveButton()->isEnabled()) << k.name << ": no member yet";
            name(e, std::string(k.name) + " group");
            move(e, k.point, true);
            EXPECT_TRUE(ok(e)) << k.name;
        });
        EXPECT_EQ(listed(), Lines{std::string(k.name) + " group"}) << k.name << ": the list shows the new group";
    }
    // A header reads name, type, hash number, network, APM, Modified. Only the floor group fills
    // network and APM, as its floors belong to one elevator.
    EXPECT_EQ(headers(), (Lines{"door group/Access/1///Y", "floor group/Floor/30001/Net1/L1/Y",
                                "input group/Input/10001///Y", "output group/Output/20001///Y"}));
    // A member reads group, point, APM, type, hash number, status. The empty end means that the
    // row is not marked "D".
    EXPECT_EQ(members(), (Lines{"door group/D2/A1/Access/6/", "floor group/F2/L1/Floor//",
                                "input group/I3/A1/Input//", "output group/O2/A1/Output//"}))
        << "only a door member carries its hash number";
    EXPECT_EQ(apmModified("L1"), "Y") << "the elevator learns that its floors changed";
    EXPECT_EQ(apmModified("A1"), "N");
}

TEST_P(PointGroupEditTest, ANameIsRequiredUniqueAcrossKindsAndARenameIsAskedFor) {
    start();
    addHeader("Lobby", "Input", "10001", "N");
    addMember("Lobby", "I1", "A1", "Input");
    ui::BoxRecorder boxes;
    openGroups(PointGroupData::DoorGroup());
    // One editor goes through all three attempts: each refusal leaves it open with D1 still among
    // its members, so only the name changes between them.
    runEditor(EditDialog::ModeNew, [&](PointGroupEdit &e) {
        move(e, D1, true);
        EXPECT_FALSE(ok(e));
        EXPECT_EQ(boxText(boxes), "Group: A Group Must Have a Name.");
        name(e, "Lobby");
        EXPECT_FALSE(ok(e));
        EXPECT_EQ(boxText(boxes), "Group: This Group name is already being used.") << "an input group holds it";
        // Differs from the input group "Lobby" only in its first letter, which is enough to be a
        // different name.
        name(e, "lobby");
        EXPECT_TRUE(ok(e)) << "names compare with their case";
    });

    openGroups(PointGroupData::InputPointGroup());
    selectGroup("Lobby");
    runEditor(EditDialog::ModeEdit, [&](PointGroupEdit &e) {
        EXPECT_EQ(e.windowTitle().toStdString(), "Edit Input Point Group");
        name(e, "Hall");
        // Answers are laid out before the save, since the question comes up while ok is still
        // running.
        boxes.answers = {ui::AnswerNo};
        EXPECT_FALSE(ok(e));
        EXPECT_EQ(boxText(boxes), "Rename: Do you wish to rename this Item?");
        EXPECT_TRUE(boxes.boxes.back().style & ui::BoxDefaultButton2) << "No is the default";
        EXPECT_EQ(e.control<QLineEdit>(PointGroupEdit::NameId)->text(), "Lobby") << "the old name is back";
        // The refusal put "Lobby" back into the field, so the new name has to be typed again
        // before the question can return.
        name(e, "Hall");
        boxes.answers = {ui::AnswerYes};
        EXPECT_TRUE(ok(e));
    });
    EXPECT_EQ(listed(), Lines{"Hall"});
    EXPECT_EQ(headers(), (Lines{"Hall/Input/10001///N", "lobby/Access/1///Y"})) << "a name-only change keeps Modified";
    // The member row of the renamed group now carries "Hall", while the door group saved above
    // keeps its own row with the door's hash number 5.
    EXPECT_EQ(members(), (Lines{"Hall/I1/A1/Input//", "lobby/D1/A1/Access/5/"}));
}

// An empty group: No to 729 keeps the editor open; Yes writes the header row only, and a new
// group whose lists did not change stores Modified "N", whatever group the list loaded before.
TEST_P(PointGroupEditTest, AnEmptyNewGroupIsAskedForAndStoresUnmodified) {
    start();
    // Its Modified is "Y", so if anything of this group stayed behind after the cancelled edit,
    // the new group below would show "Y" as well.
    addHeader("Busy", "Output", "20001", "Y");
    openGroups(PointGroupData::OutputPointGroup());
    selectGroup("Busy");
    runEditor(EditDialog::ModeEdit, [](PointGroupEdit &e) { e.closeWindow(ui::IdCancel); });
    ui::BoxRecorder boxes;
    runEditor(EditDialog::ModeNew, [&](PointGroupEdit &e) {
        name(e, "Quiet");
        boxes.answers = {ui::AnswerNo};
        EXPECT_FALSE(ok(e));
        EXPECT_EQ(boxText(boxes), "Group: This Group is empty.  Is this what you want?");
        EXPECT_TRUE(e.isVisible());
        boxes.answers = {ui::AnswerYes};
        EXPECT_TRUE(ok(e));
    });
    // The number 20001 is taken by "Busy", and the next one given out is 20101: numbers within a
    // kind go up by 100.
    EXPECT_EQ(headers(), (Lines{"Busy/Output/20001///Y", "Quiet/Output/20101///N"}));
    EXPECT_TRUE(members().empty());
}

// Rows of the members: out and back in keeps the row, in and back out leaves none, a row the
// point editors marked "D" shows as available and joins again with its status cleared.
TEST_P(PointGroupEditTest, MemberRowsFollowWhatTheMovesAmountTo) {
    start();
    // The three doors cover the possible starts: D1 is a member, while D2 and D3 have rows marked
    // "D".
    addHeader("Doors", "Access", "1", "N");
    addMember("Doors", "D1", "A1", "Access", "5");
    addMember("Doors", "D2", "A1", "Access", "6", "D");
    addMember("Doors", "D3", "A2", "Access", "7", "D");
    addMember("Doors", "I1", "A1", "Access", "", "D"); // not a door: never shown, left alone
    openGroups(PointGroupData::DoorGroup());
    selectGroup("Doors");
    runEditor(EditDialog::ModeEdit, [&](PointGroupEdit &e) {
        EXPECT_EQ(shown(e.MembersList()), Lines{D1});
        EXPECT_EQ(shown(e.AvailableList()), (Lines{D2, D3})) << "rows marked D are not members";
        // D1 goes out and back, D2 joins, D3 joins and leaves again. Only the final place of each
        // point should decide what happens to its row.
        move(e, D1, false);
        move(e, D1, true);
        move(e, D2, true);
        move(e, D3, true);
        move(e, D3, false);
        // D3 is the one available line left. Selecting it gives the double click something it
        // could move, so an unchanged members list means that the code was told apart.
        e.AvailableList()->SetSelIndex(0);
        e.notify(PointMemberLists::AddButtonId, ui::Notify::DoubleClicked);
        EXPECT_EQ(shown(e.MembersList()), (Lines{D1, D2})) << "a double click on an arrow moves nothing";
        EXPECT_TRUE(ok(e));
    });
    // D1 keeps its row and number, and D2 loses only its mark. The row of D3 is deleted, not set
    // back to "D", because the point was moved out in this edit.
    EXPECT_EQ(members(), (Lines{"Doors/D1/A1/Access/5/", "Doors/D2/A1/Access/6/", "Doors/I1/A1/Access//D"}))
        << "D3 in and back out: its row goes";
    EXPECT_EQ(headers(), Lines{"Doors/Access/1///Y"}) << "moves set Modified";
}

// Cancel and view mode write nothing, whatever was moved or typed.
TEST_P(PointGroupEditTest, CancelAndViewModeLeaveEveryTableAsItWas) {
    start();
    addHeader("Outs", "Output", "20001", "N");
    addMember("Outs", "O1", "A1", "Output");
    // Taken after the rows are set up and before any editor opens, so the comparison at the end
    // covers both editors.
    const Lines before = headers(), membersBefore = members();
    openGroups(PointGroupData::OutputPointGroup());
    selectGroup("Outs");
    runEditor(EditDialog::ModeEdit, [&](PointGroupEdit &e) {
        name(e, "Other");
        move(e, O1, false);
        move(e, O2, true);
        e.closeWindow(ui::IdCancel);
    });
    runEditor(EditDialog::ModeView, [&](PointGroupEdit &e) {
        EXPECT_EQ(e.windowTitle().toStdString(), "View Output Point Group");
        EXPECT_FALSE(e.AddButton()->isEnabled());
        EXPECT_FALSE(e.RemoveButton()->isEnabled());
        // The button is disabled, so the notification goes straight to the editor, with a line
        // selected that could leave. View mode has to hold in the editor itself, not just in the
        // state of the button.
        e.MembersList()->SetSelIndex(0);
        e.notify(PointMemberLists::RemoveButtonId, ui::Notify::Clicked);
        // Closing a view with OK must write as little as Cancel does.
        e.closeWindow(ui::IdOk);
    });
    EXPECT_EQ(headers(), before);
    EXPECT_EQ(members(), membersBefore);
    EXPECT_EQ(apmModified("A1"), "N");
}

// A floor group's rename reaches the access tables by its hash number; a door group's rename
// only its member rows; the elevator is marked when its floors change.
TEST_P(PointGroupEditTest, ARenameReachesTheRowsThatNameTheGroupByItsHash) {
    start();
    addHeader("Low", "Floor", "30001", "N", "L1");
    addMember("Low", "F1", "L1", "Floor");
    addMember("Low", "F2", "L1", "Floor", "", "D");
    addHeader("Front", "Access", "1", "N");
    addMember("Front", "D1", "A1", "Access", "5");
    // Two entries share the name "Low" and differ in the number: 30001 is the group's own, 44 is
    // not. Only the first may follow the rename. Naming std::pair once lets the other entries be
    // plain braces.
    for (const auto &[door, hash] : {std::pair{"Low", "30001"}, {"Low", "44"}, {"Front", "1"}}) {
        pxAccessIntervalRecord interval;
        interval.SetText("Door", door);
        interval.SetText("Hash Number", hash);
        interval.SetText("Time Interval", "I1");
        ASSERT_TRUE(pxAccessInterval().Insert(interval));
        pxAccessScheduleRecord schedule;
        schedule.SetText("Access Group", "Staff");
        schedule.SetText("Door", door);
        schedule.SetText("Hash Number", hash);
        schedule.SetText("Time Schedule", "<Always>");
        ASSERT_TRUE(pxAccessSchedule().Insert(schedule));
        // The floor table keeps the name under "APName", not "Door", so the rename has to know the
        // column of each table.
        pxFloorScheduleRecord floor;
        floor.SetText("APName", door);
        floor.SetText("Hash Number", hash);
        floor.SetText("Schedule", "<Always>");
        ASSERT_TRUE(pxFloorSchedule().Insert(floor));
    }
    ui::BoxRecorder boxes;
    boxes.answers = {ui::AnswerYes};
    openGroups(PointGroupData::FloorGroup());
    selectGroup("Low");
    runEditor(EditDialog::ModeEdit, [&](PointGroupEdit &e) {
        EXPECT_EQ(shown(e.AvailableList()), Lines{F2}) << "the floors of the group's own elevator";
        name(e, "Lower");
        EXPECT_TRUE(ok(e));
    });
    // Modified on the elevator follows its floors, not the name of a group, so it stays as it was.
    EXPECT_EQ(apmModified("L1"), "N") << "a rename alone changes no floor";
    boxes.answers = {ui::AnswerYes};
    openGroups(PointGroupData::DoorGroup());
    selectGroup("Front");
    runEditor(EditDialog::ModeEdit, [&](PointGroupEdit &e) {
        name(e, "Main");
        EXPECT_TRUE(ok(e));
    });
    using Int = pxAccessIntervalRecord;
    // "Low/30001" has become "Lower/30001", and "Low/44" is untouched. "Front/1" keeps the old
    // name although its group is now called "Main", since a door group's rename does not reach
    // these tables.
    EXPECT_EQ((rows<pxAccessInterval, Int>({"Door", "Hash Number"})), (Lines{"Front/1", "Low/44", "Lower/30001"}));
    EXPECT_EQ((rows<pxAccessSchedule, pxAccessScheduleRecord>({"Door", "Hash Number"})),
              (Lines{"Front/1", "Low/44", "Lower/30001"}));
    EXPECT_EQ((rows<pxFloorSchedule, pxFloorScheduleRecord>({"APName", "Hash Number"})),
              (Lines{"Front/1", "Low/44", "Lower/30001"}));
    EXPECT_EQ(members(), (Lines{"Lower/F1/L1/Floor//", "Lower/F2/L1/Floor//D", "Main/D1/A1/Access/5/"}))
        << "every member row follows, a D row too";

    openGroups(PointGroupData::FloorGroup());
    selectGroup("Lower");
    runEditor(EditDialog::ModeEdit, [&](PointGroupEdit &e) {
        // F2 still had a row marked "D", so it was available. Taking it in is the first change to
        // the floors, and only now is the elevator marked.
        move(e, F2, true);
        EXPECT_TRUE(ok(e));
    });
    EXPECT_EQ(apmModified("L1"), "Y");
}

// A save is one unit: member rows left under the new name (another station's) make the rename
// fail, and the header row, the member deletes and the inserts before it are all taken back.
TEST_P(PointGroupEditTest, ARefusedRowLeavesEveryTableAsItWas) {
    start();
    addHeader("Ins", "Input", "10001", "N");
    addMember("Ins", "I1", "A1", "Input");
    addMember("Ins", "I2", "A1", "Input");
    // "Taken" has no header row, so the name itself counts as free and the save gets past that
    // check. The clash comes later, when the row of I1 under "Ins" is to become "Taken" and a row
    // for I1 is already there.
    addMember("Taken", "I1", "A1", "Input", "", "D");
    const Lines before = headers(), membersBefore = members();
    ui::BoxRecorder boxes;
    boxes.answers = {ui::AnswerYes};
    openGroups(PointGroupData::InputPointGroup());
    selectGroup("Ins");
    runEditor(EditDialog::ModeEdit, [&](PointGroupEdit &e) {
        // Rename, removal and addition go into one save, so there is work of each sort to take
        // back when a row is refused.
        name(e, "Taken");
        move(e, I2, false);
        move(e, I3, true);
        EXPECT_FALSE(ok(e));
        EXPECT_TRUE(e.isVisible()) << "the editor stays open";
        // The moves are still on screen after the refusal. Cancel drops them, and the tables are
        // compared after that.
        e.closeWindow(ui::IdCancel);
    });
    EXPECT_EQ(headers(), before);
    EXPECT_EQ(members(), membersBefore);
    EXPECT_EQ(listed(), Lines{"Ins"});
}

// Every hash number a kind can take in use: the save is refused with its message.
TEST_P(PointGroupEditTest, AFullHashRangeRefusesTheSave) {
    start();
    // Fills 20001, 20101 and so on up to 29901, the 100 numbers that steps of 100 give in the
    // output range. The rows have the type "Other", so a number counts as used whatever type of
    // group holds it.
    for (int n = 1; n < 10000; n += 100)
        addHeader("G" + std::to_string(n), "Other", std::to_string(20000 + n));
    const Lines before = headers();
    ui::BoxRecorder boxes;
    openGroups(PointGroupData::OutputPointGroup());
    runEditor(EditDialog::ModeNew, [&](PointGroupEdit &e) {
        name(e, "One more");
        move(e, O1, true);
        EXPECT_FALSE(ok(e));
        EXPECT_EQ(boxText(boxes),
                  "Group: Every hash number a group of this kind can take is in use: the group cannot be saved.");
        e.closeWindow(ui::IdCancel);
    });
    // The refusal comes before anything is kept: neither a header nor the member row of O1 is
    // left.
    EXPECT_EQ(headers(), before);
    EXPECT_TRUE(members().empty());
}

// Every test above runs twice, once for each value, and engineName gives the two runs their names.
// Expected rows are therefore written once and have to hold for both engines.
INSTANTIATE_TEST_SUITE_P(Engines, PointGroupEditTest, ::testing::Values(false, true), engineName);
