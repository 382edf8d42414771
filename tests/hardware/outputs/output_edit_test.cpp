// The output point editor as an operator meets it: the numbers it offers on each model and with
// the doors defined, the pulse, DIP switch and schedule rules that follow the number, the checks
// that refuse a save, what a save writes and queues, the rename as one unit, and the interlock
// button's early save; and the input and output editors telling a schedule left without a zone.
#include "tests/hardware/outputs/output_fixture.h"

#include "custlib/tab_sheet.h"
#include "hardware/outputs/output_numbers.h"
#include "platform/ini/ini.h"
#include "tests/support/refused_table.h"
#include "tests/hardware/zone_rows.h"

#include <cstring>
#include <functional>

using namespace orvessa;
using namespace orvessa::test;

namespace {

using O = OutputPointEdit;
using Lines = std::vector<std::string>;

// Both ends are included, so range(1, 4) gives the texts "1" to "4", and a start above the end
// gives an empty list. The numbers are texts because they are compared with the entries of combo
// boxes.
QStringList range(int from, int to) {
    QStringList out;
    for (int n = from; n <= to; ++n)
        out << QString::number(n);
    return out;
}

// Adds to the output fixture the rows that make an APM a 4420p or 4420k of a given size, and a way
// to ask for the free numbers without opening an editor. The two meet in the first test, where the
// same rule is checked directly and then through the editor's number list.
class OutputEditTest : public OutputTest {
protected:
    // Table and Row must belong together, and the fields are applied after the name and network.
    // The assertion leaves this helper but not the test that called it, so a failed insert marks
    // the test failed while the test goes on.
    template <typename Table, typename Row> static void insertRow(const std::string &apm, const Fields &fields) {
        Row row;
        row.SetText("Name", apm);
        row.SetText("Network", "Net1");
        setFields<Table>(row, fields);
        ASSERT_TRUE(Table().Insert(row)) << apm;
    }
    // An APM of the model with its model row (4420p and 4420k only).
    void addModelApm(const std::string &apm, const std::string &type, const Fields &apmFields, const Fields &model) {
        // The counter is static, so it runs on through the whole test process and gives each APM
        // made here its own address, from 20 up. Tests that also add APMs with an address chosen
        // by hand must keep clear of it.
        static int address = 20;
        Fields fields{{"Address", std::to_string(address++)}, {"Type", type}};
        // Copied after the defaults, so a caller's "Address" or "Type" would replace them in the
        // row. The choice of the model row below still goes by the type argument, so the two must
        // agree.
        for (const auto &[k, v] : apmFields)
            fields[k] = v;
        addApm(apm, "Net1", fields);
        if (type == "4420k")
            insertRow<pxAPM4420k, pxAPM4420kRecord>(apm, model);
        else if (type == "4420p")
            insertRow<pxAPM4420p, pxAPM4420pRecord>(apm, model);
    }
    // Reads the APM and its points from the tables on each call and puts them through the rule
    // directly, with no window involved. A failure here points at the rule and not at the filling
    // of the combo box.
    static QStringList offered(const std::string &apm) {
        QStringList out;
        for (int n : FreeOutputNumbers(ReadApmOutputFacts("Net1", apm), ReadApmPoints("Net1", apm)))
            out << QString::number(n);
        return out;
    }
    // Caption and text are joined so that one comparison checks both. Without a box the result is
    // empty, which fails the comparison instead of reading the end of an empty vector.
    std::string lastBox(const ui::BoxRecorder &boxes) const {
        return boxes.boxes.empty() ? std::string() : boxes.boxes.back().caption + ": " + boxes.boxes.back().text;
    }
};

} // namespace

// Outputs 1 to 4 are on the APM itself and each output module adds four more, so three modules
// reach 4 + 3 * 4 = 16. Floors take the first four away, and a defined door takes the output of
// its strike. The first half asks the rule itself, the second half the editor's list.
TEST_F(OutputEditTest, TheNumbersFollowTheModelTheDoorsAndTheFloors) {
    addModelApm("P3", "4420p", {}, {{"Output Modules", "3"}});
    // A blank count and a count of "0" must read alike: both leave the four outputs of the APM
    // itself, and neither turns it into an elevator APM.
    addModelApm("K0", "4420k", {}, {{"Output Modules", ""}, {"Floors", ""}});
    addModelApm("K00", "4420k", {}, {{"Output Modules", "0"}});
    // Two modules reach 4 + 2 * 4 = 12, and the floors remove 1 to 4, which leaves 5 to 12.
    addModelApm("K8", "4420k", {}, {{"Floors", "8"}, {"Output Modules", "2"}});
    addModelApm("D1", "4420p", {{"Dual Door", "N"}}, {});
    // Access number 20 is door 1, which holds output 1, and 21 on the next APM is door 2, which
    // holds output 3. The number of the access point decides which output goes, not the count of
    // doors.
    addPointRow("Front", "Access", 20, "D1");
    addModelApm("D2", "4420p", {}, {{"Output Modules", "1"}});
    addPointRow("Back", "Access", 21, "D2");
    // Forty modules would reach 4 + 40 * 4 = 164, but an output is stored as 300 plus its number,
    // so the limit of 368 stops the list at 68.
    addModelApm("Big", "4420p", {}, {{"Output Modules", "40"}});
    EXPECT_EQ(offered("P3"), range(1, 16));
    EXPECT_EQ(offered("K0"), range(1, 4));
    EXPECT_EQ(offered("K00"), range(1, 4));
    EXPECT_EQ(offered("K8"), range(5, 12));
    EXPECT_EQ(offered("D1"), range(2, 4)) << "door 1 keeps its strike";
    EXPECT_EQ(offered("D2"), (range(1, 2) + range(4, 8))) << "door 2 keeps output 3";
    EXPECT_EQ(offered("Big").size(), 68) << "the Address ends at 368";

    openOutputs();
    chooseOutputApm("K8");
    OutputPointEdit &e = openOutput(EditDialog::ModeNew);
    EXPECT_EQ(entries(O::NumberId), range(5, 12));
    for (int id : {102, 104, 126, 127, 137, 138}) {
        // Going to page 0 first makes the move to page 1 a real change on each pass. The page is
        // thus shown anew, and a control that a page change would wrongly reveal is caught.
        e.Tabs()->setCurrentIndex(0);
        e.Tabs()->setCurrentIndex(1);
        EXPECT_FALSE(e.control(id)->isVisible()) << id << " never on an elevator APM";
    }
    e.closeWindow(ui::IdCancel);

    addOutput("Bell", 6);
    chooseOutputApm("A1");
    openOutput(EditDialog::ModeEdit, "Bell");
    // The free numbers leave out 6 because Bell itself holds it, so the editor has to add it back
    // or an edit could not keep its number. A1 has no door defined here, which is why 1 and 3 are
    // in the list.
    EXPECT_EQ(entries(O::NumberId), (QStringList{"6"} + range(1, 5) + range(7, 8))) << "its own number first";
    EXPECT_EQ(outPicked(O::NumberId), "6");
}

// One editor is moved through the numbers so that each rule is seen switching both ways. Outputs 1
// to 4 offer pulses of 1 to 10, and 5 and above offer 1 to 128, with the interlock button and
// scripts enabled.
TEST_F(OutputEditTest, PulseAndDipSwitchFollowTheNumber) {
    addOutput("Bell", 2, "A1", {}, {{"Pulse Length", "50"}});
    openOutputs();
    openOutput(EditDialog::ModeEdit, "Bell");
    EXPECT_EQ(entries(O::PulseId), range(1, 10));
    EXPECT_EQ(outPicked(O::PulseId), "1") << "50 is beyond an on-board relay";
    EXPECT_FALSE(outOn(O::DipSwitchId));
    EXPECT_FALSE(outOn(PointEdit::InterlockButtonId));
    EXPECT_FALSE(outOn(O::OpenScriptId));
    // 5 is in both pulse lists, so it must come through the change to output 6 and the later
    // return to output 2 unharmed.
    pickOutText(O::PulseId, "5");
    pickOutNumber(6);
    EXPECT_EQ(entries(O::PulseId), range(1, 128));
    EXPECT_EQ(outPicked(O::PulseId), "5") << "the choice survives the longer list";
    EXPECT_TRUE(outOn(PointEdit::InterlockButtonId));
    EXPECT_TRUE(outOn(O::ClosedScriptId));
    pickOutNumber(4);
    EXPECT_TRUE(outOn(O::DipSwitchId));
    // The box is ticked while output 4 allows it, so that the move to 5 has something to clear.
    // Disabling it alone would leave a tick that the save could still write.
    output().control<QCheckBox>(O::DipSwitchId)->setChecked(true);
    pickOutNumber(5);
    EXPECT_FALSE(outChecked(O::DipSwitchId)) << "only output 4 is DIP-switch interlocked";
    pickOutNumber(2);
    ASSERT_TRUE(pressOutputOk());
    EXPECT_STREQ(outputRow("Bell")->Text("Pulse Length"), "5");

    openOutput(EditDialog::ModeEdit, "Bell");
    pxOutputPointRecord row = *outputRow("Bell");
    // The form cannot give output 2 a pulse of 50, so the value is put straight into the table.
    // The editor already open holds the old row; it is cancelled and a new one opened to read the
    // 50.
    ASSERT_TRUE(pxOutputPoint().Modify(row, [](pxRecord &r) {
        static_cast<pxOutputPointRecord &>(r).SetText("Pulse Length", "50");
        return true;
    }));
    output().closeWindow(ui::IdCancel);
    openOutput(EditDialog::ModeEdit, "Bell");
    // Nothing is changed on the form before OK. The save must still write the 1 that the form
    // shows, not carry the stored 50 along.
    ASSERT_TRUE(pressOutputOk());
    EXPECT_STREQ(outputRow("Bell")->Text("Pulse Length"), "1") << "a stored 50 on output 2 is written 1";
}

// A schedule is offered when its interval count fits what the output can hold. The rule is first
// checked on facts built by hand, then an editor on a 4420 is moved from an output holding two
// intervals to one holding one and on to one holding none.
TEST_F(OutputEditTest, SchedulesFollowTheIntervalsTheNumberCanHold) {
    struct Case {
        const char *type;
        int number, intervals;
    } cases[] = {{"4420", 1, 2}, {"4420", 2, 1}, {"4420", 3, 0}, {"4410", 2, 1}, {"4410", 1, 0},
                 {"4420e", 3, 4}, {"4420p", 9, 4}, {"", 1, 0}};
    for (const Case &c : cases) {
        ApmOutputFacts facts;
        // The case with the empty type stands for an APM that was not found, which must give 0
        // intervals whatever the number.
        facts.found = c.type[0] != '\0';
        facts.type = c.type;
        EXPECT_EQ(ScheduleIntervalsFor(facts, c.number), c.intervals) << c.type << " output " << c.number;
    }
    // The second argument is the interval count in the schedule row; no interval rows are written.
    // On the 4420 below, output 1 takes counts up to 2, so "Shifts" fits and "Week" with 4 does
    // not.
    addSchedule("Mornings", "1");
    addSchedule("Shifts", "2");
    addSchedule("Week", "4");
    addApm("Old", "Net1", {{"Address", "30"}, {"Type", "4420"}});
    addOutput("Horn", 1, "Old", {{"Time Schedule", "Shifts"}});
    openOutputs();
    chooseOutputApm("Old");
    openOutput(EditDialog::ModeEdit, "Horn");
    EXPECT_TRUE(entries(O::ScheduleId).contains("Shifts"));
    EXPECT_FALSE(entries(O::ScheduleId).contains("Week"));
    EXPECT_EQ(outPicked(O::ScheduleId), "Shifts");
    pickOutNumber(2);
    EXPECT_FALSE(entries(O::ScheduleId).contains("Shifts")) << "output 2 holds one interval";
    EXPECT_TRUE(entries(O::ScheduleId).contains("Mornings"));
    // Picks a schedule that output 2 can hold, so that the move to output 4 has to drop a choice
    // made in the editor and not just the stored one.
    pickOutText(O::ScheduleId, "Mornings");
    pickOutNumber(4);
    EXPECT_FALSE(entries(O::ScheduleId).contains("Mornings"));
    ASSERT_TRUE(pressOutputOk());
    // The checks ask that neither dropped schedule reaches the row, and leave open what is stored
    // in its place.
    EXPECT_STRNE(pointRow("Horn", "Old")->Text("Time Schedule"), "Shifts");
    EXPECT_STRNE(pointRow("Horn", "Old")->Text("Time Schedule"), "Mornings");
}

// Each refusal must leave the editor open, and several checks use that: the same form is corrected
// and saved again until the next rule stops it. The last recorded box tells which rule it was.
TEST_F(OutputEditTest, TheChecksRefuseASaveAndKeepTheForm) {
    addOutput("Bell", 5);
    addPointRow("Hall", "Input", 112);
    ui::BoxRecorder boxes;
    openOutputs();
    openOutput(EditDialog::ModeNew);
    typeOut(O::NameId, "");
    EXPECT_FALSE(pressOutputOk());
    EXPECT_EQ(lastBox(boxes), "Output Point: An output point must have a name.");
    typeOut(O::NameId, "Hall");
    EXPECT_FALSE(pressOutputOk());
    EXPECT_EQ(lastBox(boxes), "Output Point: This point name is already being used.") << "any point kind";
    typeOut(O::NameId, "Gate");
    pickOutNumber(6);
    // Written after the editor built its number list, so 6 is still selected on the form. The
    // clash can be found just at the save, by looking in the table again.
    addOutput("Sneaked", 6); // another program took 6 meanwhile
    EXPECT_FALSE(pressOutputOk());
    EXPECT_EQ(lastBox(boxes), "Output Point: This point number is already defined.");
    output().closeWindow(ui::IdCancel);

    openOutput(EditDialog::ModeEdit, "Bell");
    typeOut(O::NameId, "Chime");
    // A rename asks for confirmation. The prepared No counts as a refused save, so the window
    // stays open for the check of the name.
    boxes.answers = {ui::AnswerNo};
    EXPECT_FALSE(pressOutputOk());
    EXPECT_EQ(output().control<QLineEdit>(O::NameId)->text(), "Bell") << "No puts the old name back";
    output().closeWindow(ui::IdCancel);

    // An output 3 kept from before door 2 was defined must move.
    addOutput("Old3", 3);
    // Door 2 takes output 3 while Old3 already holds it. The editor still opens with its own
    // number, and a plain OK with nothing changed must be refused.
    addPointRow("Back", "Access", 21);
    openOutput(EditDialog::ModeEdit, "Old3");
    EXPECT_FALSE(pressOutputOk());
    EXPECT_EQ(lastBox(boxes), "Output Point: A door is currently using this output point.");
    output().closeWindow(ui::IdCancel);
    EXPECT_STREQ(pointRow("Old3")->Text("Address"), "303");

    // An elevator APM with its outputs all taken offers no number at all.
    insertRow<pxAPM4420k, pxAPM4420kRecord>("K", {{"Floors", "4"}});
    addApm("K", "Net1", {{"Address", "31"}, {"Type", "4420k"}});
    chooseOutputApm("K");
    openOutput(EditDialog::ModeNew);
    EXPECT_TRUE(entries(O::NumberId).isEmpty());
    typeOut(O::NameId, "Lift");
    EXPECT_FALSE(pressOutputOk());
    EXPECT_EQ(lastBox(boxes), "Output Point: Invalid output point number.");
}

// Output 1 is the strike of door 1 and output 3 that of door 2, even before the doors are defined.
// With "Dual Door" set to N there is no second door, so output 3 is saved without a question.
TEST_F(OutputEditTest, ANewOutputOnADoorStrikeAsksFirst) {
    ui::BoxRecorder boxes;
    addApm("One", "Net1", {{"Address", "32"}, {"Type", "4420"}, {"Dual Door", "N"}});
    struct Case {
        const char *apm;
        int number;
        bool asks;
        const char *door;
    } cases[] = {{"A1", 1, true, "door 1"}, {"A1", 3, true, "door 2"}, {"One", 1, true, "door 1"},
                 {"One", 3, false, ""}};
    openOutputs();
    for (const Case &c : cases) {
        chooseOutputApm(c.apm);
        openOutput(EditDialog::ModeNew);
        // APM and number make each name unique. The first case gives "SA11", which the edit at the
        // end of the test opens again.
        typeOut(O::NameId, std::string("S") + c.apm + std::to_string(c.number));
        pickOutNumber(c.number);
        // Cleared before each save so that a box left from the case before cannot pass for this
        // one.
        boxes.boxes.clear();
        boxes.answers = {ui::AnswerNo};
        // The prepared No makes a save that asks fail and leaves the editor open, and the second
        // press below answers Yes on that same form. A case that does not ask is already saved
        // here.
        EXPECT_EQ(pressOutputOk(), !c.asks) << c.apm << " " << c.number;
        if (c.asks) {
            ASSERT_FALSE(boxes.boxes.empty());
            EXPECT_EQ(boxes.boxes.back().caption, "Door Conflict");
            EXPECT_NE(boxes.boxes.back().text.find(std::string("create ") + c.door + ".\nContinue?"), std::string::npos);
            boxes.answers = {ui::AnswerYes};
            EXPECT_TRUE(pressOutputOk()) << "Yes keeps the number";
        }
    }
    chooseOutputApm("A1");
    openOutput(EditDialog::ModeEdit, "SA11");
    boxes.boxes.clear();
    EXPECT_TRUE(pressOutputOk());
    EXPECT_TRUE(boxes.boxes.empty()) << "an edit never asks";
}

// The "Output Point" section of the ini file supplies the starting values of a new point. The test
// sets some and leaves others out, then follows them through the form into both rows.
TEST_F(OutputEditTest, ANewOutputIsWrittenWithTheDefaultsAndQueuesCreatepointWhenTheListCloses) {
    ini::writeProfileString("Output Point", "Name", "Gate");
    // The ini file holds the output number, not the stored address: 5 is picked in the list and
    // 305 is written.
    ini::writeProfileString("Output Point", "Address", "5");
    ini::writeProfileString("Output Point", "Open String", "");
    openOutputs();
    // The result is dropped on purpose: the checks at the end are about commands queued after this
    // point.
    sent();
    OutputPointEdit &e = openOutput(EditDialog::ModeNew);
    EXPECT_EQ(e.windowTitle(), " New Output Point");
    EXPECT_EQ(outPicked(O::NumberId), "5");
    EXPECT_EQ(outPicked(O::PulseId), "5");
    EXPECT_EQ(outPicked(O::ScheduleId), "<Never>");
    EXPECT_TRUE(outChecked(O::DisabledId)) << "a missing Enabled starts disabled";
    EXPECT_EQ(outPicked(O::OpenScriptId), "<none>");
    ASSERT_TRUE(pressOutputOk());
    const auto point = pointRow("Gate");
    ASSERT_TRUE(point);
    EXPECT_STREQ(point->Text("Type"), "Output");
    EXPECT_STREQ(point->Text("Address"), "305");
    EXPECT_STREQ(point->Text("Enabled"), "N");
    EXPECT_STREQ(point->Text("Modified"), "N");
    const auto row = outputRow("Gate");
    ASSERT_TRUE(row);
    // No message is set in the ini file, and the row then holds the words "Open Name". An empty
    // text that is set, as for "Open String", stays empty.
    EXPECT_STREQ(row->Text("Open Name"), "Open Name");
    EXPECT_STREQ(row->Text("Open String"), "");
    EXPECT_STREQ(row->Text("Closed String"), "");
    EXPECT_STREQ(row->Text("Pulse Length"), "5");
    // The editor hands the saved name back to the list through the transfer record.
    EXPECT_EQ(outputList_->Transfer().name, "Gate");
    const Lines commands = sent();
    // The command names the network and APM, not the point. Searching the lines lets other
    // commands stand beside it.
    EXPECT_NE(std::find(commands.begin(), commands.end(), "createpoint Net1@A1"), commands.end());
}

// Three edits in a row: a message, a rename and a schedule. The "Modified" mark and the queued
// command go together, and of the three the schedule alone sets them.
TEST_F(OutputEditTest, AnEditKeepsWhatTheFormDoesNotShowAndQueuesOnlyWhatTheServerReads) {
    addOutput("Gate", 5, "A1", {},
              {{"Open Exception", "OpenResp"}, {"Closed Exception", "ClosedResp"}, {"Command String", "cmd"}});
    openOutputs();
    sent();
    openOutput(EditDialog::ModeEdit, "Gate");
    typeOut(O::OpenMessageId, "Gate open");
    ASSERT_TRUE(pressOutputOk());
    const auto row = outputRow("Gate");
    EXPECT_STREQ(row->Text("Open Name"), "Gate open");
    // These three fields were given values before the edit. A save that built the row from the
    // form alone would blank them.
    EXPECT_STREQ(row->Text("Open Exception"), "OpenResp");
    EXPECT_STREQ(row->Text("Closed Exception"), "ClosedResp");
    EXPECT_STREQ(row->Text("Command String"), "cmd");
    EXPECT_STREQ(pointRow("Gate")->Text("Modified"), "N");
    EXPECT_TRUE(sent().empty()) << "a message alone tells the server nothing";

    ui::BoxRecorder boxes;
    boxes.answers = {ui::AnswerYes};
    openOutput(EditDialog::ModeEdit, "Gate");
    typeOut(O::NameId, "Gate2");
    ASSERT_TRUE(pressOutputOk());
    EXPECT_STREQ(pointRow("Gate2")->Text("Modified"), "N");
    EXPECT_TRUE(sent().empty()) << "nor a rename alone";

    openOutput(EditDialog::ModeEdit, "Gate2");
    pickOutText(O::ScheduleId, "<Always>");
    ASSERT_TRUE(pressOutputOk());
    EXPECT_STREQ(pointRow("Gate2")->Text("Modified"), "Y");
    const Lines commands = sent();
    // Unlike createpoint, this command names the point, and it must use the name after the rename.
    EXPECT_NE(std::find(commands.begin(), commands.end(), "modified Net1@A1@Gate2"), commands.end());
}

// The name is the link between a point, its group members and its interlocks, so a rename that
// missed one of them would leave rows pointing at nothing. The members have different types,
// because the new name must reach them all.
TEST_F(OutputEditTest, ARenameCarriesTheNameIntoGroupsOfEveryTypeAndInterlocks) {
    addOutput("Out1", 5);
    addPointRow("Hall", "Input", 112);
    addMember("Outputs", "Out1", "Output", "77");
    addMember("Floors", "Out1", "Floor", "12");
    addMember("Gone", "Out1", "Output", "", "D");
    addInterlock("Out1", "Hall");
    ui::BoxRecorder boxes;
    boxes.answers = {ui::AnswerYes};
    openOutputs();
    openOutput(EditDialog::ModeEdit, "Out1");
    typeOut(O::NameId, "Gate");
    ASSERT_TRUE(pressOutputOk());
    EXPECT_FALSE(pointRow("Out1"));
    EXPECT_TRUE(outputRow("Gate"));
    // The row added with "D" is not listed, and the 77 and 12 given to the other two do not show
    // after the rename.
    EXPECT_EQ(members(), (Lines{"Floors/Gate//", "Outputs/Gate//"}));
    EXPECT_EQ(interlocks(), (Lines{"Gate/Hall"}));
    // Called by hand because the fixture opens the editor itself, so the list's own command is not
    // there to refresh the lines afterwards.
    outputList_->AfterEdit(EditDialog::ModeEdit, true);
    EXPECT_EQ(outLines(), (Lines{"Net1\tA1\tGate\t5"}));
}

TEST_F(OutputEditTest, ARenameThatCannotBeWrittenLeavesBothRowsAndTheFormOpen) {
    addOutput("Out1", 5);
    pxOutputPointRecord stray;
    stray.SetText("Name", "Gate");
    stray.SetText("Network", "Net1");
    stray.SetText("APM", "A1");
    // The stray row is in the output table alone, with no point row of that name. The rename meets
    // it when the detail row is to be written.
    ASSERT_TRUE(pxOutputPoint().Insert(stray));
    ui::BoxRecorder boxes;
    boxes.answers = {ui::AnswerYes};
    openOutputs();
    openOutput(EditDialog::ModeEdit, "Out1");
    typeOut(O::NameId, "Gate");
    EXPECT_FALSE(pressOutputOk());
    EXPECT_TRUE(output().isVisible());
    EXPECT_TRUE(pointRow("Out1")) << "nothing was written";
    EXPECT_TRUE(outputRow("Out1"));
    EXPECT_FALSE(pointRow("Gate"));
}

// SaveNow writes the point while the window stays open, and from then on the form acts as an edit
// with Cancel disabled. The createpoint command must wait for the close and must not be lost,
// although the editor is by then no longer in its New mode.
TEST_F(OutputEditTest, ANewOutputSavedByTheInterlockButtonIsStillCreated) {
    openOutputs();
    sent();
    OutputPointEdit &e = openOutput(EditDialog::ModeNew);
    typeOut(O::NameId, "Gate");
    pickOutNumber(5);
    ASSERT_TRUE(e.SaveNow());
    EXPECT_TRUE(e.windowTitle().startsWith("Edit")) << e.windowTitle().toStdString();
    EXPECT_FALSE(outOn(ui::IdCancel));
    EXPECT_TRUE(pointRow("Gate"));
    Lines early = sent();
    EXPECT_EQ(std::find(early.begin(), early.end(), "createpoint Net1@A1"), early.end()) << "not yet";
    // The Cancel button is disabled, so the window is closed directly. Even this way out must
    // queue the command, since the point is already written.
    e.closeWindow(ui::IdCancel);
    const Lines commands = sent();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "createpoint Net1@A1"), commands.end());
}

TEST_F(OutputEditTest, WhileTheNetworkIsInUseAnEditKeepsNameAndNumber) {
    addOutput("Gate", 5);
    pxNetworkRecord net = *network("Net1");
    // Written before the list and editor open, so that both see the network in use.
    ASSERT_TRUE(pxNetwork().Modify(net, [](pxRecord &r) {
        static_cast<pxNetworkRecord &>(r).SetText("In Use", "Y");
        return true;
    }));
    openOutputs();
    openOutput(EditDialog::ModeEdit, "Gate");
    EXPECT_FALSE(outOn(O::NameId));
    EXPECT_FALSE(outOn(O::NumberId));
    EXPECT_TRUE(outOn(O::ScheduleId));
    output().closeWindow(ui::IdCancel);
    // The lock covers points that exist; on the same network a new point can still be given a
    // name.
    openOutput(EditDialog::ModeNew);
    EXPECT_TRUE(outOn(O::NameId));
}

namespace {

// The input and output editors' schedules as they save them, on table files and on the SQL server.
class PointZoneTest : public OutputEditTest, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter picks the engine: false runs on table files, true on the SQL server.
    bool onSqlServer() const override { return GetParam(); }
    // Writes the schedule row and as many interval rows as its count says, named "Long 1", "Long
    // 2" and so on. usesOf looks zones up by these names.
    static void addIntervals(const std::string &schedule, int count) {
        addSchedule(schedule, std::to_string(count));
        for (int i = 1; i <= count; ++i) {
            pxTimeIntervalRecord interval;
            interval.SetText("Name", schedule + " " + std::to_string(i));
            interval.SetText("Time Schedule Name", schedule);
            ASSERT_TRUE(pxTimeInterval().Insert(interval)) << schedule;
        }
    }
    // The uses of the interval's zone; "-" without one.
    static std::string usesOf(const std::string &interval) {
        pxAPMZoneRecord row;
        // The count stays as text, so "0" means a zone row that is there but unused, and "-" means
        // no row.
        return pxAPMZone().FindWhere(row, {{pxAPMZoneRecord::Index("Interval"), interval}}) ? row.Text("Count") : "-";
    }
};

std::string pointZoneEngineName(const ::testing::TestParamInfo<bool> &info) { return info.param ? "sql" : "tables"; }

} // namespace

// One general zone of the APM free: a schedule of two intervals finds none for its second, the
// point is saved with it and the operator is told. A zone write the table refuses saves nothing:
// the operator is told and the editor stays open.
TEST_P(PointZoneTest, AScheduleWithoutAZoneAndARefusedZoneAreTold) {
    openShell();
    addIntervals("Long", 2);
    addIntervals("Night", 1);
    // A fatal failure inside a helper leaves just the helper; this wrapper ends the test, which
    // would mean nothing with more zones free.
    ASSERT_NO_FATAL_FAILURE(test::takeGeneralZones("A1", "Net1", 'B'));
    using I = InputPointEdit;
    struct Case {
        const char *kind, *saved, *refused, *told;
        // Fills in a New editor, presses OK and returns whether the window closed, so one loop can
        // drive both editors.
        std::function<bool(const char *name, int number, const char *schedule)> save;
        std::function<bool(const std::string &name)> detailWritten;
        // Returns the open editor by reference. The lambdas below name that return type, because a
        // deduced one would be a copy of the window.
        std::function<EditDialog &()> editor;
    };
    const std::vector<Case> cases{
        {"input", "Hall", "Lobby",
         "Input Point: The shunting schedule \"Long\" of the input point \"Hall\" is saved without a zone: no zone "
         "is free on this APM. The panel does not keep it until the point is saved with a zone for it.",
         [this](const char *name, int number, const char *schedule) {
             openInput(EditDialog::ModeNew);
             typeInto(I::NameId, name);
             pickNumber(number);
             pickText(I::ScheduleId, schedule);
             return pressInputOk();
         },
         [](const std::string &name) { return inputRow(name).has_value(); },
         [this]() -> EditDialog & { return input(); }},
        {"output", "Gate", "Bell",
         "Output Point: The active schedule \"Long\" of the output point \"Gate\" is saved without a zone: no zone "
         "is free on this APM. The panel does not keep it until the point is saved with a zone for it.",
         [this](const char *name, int number, const char *schedule) {
             openOutput(EditDialog::ModeNew);
             typeOut(O::NameId, name);
             pickOutNumber(number);
             pickOutText(O::ScheduleId, schedule);
             return pressOutputOk();
         },
         [](const std::string &name) { return outputRow(name).has_value(); },
         [this]() -> EditDialog & { return output(); }},
    };
    openInputs();
    openOutputs();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        {
            // This recorder ends with its block, so the refused save below starts with no boxes.
            ui::BoxRecorder boxes;
            // "Long" needs two zones and one is free: the first interval takes it and the second
            // finds none. The save still succeeds, with one box.
            ASSERT_TRUE(c.save(c.saved, 5, "Long"));
            ASSERT_TRUE(pointRow(c.saved));
            EXPECT_STREQ(pointRow(c.saved)->Text("Time Schedule"), "Long");
            EXPECT_TRUE(c.detailWritten(c.saved));
            ASSERT_EQ(boxes.boxes.size(), 1u) << "the missing zone is told";
            EXPECT_EQ(lastBox(boxes), c.told);
            // Giving the zone back also leaves the output case the same single free zone that the
            // input case had.
            EXPECT_EQ(usesOf("Long 1"), "0") << "the zone its first interval took is given back";
        }
        ui::BoxRecorder boxes;
        {
            RefusedTable refused{pxAPMZone()};
            // Makes sure the table really refuses writes; otherwise a save that failed for another
            // reason would pass the check below.
            ASSERT_TRUE(refused.refuses());
            // "Night" has one interval and one zone is free, so the refused write is what stops
            // this save.
            EXPECT_FALSE(c.save(c.refused, 6, "Night")) << "the editor stays open";
        }
        ASSERT_FALSE(boxes.boxes.empty()) << "the refused zone is told";
        // rfind from position 0 tests how the text starts; the rest of the message is left open.
        EXPECT_EQ(boxes.boxes.back().text.rfind("Database error #: ", 0), 0u) << boxes.boxes.back().text;
        EXPECT_FALSE(pointRow(c.refused)) << "nothing of the point is left written";
        EXPECT_FALSE(c.detailWritten(c.refused));
        EXPECT_EQ(usesOf("Night 1"), "-");
        // The refused save left this editor open, so it is closed before the next case.
        c.editor().closeWindow(ui::IdCancel);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PointZoneTest, ::testing::Values(false, true), pointZoneEngineName);
