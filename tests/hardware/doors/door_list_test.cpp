// The Doors command's list: the doors of the chosen APM with their reader addresses, New only
// while the APM has a free door, nothing on an elevator APM, the view-only operator, the
// delete of a door with its group rows, and the network and APM kept for the next run.
#include "tests/hardware/doors/door_fixture.h"

#include "custlib/drawable_button.h"
#include "platform/ini/ini.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

// The helpers read list_ directly, so openList must have run before they are used.
class DoorListTest : public DoorTest {
protected:
    bool on(int id) const { return list_->control(id)->isEnabled(); }
    // A line holds network, APM, door name and reader address with tabs between them, in the order
    // the list shows them.
    std::vector<std::string> shownLines() const {
        std::vector<std::string> out;
        for (int i = 0; i < list_->List()->GetCount(); ++i)
            out.push_back(list_->List()->GetString(i).toStdString());
        return out;
    }
    // Setting the index is followed by a direct call of ApmChanged, which is what refills the
    // lines and sets the buttons for the new APM.
    void chooseApm(const QString &apm) {
        auto *apms = list_->control<ui::ComboBox>(AccessPointDialog::ApmListId);
        apms->SetSelIndex(apms->FindExactString(apm));
        list_->ApmChanged();
    }
};

} // namespace

TEST_F(DoorListTest, NewIsOfferedWhileTheApmHasAFreeDoor) {
    addApm("One", "Net1", {{"Address", "9"}, {"Type", "4420p"}, {"Dual Door", "N"}});
    addApm("Inputs", "Net1", {{"Address", "11"}, {"Type", "4420p"}, {"Dual Door", "N"}});
    addApm("Lift", "Net1", {{"Address", "12"}, {"Type", "4420k"}, {"Dual Door", "Y"}});
    // The model row starts without Floors. The Modify below finds it by name and network and sets
    // 4 floors, which makes this the elevator APM of the last checks.
    addModel<pxAPM4420k, pxAPM4420kRecord>("Lift", "N");
    pxAPM4420kRecord lift;
    lift.SetText("Name", "Lift");
    lift.SetText("Network", "Net1");
    ASSERT_TRUE(pxAPM4420k().Modify(lift, [](pxRecord &r) {
        static_cast<pxAPM4420kRecord &>(r).SetText("Floors", "4");
        return true;
    }));
    // Address 20 is the reader of door 1 and 21 that of door 2, so A1 keeps door 2 free, while
    // One, with a single door, is full.
    addPointRow("Front", "Access", 20, "A1", "5");
    addPointRow("Door9", "Access", 20, "One", "9");
    addPointRow("Lift door", "Access", 21, "Lift", "13");
    // No door is stored on this APM, but address 101 is input 1, the contact of door 1, and that
    // uses up its single door.
    addPointRow("Contact", "Input", 101, "Inputs");
    openList();
    chooseApm("A1");
    // The last column is the reader address. For door 1 it is the APM's own address, 5; for the
    // lift's door 2 it is 12 + 1 = 13.
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"Net1\tA1\tFront\t5"}));
    EXPECT_TRUE(on(ExamDialog::NewId)) << "door 2 is free";
    EXPECT_EQ(list_->control<QLabel>(AccessPointDialog::ReaderTextId)->text(), "5");
    chooseApm("One");
    EXPECT_FALSE(on(ExamDialog::NewId)) << "a one-door APM with its door";
    chooseApm("Inputs");
    EXPECT_TRUE(shownLines().empty());
    EXPECT_FALSE(on(ExamDialog::NewId)) << "input 1 takes door 1";
    chooseApm("Lift");
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"Net1\tLift\tLift door\t13"})) << "door 2: the next address";
    for (int id : {ExamDialog::NewId, ExamDialog::EditId, ExamDialog::DeleteId})
        EXPECT_FALSE(on(id)) << "an elevator APM, button " << id;
}

TEST_F(DoorListTest, WithoutTheRightTheListOnlyViews) {
    addPointRow("Front", "Access", 20, "A1", "5");
    openList("VIEWER");
    // The Edit button stays usable for this operator and changes its caption, while New and Delete
    // are switched off.
    EXPECT_EQ(list_->control<QAbstractButton>(ExamDialog::EditId)->text(), "&View...");
    EXPECT_TRUE(on(ExamDialog::EditId));
    EXPECT_FALSE(on(ExamDialog::NewId));
    EXPECT_FALSE(on(ExamDialog::DeleteId));
}

TEST_F(DoorListTest, ADeleteTakesTheDoorUnlessAccessGroupsNameIt) {
    openList();
    ui::BoxRecorder boxes;
    openEditor(EditDialog::ModeNew);
    type(AccessPointEdit::NameId, "Front");
    ASSERT_TRUE(pressDoorOk());
    // The test closed the editor itself, so it also makes the call that tells the list of the
    // saved door and refills its lines.
    list_->AfterEdit(EditDialog::ModeNew, true);
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"Net1\tA1\tFront\t5"}));
    // Takes the commands of the save out of the way, so that the later checks see those of the
    // delete alone.
    sent();

    pxAccessScheduleRecord schedule;
    schedule.SetText("Access Group", "Staff");
    schedule.SetText("Door", "Front");
    schedule.SetText("Hash Number", "5");
    ASSERT_TRUE(pxAccessSchedule().Insert(schedule));
    // Answers the question before the delete. The refusal is the last box recorded, and it leaves
    // both the point row and the queue untouched.
    boxes.answers = {ui::AnswerYes};
    list_->CmDelete();
    EXPECT_EQ(boxes.boxes.back().text, "To DELETE this Door you must first \n    a) Remove it from all Access Groups.");
    EXPECT_TRUE(pointRow("Front").has_value());
    EXPECT_TRUE(sent().empty());

    // With the schedule row gone, nothing refuses the second delete. The member added next carries
    // the door's hash number 5, so it has to go with the door.
    ASSERT_TRUE(pxAccessSchedule().Delete(schedule));
    pxPointGroupRecord member;
    member.SetText("Name", "Doors");
    member.SetText("Point", "Front");
    member.SetText("APM", "A1");
    member.SetText("Network", "Net1");
    member.SetText("Type", "Access");
    member.SetText("Hash Number", "5");
    ASSERT_TRUE(pxPointGroup().Insert(member));
    boxes.answers = {ui::AnswerYes};
    list_->CmDelete();
    EXPECT_FALSE(pointRow("Front").has_value());
    EXPECT_FALSE(doorRow("Front").has_value());
    EXPECT_FALSE(pxPointGroup().Find(member));
    EXPECT_TRUE(shownLines().empty());
    // The schedule bookkeeping marks the APM as it gives the door's schedules back.
    EXPECT_EQ(sent(), (std::vector<std::string>{"modified Net1@A1", "destroypoint Net1@A1"}));
}

TEST_F(DoorListTest, OkKeepsTheNetworkAndApmForTheNextRun) {
    addApm("A2", "Net1", {{"Address", "7"}, {"Type", "4420p"}});
    openList();
    chooseApm("A2");
    // OK writes the chosen APM and its network to the ini file, where the next list picks them up.
    list_->CmOk();
    EXPECT_EQ(ini::profileString("Database Prefs", "Last APM Viewed", "", 30), "A2");
    EXPECT_EQ(ini::profileString("Database Prefs", "Last Network Viewed", "", 30), "Net1");
    // The old list goes first, because openList replaces the DoorTables it was built on.
    list_.reset();
    openList();
    EXPECT_EQ(list_->Apm(), "A2");
}
