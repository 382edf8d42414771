// The input point editor as an operator meets it: the numbers it offers on each model and with
// the doors defined, the door-contact question, the checks that refuse a save, the tamper input,
// the DIP switch rule, what a save writes and queues, and the interlock button's early save.
#include "tests/hardware/inputs/input_fixture.h"

#include "custlib/tab_sheet.h"
#include "hardware/inputs/input_numbers.h"
#include "platform/ini/ini.h"

#include <QGroupBox>

using namespace orvessa;
using namespace orvessa::test;

namespace {

using I = InputPointEdit;

// Both ends are included, so range(1, 6) gives "1" to "6". The values are strings because they are
// compared with the texts of the number list.
QStringList range(int from, int to) {
    QStringList out;
    for (int n = from; n <= to; ++n)
        out << QString::number(n);
    return out;
}

// Adds to InputTest the helpers these tests share: one that writes a model row into the table
// belonging to its APM type, and one that reads back the last message box.
class InputEditTest : public InputTest {
protected:
    // Table and Row must be a matching pair, since the field writer is chosen by Table but fills a
    // Row. A failed ASSERT here leaves only this helper; the calling test runs on without the row.
    template <typename Table, typename Row> static void insertRow(const std::string &apm, const Fields &fields) {
        Row row;
        row.SetText("Name", apm);
        row.SetText("Network", "Net1");
        setFields<Table>(row, fields);
        ASSERT_TRUE(Table().Insert(row)) << apm;
    }
    // Each type keeps its model row in its own table. A type that is neither 4420k nor 4420p goes
    // to the 4410 table, so a mistyped one lands there without any error.
    static void insertModel(const std::string &type, const std::string &apm, const Fields &fields) {
        if (type == "4420k")
            insertRow<pxAPM4420k, pxAPM4420kRecord>(apm, fields);
        else if (type == "4420p")
            insertRow<pxAPM4420p, pxAPM4420pRecord>(apm, fields);
        else
            insertRow<pxAPM4410, pxAPM4410Record>(apm, fields);
    }
    // With no box shown it returns an empty string, so a missing box fails the comparison instead
    // of calling back() on an empty vector. Caption and text are joined with ": " so that one
    // string checks both.
    std::string lastBox(const ui::BoxRecorder &boxes) const {
        return boxes.boxes.empty() ? std::string() : boxes.boxes.back().caption + ": " + boxes.boxes.back().text;
    }
    // A point saved through the editor, as an operator saves it.
    void saveNewInput(const std::string &name, int number) {
        openInput(EditDialog::ModeNew);
        typeInto(I::NameId, name);
        pickNumber(number);
        ASSERT_TRUE(pressInputOk()) << name;
        inputList_->AfterEdit(EditDialog::ModeNew, true);
    }
};

} // namespace

TEST_F(InputEditTest, TheNumbersFollowTheModelTheDoorsAndTheExitInputs) {
    // Numbers 1 to 6 are on the APM itself, and two modules of eight inputs add 9 to 24.
    const QStringList modules2 = range(1, 6) + range(9, 24);
    openInputs();
    openInput(EditDialog::ModeNew);
    EXPECT_EQ(numbers(), modules2) << "two modules, 7 and 8 kept as the exit inputs";
    EXPECT_EQ(picked(I::NumberId), "1");

    // The apm and model fields override the defaults set in the loop, which are a 4420p with
    // egress. In the first case doors 20 and 21 take 1 and 2 and the exits take 7 and 8, leaving 3
    // to 6 and 9 to 24. In the third, inputs 105 and 109 remove 5 and 9. Twelve modules would
    // reach 8 + 12 * 8 = 104, but the range stops at 99.
    struct Case {
        const char *name;
        Fields apm, model;
        std::vector<std::pair<std::string, int>> points;
        QStringList expected;
    } cases[] = {
        {"both doors and egress", {{"Dual Door", "Y"}}, {{"Input Modules", "2"}}, {{"Access", 20}, {"Access", 21}},
         range(3, 6) + range(9, 24)},
        {"one door with egress", {{"Dual Door", "N"}}, {{"Input Modules", "2"}}, {}, range(1, 7) + range(9, 24)},
        {"no egress", {{"Dual Door", "Y"}}, {{"Egress", "N"}, {"Input Modules", "2"}}, {{"Input", 105}, {"Input", 109}},
         range(1, 4) + range(6, 8) + range(10, 24)},
        {"no modules", {{"Dual Door", "Y"}}, {}, {}, range(1, 6)},
        {"twelve modules end at 99", {{"Dual Door", "N"}}, {{"Input Modules", "12"}}, {}, range(1, 7) + range(9, 99)},
        {"a 4420k without modules", {{"Type", "4420k"}}, {{"Egress", "N"}}, {}, range(1, 8)},
        {"a 4420k with modules 0", {{"Type", "4420k"}}, {{"Egress", "N"}, {"Input Modules", "0"}}, {}, range(1, 8)},
        {"a 4410", {{"Type", "4410"}, {"Dual Door", "Y"}}, {}, {{"Access", 20}}, range(2, 6)},
    };
    // Each case gets an APM of its own on the same network, so points added for one case do not
    // use up numbers in the next.
    int at = 0;
    for (const Case &c : cases) {
        const std::string apm = "B" + std::to_string(at++);
        // The index has already moved on when the address is built: B0 gets address 11, B1 gets
        // 12. The case's fields are laid over these two afterwards.
        Fields fields{{"Address", std::to_string(10 + at)}, {"Type", "4420p"}};
        for (const auto &[k, v] : c.apm)
            fields[k] = v;
        addApm(apm, "Net1", fields);
        Fields model{{"Egress", "Y"}};
        for (const auto &[k, v] : c.model)
            model[k] = v;
        // Type is read from the merged fields, so this has to come after the overrides; otherwise
        // the 4420k and 4410 cases would get a 4420p model row.
        insertModel(fields["Type"], apm, model);
        int n = 0;
        for (const auto &[pointType, address] : c.points)
            addPointRow(apm + "p" + std::to_string(n++), pointType, address, apm);
        // The rule is called directly, without an editor. The APM, model and point rows must be
        // stored by now, because both readers are given only the network and APM names.
        const ApmInputFacts facts = ReadApmInputFacts("Net1", apm);
        QStringList offered;
        for (int number : FreeInputNumbers(facts, ReadApmPoints("Net1", apm)))
            offered << QString::number(number);
        EXPECT_EQ(offered, c.expected) << c.name;
    }
}

// An ordinary input is stored as 100 plus its number, so 112 is input 12. The tamper input is
// stored as plain 9, which is distinct from input 9 at address 109.
TEST_F(InputEditTest, AnEditOffersItsOwnNumberFirstAndTheTamperInputOnlyT) {
    addInput("Hall", 112);
    addInput("<Tamper>", 9);
    openInputs();
    openInput(EditDialog::ModeEdit, "Hall");
    EXPECT_EQ(numbers().mid(0, 3), (QStringList{"12", "1", "2"}));
    // The point's own number is moved to the front, not copied there, so it must not turn up again
    // further down.
    EXPECT_FALSE(numbers().mid(1).contains("12"));
    EXPECT_EQ(picked(I::NumberId), "12");
    EXPECT_FALSE(inputOn(I::DipSwitchId)) << "12 is not below 9";
    pickNumber(3);
    EXPECT_TRUE(inputOn(I::DipSwitchId));
    // The box is checked while number 3 still allows it. Without this, the unchecked state after
    // moving to 10 would prove nothing.
    input().control<QCheckBox>(I::DipSwitchId)->setChecked(true);
    pickNumber(10);
    EXPECT_FALSE(inputOn(I::DipSwitchId));
    EXPECT_FALSE(inputChecked(I::DipSwitchId)) << "disabled is also unchecked";
    input().closeWindow(ui::IdCancel);

    openInput(EditDialog::ModeView, "<Tamper>");
    EXPECT_EQ(numbers(), (QStringList{"T"}));
    input().closeWindow(ui::IdCancel);

    openInput(EditDialog::ModeEdit, "<Tamper>");
    EXPECT_EQ(numbers(), (QStringList{"T"}));
    // The casts give the elements one common type, which a braced list in a range for needs in
    // order to compile.
    for (int id : {int(I::NameId), int(I::NumberId), PointEdit::InterlockButtonId, int(I::ScheduleId), int(I::DipSwitchId)})
        EXPECT_FALSE(inputOn(id)) << id;
    EXPECT_TRUE(inputOn(I::ShuntedId));
    EXPECT_EQ(picked(I::ScheduleId), "<Never>");
    input().control<QCheckBox>(I::ShuntedId)->setChecked(true);
    // The save must leave the address at 9: adding 100, as for a numbered input, would turn the
    // tamper point into input 9.
    ASSERT_TRUE(pressInputOk());
    const auto tamper = pointRow("<Tamper>");
    EXPECT_STREQ(tamper->Text("Address"), "9");
    EXPECT_STREQ(tamper->Text("Time Schedule"), "<Never>");
    EXPECT_STREQ(tamper->Text("Shunted"), "Y");
}

TEST_F(InputEditTest, ANewInputOnADoorContactAsksFirst) {
    ui::BoxRecorder boxes;
    openInputs();
    openInput(EditDialog::ModeNew);
    typeInto(I::NameId, "Contact");
    // The new form starts on number 1, the contact of door 1, so pressing OK asks at once.
    // Answering No refuses the save and leaves the form open for the next number.
    boxes.answers = {ui::AnswerNo};
    EXPECT_FALSE(pressInputOk());
    EXPECT_EQ(lastBox(boxes), "Door Conflict: This point is usually used as a door contact.\nIf defined, you will not "
                              "be able to create door 1.\nContinue?");
    pickNumber(2);
    boxes.answers = {ui::AnswerYes};
    ASSERT_TRUE(pressInputOk()) << "input 2 asks on a two-door APM; Yes keeps it";
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_STREQ(pointRow("Contact")->Text("Address"), "102");
    inputList_->AfterEdit(EditDialog::ModeNew, true);

    // An edit never asks; a one-door APM asks only for input 1.
    const std::size_t asked = boxes.boxes.size();
    openInput(EditDialog::ModeEdit, "Contact");
    // Number 1 made the new point ask, so picking it here shows that the mode decides. The move
    // also frees number 2, which the last step of this test needs.
    pickNumber(1);
    ASSERT_TRUE(pressInputOk());
    EXPECT_EQ(boxes.boxes.size(), asked);
    // Name and network pick out the APM to change; the new door setting is made inside the
    // callback.
    pxAPMRecord apm;
    apm.SetText("Name", "A1");
    apm.SetText("Network", "Net1");
    ASSERT_TRUE(pxAPM().Modify(apm, [](pxRecord &r) {
        static_cast<pxAPMRecord &>(r).SetText("Dual Door", "N");
        return true;
    }));
    openInput(EditDialog::ModeNew);
    typeInto(I::NameId, "Two");
    // The same number asked while the APM had two doors. With one door it is an ordinary input,
    // and the box count stays where it was.
    pickNumber(2);
    ASSERT_TRUE(pressInputOk());
    EXPECT_EQ(boxes.boxes.size(), asked);
}

TEST_F(InputEditTest, TheChecksRefuseASaveAndKeepTheForm) {
    // The two doors hold the contacts 1 and 2 and the exit inputs 7 and 8. The output is there
    // because point names are shared between types: an input may not take the name of an output or
    // a door.
    addPointRow("Front", "Access", 20, "A1", "5");
    addPointRow("Back", "Access", 21, "A1", "6");
    addPointRow("Strike", "Output", 305);
    addInput("Hall", 112);
    ui::BoxRecorder boxes;
    openInputs();
    openInput(EditDialog::ModeNew);
    // Number 3 is free in each of these cases, so the name alone causes the refusal.
    struct Case {
        const char *name;
        int number; // 0: the number list as it is
        const char *box;
    } cases[] = {
        {"", 3, "Input Point: An input point must have a name."},
        {"<Tamper>", 3, "Reserved Name: The name : <Tamper> is reserved and cannot be used."},
        {"Hall", 3, "Input Point: This point name is already being used."},
        {"Front", 3, "Input Point: This point name is already being used."},
        {"Strike", 3, "Input Point: This point name is already being used."},
    };
    for (const Case &c : cases) {
        typeInto(I::NameId, c.name);
        pickNumber(c.number);
        EXPECT_FALSE(pressInputOk()) << c.name;
        EXPECT_EQ(lastBox(boxes), c.box) << c.name;
    }
    typeInto(I::NameId, "New");
    // Here the name is good and the number is at fault: 1, 2, 7 and 8 belong to the doors, 12
    // belongs to Hall, 0 and 100 lie outside 1 to 99, and x is not a number.
    struct Taken {
        const char *number, *box;
    } taken[] = {
        {"1", "Input Point: A door is currently using this input point."},
        {"2", "Input Point: A door is currently using this input point."},
        {"7", "Input Point: A door is currently using this input point."},
        {"8", "Input Point: A door is currently using this input point."},
        {"12", "Input Point: This point number is already defined."},
        {"0", "Input Point: Invalid input point number."},
        {"100", "Input Point: Invalid input point number."},
        {"x", "Input Point: Invalid input point number."},
    };
    for (const Taken &t : taken) {
        // The list does not offer these values, so each is added by hand before it is picked. This
        // reaches the check made on OK, which does not rely on the list having filtered them out.
        field(I::NumberId).AddString(t.number);
        pickText(I::NumberId, t.number);
        EXPECT_FALSE(pressInputOk()) << t.number;
        EXPECT_EQ(lastBox(boxes), t.box) << t.number;
    }
    // None of the refused attempts may have left a row behind.
    EXPECT_FALSE(pointRow("New").has_value());
    input().closeWindow(ui::IdCancel);

    // Every number taken: the list is empty and OK says so.
    setModel("A1", {{"Input Modules", "0"}});
    // Without modules nothing above 8 exists, and the doors hold 1, 2, 7 and 8. Taking 3 to 6 uses
    // up the rest.
    for (int n : {3, 4, 5, 6})
        addInput("In" + std::to_string(n), 100 + n);
    openInput(EditDialog::ModeNew);
    EXPECT_TRUE(numbers().isEmpty());
    typeInto(I::NameId, "Full");
    EXPECT_FALSE(pressInputOk());
    EXPECT_EQ(lastBox(boxes), "Input Point: Invalid input point number.");
}

TEST_F(InputEditTest, WithoutEgressAnExitInputIsFree) {
    setModel("A1", {{"Egress", "N"}});
    // The door is defined on purpose: with egress on it would hold an exit input, so the free 7 is
    // due to the egress setting and not to a missing door.
    addPointRow("Back", "Access", 21, "A1", "6");
    openInputs();
    openInput(EditDialog::ModeNew);
    EXPECT_TRUE(numbers().contains("7"));
    typeInto(I::NameId, "Exit");
    pickNumber(7);
    EXPECT_TRUE(pressInputOk());
}

TEST_F(InputEditTest, ANewInputIsWrittenWithTheDefaultsAndQueuesCreatepoint) {
    // Entries in the Input Point section prefill a new form. The lower-case y counts as yes and is
    // stored as Y. Enabled is shown inverted, so Y leaves the disabled box unchecked.
    ini::writeProfileString("Input Point", "Name", "Door Switch");
    ini::writeProfileString("Input Point", "Address", "3");
    ini::writeProfileString("Input Point", "Interlock Point", "y");
    ini::writeProfileString("Input Point", "Enabled", "Y");
    ini::writeProfileString("Input Point", "Open String", "");
    openInputs();
    // The result is dropped so that the exact comparison after the save covers only what the save
    // itself queued.
    sent();
    InputPointEdit &e = openInput(EditDialog::ModeNew);
    EXPECT_EQ(e.windowTitle(), " New Input Point");
    EXPECT_EQ(picked(I::NumberId), "3");
    EXPECT_TRUE(inputChecked(I::DipSwitchId));
    EXPECT_FALSE(inputChecked(I::DisabledId));
    EXPECT_EQ(picked(I::OpenScriptId), "<none>");
    EXPECT_EQ(picked(I::ScheduleId), "<Never>");
    EXPECT_EQ(e.control<QGroupBox>(I::OpenBoxId)->title(), "Open");
    ASSERT_TRUE(pressInputOk());
    const auto point = pointRow("Door Switch");
    ASSERT_TRUE(point);
    EXPECT_STREQ(point->Text("Type"), "Input");
    // Number 3 from the profile becomes address 100 + 3.
    EXPECT_STREQ(point->Text("Address"), "103");
    EXPECT_STREQ(point->Text("Interlock Point"), "Y");
    EXPECT_STREQ(point->Text("Enabled"), "Y");
    EXPECT_STREQ(point->Text("Current State"), "0");
    EXPECT_STREQ(point->Text("Modified"), "N");
    const auto row = inputRow("Door Switch");
    ASSERT_TRUE(row);
    // These two names have no profile entry in this test, so the row gets the built-in texts. Open
    // String was given as empty and stays empty.
    EXPECT_STREQ(row->Text("Open Name"), "Open Name");
    EXPECT_STREQ(row->Text("Closed Name"), "Closed Name");
    EXPECT_STREQ(row->Text("Open String"), "");
    // The schedule bookkeeping marks the APM first; the point itself is new, not modified.
    EXPECT_EQ(sent(), (std::vector<std::string>{"modified Net1@A1", "createpoint Net1@A1"}));
    EXPECT_EQ(inputList_->Transfer().name, "Door Switch");
}

TEST_F(InputEditTest, AScheduleChangeQueuesModifiedAMessageChangeNothing) {
    addInput("Hall", 112);
    openInputs();
    sent();
    openInput(EditDialog::ModeEdit, "Hall");
    // The message text is kept in the input row, and changing it alone neither marks the point as
    // modified nor queues a command.
    typeInto(I::OpenMessageId, "Hall open");
    ASSERT_TRUE(pressInputOk());
    EXPECT_STREQ(inputRow("Hall")->Text("Open Name"), "Hall open");
    EXPECT_STREQ(pointRow("Hall")->Text("Modified"), "N");
    EXPECT_TRUE(sent().empty());

    openInput(EditDialog::ModeEdit, "Hall");
    pickText(I::ScheduleId, "<Always>");
    ASSERT_TRUE(pressInputOk());
    EXPECT_STREQ(pointRow("Hall")->Text("Time Schedule"), "<Always>");
    EXPECT_STREQ(pointRow("Hall")->Text("Modified"), "Y");
    const std::vector<std::string> commands = sent();
    // A search instead of a full comparison, so other commands queued by the same save, and their
    // order, do not matter.
    EXPECT_NE(std::find(commands.begin(), commands.end(), "modified Net1@A1@Hall"), commands.end());
}

TEST_F(InputEditTest, ARenameCarriesTheNameIntoGroupsAndInterlocks) {
    addInput("Hall", 112);
    addPointRow("Siren", "Output", 305);
    // Three kinds of member: an ordinary input member, one marked D, and one of type Access that
    // merely has the same name.
    addMember("Inputs", "Hall", "Input", "77");
    addMember("Gone", "Hall", "Input", "", "D");
    addMember("Doors", "Hall", "Access", "5");
    addInterlock("Siren", "Hall");
    ui::BoxRecorder boxes;
    openInputs();
    openInput(EditDialog::ModeEdit, "Hall");
    typeInto(I::NameId, "Lobby");
    boxes.answers = {ui::AnswerNo};
    EXPECT_FALSE(pressInputOk());
    EXPECT_EQ(input().control<QLineEdit>(I::NameId)->text(), "Hall") << "No puts the old name back";
    // The refusal restored Hall in the field, so the new name has to be typed again before the
    // second attempt.
    typeInto(I::NameId, "Lobby");
    boxes.answers = {ui::AnswerYes};
    ASSERT_TRUE(pressInputOk());
    EXPECT_FALSE(pointRow("Hall"));
    EXPECT_TRUE(inputRow("Lobby"));
    // The input member follows the rename and loses its 77. The Access member keeps both its name
    // and its 5, because it refers to a door. The member marked D is no longer listed.
    EXPECT_EQ(members(), (std::vector<std::string>{"Doors/Hall/5/", "Inputs/Lobby//"}));
    EXPECT_EQ(interlocks(), (std::vector<std::string>{"Siren/Lobby"}));
    inputList_->AfterEdit(EditDialog::ModeEdit, true);
    // The list shows the input number 12, not the stored address 112.
    EXPECT_EQ(listLines(), (std::vector<std::string>{"Net1\tA1\tLobby\t12"}));
}

TEST_F(InputEditTest, StateLabelsOneShowAlarmAndNormal) {
    // Only the value 1 gives the alarm wording; 2 and an empty entry both give Open and Closed.
    for (const auto &[value, open, closed] :
         {std::tuple{"1", "Alarm", "Normal"}, std::tuple{"2", "Open", "Closed"}, std::tuple{"", "Open", "Closed"}}) {
        ini::writeProfileString("Database Prefs", "Input State Labels", value);
        // The list is opened once and stays open over the later rounds, so these also show that a
        // changed setting reaches the next editor without reopening the list.
        if (!inputList_)
            openInputs();
        InputPointEdit &e = openInput(EditDialog::ModeNew);
        EXPECT_EQ(e.control<QGroupBox>(I::OpenBoxId)->title(), open) << value;
        EXPECT_EQ(e.control<QGroupBox>(I::ClosedBoxId)->title(), closed) << value;
        e.closeWindow(ui::IdCancel);
    }
}

TEST_F(InputEditTest, WhileTheNetworkIsInUseAnEditKeepsNameAndNumber) {
    addInput("Hall", 112);
    pxNetworkRecord net = *network("Net1");
    // The network is marked as in use before the list and the editor are opened, so both start
    // from that state.
    ASSERT_TRUE(pxNetwork().Modify(net, [](pxRecord &r) {
        static_cast<pxNetworkRecord &>(r).SetText("In Use", "Y");
        return true;
    }));
    openInputs();
    openInput(EditDialog::ModeEdit, "Hall");
    EXPECT_FALSE(inputOn(I::NameId));
    EXPECT_FALSE(inputOn(I::NumberId));
    // The lock covers the name and the number; the schedule can still be changed while the network
    // runs.
    EXPECT_TRUE(inputOn(I::ScheduleId));
    input().closeWindow(ui::IdCancel);
    openInput(EditDialog::ModeNew);
    EXPECT_TRUE(inputOn(I::NameId)) << "a new point is named as ever";
}
