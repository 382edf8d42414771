// The Input Points command's list: the input points of the chosen APM with their numbers, New
// only while the APM has a free input and never on an elevator APM, the view-only operator, and
// the delete of a point with its group rows and interlocks.
#include "tests/hardware/inputs/input_fixture.h"

#include "platform/ini/ini.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

using Lines = std::vector<std::string>;

class InputListTest : public InputTest {};

} // namespace

TEST_F(InputListTest, TheListShowsNumbersAndTheTamperInputAsT) {
    // Address 112 has to come out as 12 and the tamper input's 9 as T. Hall is inserted first but
    // expected second, so the list doesn't follow the order of insertion.
    addInput("Hall", 112);
    addInput("<Tamper>", 9);
    // Two rows that must stay out of the list: an access point on the same APM, and an input on
    // another APM.
    addPointRow("Front", "Access", 20, "A1", "5");
    addInput("Elsewhere", 101, "A2");
    openInputs();
    EXPECT_EQ(listLines(), (Lines{"Net1\tA1\t<Tamper>\tT", "Net1\tA1\tHall\t12"}));
    EXPECT_FALSE(inputList_->control(189)->isVisible()) << "no reader address here";
    EXPECT_EQ(inputList_->windowTitle(), "Input Points");
}

TEST_F(InputListTest, NewFollowsTheApmsCapacity) {
    // A1 without input modules: 8 inputs, less 2 for each door with its exit input.
    setModel("A1", {{"Input Modules", "0"}});
    // Each door gets its "point" row and its access point row. With two doors the capacity is 8 -
    // 2 * 2 = 4.
    for (const auto &[name, address] : {std::pair{"Front", 20}, std::pair{"Back", 21}}) {
        addPointRow(name, "Access", address, "A1", std::to_string(address));
        pxAccessPointRecord door;
        door.SetText("Name", name);
        door.SetText("Network", "Net1");
        door.SetText("APM", "A1");
        ASSERT_TRUE(pxAccessPoint().Insert(door));
    }
    // Inputs 3, 4 and 5 at addresses 103 to 105 use three of the four places.
    for (int n : {3, 4, 5})
        addInput("In" + std::to_string(n), 100 + n);
    openInputs();
    EXPECT_EQ(inputList_->Capacity(), 4);
    EXPECT_TRUE(listOn(ExamDialog::NewId)) << "3 of 4";
    addInput("In6", 106);
    // The row went straight into the table, so the list has to read the APM again before its
    // buttons can follow.
    inputList_->ApmChanged();
    EXPECT_FALSE(listOn(ExamDialog::NewId)) << "4 of 4";
    // Capacity and count both rise by one, from 4 of 4 to 5 of 5, so New stays off. Were the
    // tamper input counted on one side only, New would come out wrong.
    addInput("<Tamper>", 9);
    inputList_->ApmChanged();
    EXPECT_EQ(inputList_->Capacity(), 5) << "the tamper input is listed and counted";
    EXPECT_FALSE(listOn(ExamDialog::NewId));
    EXPECT_TRUE(listOn(ExamDialog::EditId));
    EXPECT_TRUE(listOn(ExamDialog::DeleteId));

    // An elevator: never New; Floors "0" or empty allow it.
    addApm("Lift", "Net1", {{"Address", "12"}, {"Type", "4420k"}});
    // The floor count sits in the APM's own model row, so the "apm" row alone doesn't make Lift an
    // elevator.
    pxAPM4420kRecord lift;
    lift.SetText("Name", "Lift");
    lift.SetText("Network", "Net1");
    lift.SetText("Floors", "4");
    ASSERT_TRUE(pxAPM4420k().Insert(lift));
    chooseInputApm("Lift");
    EXPECT_FALSE(listOn(ExamDialog::NewId));
    for (const char *floors : {"0", ""}) {
        ASSERT_TRUE(pxAPM4420k().Modify(lift, [floors](pxRecord &r) {
            static_cast<pxAPM4420kRecord &>(r).SetText("Floors", floors);
            return true;
        }));
        // Choosing the APM again makes the list read the changed Floors text; the button would
        // otherwise still show the earlier state.
        chooseInputApm("Lift");
        EXPECT_TRUE(listOn(ExamDialog::NewId)) << "Floors \"" << floors << "\"";
    }
}

TEST_F(InputListTest, NoNetworkLeavesEverythingOff) {
    pxNetworkRecord net = *network("Net1");
    // Deleted before the list opens, so the dialog has to cope with an empty network list from its
    // first moment.
    ASSERT_TRUE(pxNetwork().Delete(net));
    openInputs();
    EXPECT_TRUE(listLines().empty());
    for (int id : {ExamDialog::NewId, ExamDialog::EditId, ExamDialog::DeleteId})
        EXPECT_FALSE(listOn(id)) << id;
}

TEST_F(InputListTest, WithoutTheRightTheListOnlyViews) {
    addInput("Hall", 112);
    openInputs("VIEWER");
    // Edit isn't switched off for this operator but turned into View, while New and Delete are
    // disabled.
    EXPECT_EQ(inputList_->control<QAbstractButton>(ExamDialog::EditId)->text(), "&View...");
    EXPECT_FALSE(listOn(ExamDialog::NewId));
    EXPECT_FALSE(listOn(ExamDialog::DeleteId));
}

TEST_F(InputListTest, ADeleteTakesThePointItsGroupRowsAndItsInterlocks) {
    addInput("Hall", 112);
    addInput("Porch", 113);
    addPointRow("Siren", "Output", 305);
    addMember("Inputs", "Hall", "Input");
    addMember("Inputs", "Porch", "Input");
    addInterlock("Siren", "Hall");
    addInterlock("Siren", "Porch");
    ui::BoxRecorder boxes;
    openInputs();
    // Reading the sent commands also empties the record, so the check at the end sees only what
    // came after this point.
    sent();
    boxes.answers = {ui::AnswerNo};
    // Works on the list's current line, which is Hall here without the test selecting it.
    // Answering No must leave the point in place.
    inputList_->CmDelete();
    EXPECT_TRUE(pointRow("Hall"));
    boxes.answers = {ui::AnswerYes};
    inputList_->CmDelete();
    EXPECT_FALSE(pointRow("Hall"));
    EXPECT_FALSE(inputRow("Hall"));
    // Porch shares the group and the output with Hall, which shows that the delete goes by the
    // point and not by the group or the output.
    EXPECT_EQ(members(), (Lines{"Inputs/Porch//"}));
    EXPECT_EQ(interlocks(), (Lines{"Siren/Porch"})) << "a later input named Hall starts without them";
    EXPECT_EQ(listLines(), (Lines{"Net1\tA1\tPorch\t13"}));
    // Looks for two commands among those sent, whatever their order. The output Siren is reported
    // as modified because one of its interlocks is gone.
    const std::vector<std::string> commands = sent();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "destroypoint Net1@A1"), commands.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(), "modified Net1@A1@Siren"), commands.end());
}

TEST_F(InputListTest, EditingAMissingRowSaysSoAndOpensNothing) {
    addInput("Hall", 112);
    ui::BoxRecorder boxes;
    openInputs();
    pxInputPointRecord gone = *inputRow("Hall");
    // Removes the "inputpt" row alone; the "point" row and the list line stay, so the edit starts
    // from a line whose detail row is missing.
    ASSERT_TRUE(pxInputPoint().Delete(gone));
    inputList_->EditRecord(EditDialog::ModeEdit);
    // Has to be an ASSERT, as back() on an empty vector is undefined.
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().caption, "Missing Data");
    EXPECT_EQ(inputList_->Editor(), nullptr);
}
