// The Output Points command's list: the output points of the chosen APM with their numbers, New
// only while the APM has a free output, the view-only operator, the last network and APM kept on
// OK only, and the delete of a point with its group rows, its interlocks and its schedule use.
#include "tests/hardware/outputs/output_fixture.h"

#include "platform/ini/ini.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

using Lines = std::vector<std::string>;

class OutputListTest : public OutputTest {};

} // namespace

// Three kinds of rows are mixed: outputs of A1, an input of A1 and an output of A2. Just the first
// kind may show, ordered by name, so Bell with 12 stands before Gate with 5.
TEST_F(OutputListTest, TheListShowsTheApmsOutputsWithTheirNumbers) {
    addOutput("Gate", 5);
    addOutput("Bell", 12);
    addPointRow("Hall", "Input", 112);
    addOutput("Elsewhere", 2, "A2");
    openOutputs();
    EXPECT_EQ(outLines(), (Lines{"Net1\tA1\tBell\t12", "Net1\tA1\tGate\t5"}));
    EXPECT_FALSE(outputList_->control(189)->isVisible());
    EXPECT_EQ(outputList_->windowTitle(), "Output Points");
}

// New is enabled while the APM holds fewer outputs than its capacity. The 4420 has 4 outputs less
// 2 for its doors, so O2 leaves one place and O4 takes it.
TEST_F(OutputListTest, NewFollowsTheApmsCapacity) {
    addApm("Old", "Net1", {{"Address", "30"}, {"Type", "4420"}, {"Dual Door", "Y"}});
    addPointRow("D1", "Access", 20, "Old");
    addPointRow("D2", "Access", 21, "Old");
    for (const char *name : {"D1", "D2"}) {
        // A door needs this row as well as its point row, as a real one has both.
        pxAccessPointRecord door;
        door.SetText("Name", name);
        door.SetText("Network", "Net1");
        door.SetText("APM", "Old");
        ASSERT_TRUE(pxAccessPoint().Insert(door));
    }
    addOutput("O2", 2, "Old");
    openOutputs();
    chooseOutputApm("Old");
    EXPECT_TRUE(outListOn(ExamDialog::NewId)) << "4 - 2 doors leaves room for two";
    addOutput("O4", 4, "Old");
    // The output was added behind the list's back, so the APM is chosen again to make the list
    // count anew.
    chooseOutputApm("Old");
    EXPECT_FALSE(outListOn(ExamDialog::NewId)) << "two doors and two outputs fill a 4420";

    pxAPM4420kRecord lift;
    lift.SetText("Name", "Lift");
    lift.SetText("Network", "Net1");
    lift.SetText("Floors", "16");
    lift.SetText("Output Modules", "2");
    ASSERT_TRUE(pxAPM4420k().Insert(lift));
    addApm("Lift", "Net1", {{"Address", "31"}, {"Type", "4420k"}});
    // Two modules give the elevator APM the eight outputs 5 to 12. Seven are taken here, which
    // leaves New enabled until L12 is added.
    for (int n = 5; n <= 11; ++n)
        addOutput("L" + std::to_string(n), n, "Lift");
    chooseOutputApm("Lift");
    EXPECT_EQ(outputList_->Capacity(), 8);
    EXPECT_TRUE(outListOn(ExamDialog::NewId));
    addOutput("L12", 12, "Lift");
    chooseOutputApm("Lift");
    EXPECT_FALSE(outListOn(ExamDialog::NewId));
}

TEST_F(OutputListTest, ANetworkWithoutApmsGivesEmptyListsAndNoNew) {
    addNetwork("Empty");
    openOutputs();
    auto *networks = outputList_->control<ui::ComboBox>(ApmPointList::NetworkListId);
    networks->SetSelIndex(networks->FindExactString("Empty"));
    // Called by hand after the selection. The lines of the network shown before must go too, not
    // just its APMs.
    outputList_->NetworkChanged();
    EXPECT_EQ(outputList_->control<ui::ComboBox>(ApmPointList::ApmListId)->GetCount(), 0);
    EXPECT_TRUE(outLines().empty());
    for (int id : {ExamDialog::NewId, ExamDialog::EditId, ExamDialog::DeleteId})
        EXPECT_FALSE(outListOn(id)) << id;
}

TEST_F(OutputListTest, WithoutTheRightTheListOnlyViews) {
    addOutput("Gate", 5);
    openOutputs("VIEWER");
    EXPECT_EQ(outputList_->control<QAbstractButton>(ExamDialog::EditId)->text(), "&View...");
    EXPECT_FALSE(outListOn(ExamDialog::NewId));
    EXPECT_FALSE(outListOn(ExamDialog::DeleteId));
}

// The first round leaves by Cancel and must write nothing; the second makes the same choice and
// leaves by OK. Without the first, a list that saved on each change would pass.
TEST_F(OutputListTest, TheLastNetworkAndApmAreKeptOnOkOnly) {
    addApm("B", "Net1", {{"Address", "33"}, {"Type", "4420"}});
    openOutputs();
    chooseOutputApm("B");
    outputList_->closeWindow(ui::IdCancel);
    EXPECT_EQ(ini::profileString("Database Prefs", "Last APM Viewed", "", 30), "");
    openOutputs();
    chooseOutputApm("B");
    outputList_->CmOk();
    EXPECT_EQ(ini::profileString("Database Prefs", "Last APM Viewed", "", 30), "B");
    EXPECT_EQ(ini::profileString("Database Prefs", "Last Network Viewed", "", 30), "Net1");
}

// The same delete is answered first with No and then with Yes. After No the point, its group rows
// and the command queue must be untouched, and after Yes the rows of Bell must still be there.
TEST_F(OutputListTest, ADeleteTakesThePointItsGroupRowsItsInterlocksAndSaysSoAtOnce) {
    addOutput("Gate", 5);
    addOutput("Bell", 6);
    addPointRow("Hall", "Input", 112);
    addMember("Outputs", "Gate", "Output");
    addMember("Floors", "Gate", "Floor");
    addMember("Outputs", "Bell", "Output");
    addInterlock("Gate", "Hall");
    addInterlock("Bell", "Hall");
    ui::BoxRecorder boxes;
    openOutputs();
    sent();
    // Index 1 is Gate, because the list is ordered by name and Bell comes first.
    outputList_->List()->SetSelIndex(1);
    boxes.answers = {ui::AnswerNo};
    outputList_->CmDelete();
    EXPECT_TRUE(pointRow("Gate"));
    EXPECT_EQ(members().size(), 3u);
    EXPECT_TRUE(sent().empty());
    boxes.answers = {ui::AnswerYes};
    outputList_->CmDelete();
    EXPECT_FALSE(pointRow("Gate"));
    EXPECT_FALSE(outputRow("Gate"));
    // Gate is gone from both groups, though its members had different types.
    EXPECT_EQ(members(), (Lines{"Outputs/Bell//"}));
    EXPECT_EQ(interlocks(), (Lines{"Bell/Hall"})) << "a later output named Gate starts without them";
    EXPECT_EQ(outLines(), (Lines{"Net1\tA1\tBell\t6"}));
    const Lines commands = sent();
    // The command is there while the list is still open. It names the network and APM, not the
    // deleted point.
    EXPECT_NE(std::find(commands.begin(), commands.end(), "destroypoint Net1@A1"), commands.end());
}
