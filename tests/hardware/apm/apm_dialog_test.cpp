// The APMs command as an operator uses it: the add question by the network's protocol, the
// rows a new APM starts from, deletes allowed and refused, the view-only list, and the network
// and APM last viewed.
#include "tests/hardware/apm/apm_fixture.h"

#include "platform/ini/ini.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

// Drives the APM list and its add question with scripted dialogs, then checks the tables, the
// labels on screen and the commands that arrive at the I/O slot. Cases start the shell first, add
// their rows through the program's own connection, and open the list last so that it reads those
// rows. A driver answers a dialog the program opens itself, so it has to be queued before the
// button press that opens it. Assertions inside a driver count only if it ran, which is why cases
// look at the number still pending.
class ApmDialogTest : public ApmTest {};

// What the add question shows for one protocol. The preselected model need not be the first in the
// list: "4410/4420" lists the 4410 first and starts on the 4420. An empty version means a blank
// label, and elevatorOn applies to the preselected model.
struct Offer {
    const char *protocol;
    QStringList models;
    const char *preselected;
    const char *version;
    bool elevatorOn;
};

} // namespace

TEST_P(ApmDialogTest, TheAddQuestionOffersTheModelsOfTheNetworksProtocol) {
    openShell();
    const Offer offers[] = {{"4410/4420", {"4410", "4420"}, "4420", "", false},
                            {"4420", {"4420"}, "4420", "", false},
                            {"4420e", {"4420e", "4420p"}, "4420e", "Version 3.0+", false},
                            {"4420p", {"4420p", "4420k"}, "4420p", "Version 4.0+", false},
                            {"4420k", {"4420k"}, "4420k", "Version 5.0+", true},
                            {"XYZ", {}, "", "", false}};
    // The unknown protocol comes last: the codes of the networks before must not carry over.
    for (const Offer &offer : offers)
        addNetwork(std::string("Net ") + offer.protocol, {{"Protocol", offer.protocol}});
    openList();
    for (const Offer &offer : offers) {
        selectNetwork(std::string("Net ") + offer.protocol);
        // One driver is queued for each press, for the question alone. If the question did not
        // open, the driver would still be pending after the press and the count below would show
        // it.
        ui::queueDialogDriver([&](ui::Dialog &d) {
            auto *box = d.control<ui::ComboBox>(APMType::ModelId);
            QStringList models;
            for (int i = 0; i < box->GetCount(); ++i)
                models << box->GetString(i);
            EXPECT_EQ(models, offer.models) << offer.protocol;
            EXPECT_EQ(box->GetSelString().toStdString(), offer.preselected) << offer.protocol;
            EXPECT_EQ(d.control<QLabel>(APMType::VersionId)->text().toStdString(), offer.version) << offer.protocol;
            EXPECT_EQ(d.control(APMType::ElevatorId)->isEnabled(), offer.elevatorOn) << offer.protocol;
            EXPECT_TRUE(d.control<QRadioButton>(APMType::SingleId)->isChecked()) << offer.protocol;
            // OK is pressed only for "XYZ", which offers no model; the empty list and queue after
            // the loop show that this OK adds nothing. The other networks are cancelled, as OK
            // there would go on to an editor.
            d.closeWindow(offer.models.isEmpty() ? ui::IdOk : ui::IdCancel);
        });
        press(ExamDialog::NewId);
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << offer.protocol << ": no editor opened";
    }
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(ProgramDispatchQueue()->PathCount(), 0u) << "nothing queued";
}

TEST_P(ApmDialogTest, AnElevatorIsOneDoorAndLeavingTheModelTakesTheChoiceBack) {
    openShell();
    addNetwork("Lifts", {{"Protocol", "4420p"}});
    openList();
    // Declared before the question that is given its address, so it outlives it. The answer is
    // read from here once the window has closed with OK.
    APMData data;
    data.protocolCode = kModel4420p;
    APMType type(&list(), &data);
    type.create();
    auto *box = type.control<ui::ComboBox>(APMType::ModelId);
    box->SetSelIndex(box->FindExactString("4420k"));
    // The selection was set from code, so the test sends the change notice itself; the Elevator
    // button follows the model from there.
    type.notify(APMType::ModelId, ui::Notify::SelectionChanged);
    ASSERT_TRUE(type.control(APMType::ElevatorId)->isEnabled());
    type.control<QRadioButton>(APMType::ElevatorId)->setChecked(true);
    box->SetSelIndex(box->FindExactString("4420p"));
    type.notify(APMType::ModelId, ui::Notify::SelectionChanged);
    EXPECT_FALSE(type.control<QRadioButton>(APMType::ElevatorId)->isChecked());
    EXPECT_TRUE(type.control<QRadioButton>(APMType::SingleId)->isChecked());
    EXPECT_FALSE(type.control(APMType::ElevatorId)->isEnabled());

    box->SetSelIndex(box->FindExactString("4420k"));
    type.notify(APMType::ModelId, ui::Notify::SelectionChanged);
    // Picked afresh, because the switch to the 4420p moved the choice to Single.
    type.control<QRadioButton>(APMType::ElevatorId)->setChecked(true);
    type.closeWindow(ui::IdOk);
    EXPECT_EQ(data.model, kModel4420k);
    // An elevator is stored as one door, so only the elevator flag tells it from a single-door
    // APM.
    EXPECT_EQ(data.doorCount, 1);
    EXPECT_TRUE(data.elevator);
}

TEST_P(ApmDialogTest, ANewApmStartsFromItsModelsRow) {
    openShell();
    addNetwork("North", {{"Protocol", "4420k"}});
    openList();
    // The expected row for one answer to the add question. Two doors give Dual Door "Y"; an
    // elevator has one door, so "N". A null floors skips that check: it is made for the 4420k
    // alone, where the elevator expects "1" and the dual door "0".
    struct Case {
        int model;
        int doors;
        bool elevator;
        const char *capacity, *dual, *floors;
    };
    for (const Case &c : {Case{kModel4410, 2, false, "", "Y", nullptr}, Case{kModel4420, 1, false, "", "N", nullptr},
                          Case{kModel4420e, 1, false, "8500", "N", nullptr},
                          Case{kModel4420p, 2, false, "8500", "Y", nullptr},
                          Case{kModel4420k, 1, true, "8500", "N", "1"}, Case{kModel4420k, 2, false, "8500", "Y", "0"}}) {
        const std::string name = ApmModelWord(c.model) + std::string(c.elevator ? " elevator" : "");
        // Stands in for the add question: model, doors and elevator must be in the list's data
        // before PrepareRows builds the two rows from them.
        list().Data().model = c.model;
        list().Data().doorCount = c.doors;
        list().Data().elevator = c.elevator;
        ASSERT_TRUE(list().PrepareRows(c.model, EditDialog::ModeNew)) << name;
        const pxAPMRecord &row = list().ApmRow();
        EXPECT_STREQ(row.Text("Card Capacity"), c.capacity) << name;
        EXPECT_STREQ(row.Text("Type"), ApmModelWord(c.model)) << name;
        EXPECT_STREQ(row.Text("Dual Door"), c.dual) << name;
        // Four flags compared as one string, in the order Initialized, Modified, Reserved, Anti
        // Passback. The first is made a std::string so that + joins text.
        EXPECT_EQ(std::string(row.Text("Initialized")) + row.Text("Modified") + row.Text("Reserved") +
                      row.Text("Anti Passback"),
                  "NNNN")
            << name;
        EXPECT_STREQ(row.Text("Network"), "North") << name;
        // Column 1 of a model row is the network, the same place the fixture writes it.
        EXPECT_STREQ(pxText(*list().ModelRow(), 1), "North") << name;
        if (c.floors) {
            EXPECT_STREQ(pxText(*list().ModelRow(), apmfield::Floors), c.floors) << name;
        }
        // The comparison relies on the codes of the 4410 and 4420 being the lowest: those two
        // expect 39, the later models 62.
        EXPECT_EQ(list().Data().BufferSize(), c.model <= kModel4420 ? 39u : 62u) << name;
    }
}

TEST_P(ApmDialogTest, AnApmIsDeletedOnlyWhenNothingIsLeftOnIt) {
    openShell();
    addNetwork("North", {{"Protocol", "4420"}});
    addModelApm("4420", "A1", "North", {{"Address", "1"}});
    addModelApm("4420", "A2", "North", {{"Address", "2"}});
    addModelApm("4420", "A3", "North", {{"Address", "3"}});
    addPointAt("<Tamper>", "North", "A2", "9", "Input");
    pxAPMZoneRecord zone;
    zone.SetText("Name", "A1");
    zone.SetText("Network", "North");
    zone.SetText("Door", "1");
    zone.SetText("Zone", "Z");
    ASSERT_TRUE(pxAPMZone().Insert(zone));
    openList();
    ui::BoxRecorder boxes;

    selectApm("A2");
    boxes.answers = {ui::AnswerYes};
    press(ExamDialog::DeleteId);
    // The confirmation comes first and takes the one Yes; the refusal is the second box. So the
    // points are looked at only after the operator has agreed.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].caption, "APM");
    // A rfind from position 0 that returns 0 means "starts with", so the rest of the message may
    // vary.
    EXPECT_EQ(boxes.boxes[1].text.rfind("To DELETE this APM you must first", 0), 0u) << "585: its tamper point";
    EXPECT_TRUE(apm("A2", "North").has_value());
    EXPECT_TRUE(model4420("A2", "North").has_value());
    EXPECT_EQ(rows().size(), 3);

    // No: nothing happens.
    selectApm("A1");
    boxes.answers = {ui::AnswerNo};
    press(ExamDialog::DeleteId);
    EXPECT_TRUE(apm("A1", "North").has_value());

    // A1 is still selected after the No, so Delete is pressed again without choosing the row.
    boxes.answers = {ui::AnswerYes};
    press(ExamDialog::DeleteId);
    EXPECT_FALSE(apm("A1", "North").has_value());
    EXPECT_FALSE(model4420("A1", "North").has_value());
    EXPECT_FALSE(pxAPMZone().Find(zone)) << "its zone rows go too";
    EXPECT_EQ(rows(), QStringList({"North\tA2\t2", "North\tA3\t3"}));
    EXPECT_EQ(list().List()->GetSelIndex(), 0) << "the first row removed: the new first selected";
    // The queue is read here for the first time, so a single command also shows that the refused
    // delete of A2 and the declined one of A1 queued nothing.
    EXPECT_EQ(sent(), std::vector<std::string>{"destroyapm North"}) << "the network's name alone";
}

TEST_P(ApmDialogTest, WithoutTheApmRightRowsOpenOnlyForViewing) {
    openShell("VIEWER");
    addNetwork("North", {{"Protocol", "4420"}});
    addModelApm("4420", "A1", "North", {{"Address", "4"}});
    openList("VIEWER"); // 0x400 alone
    EXPECT_EQ(list().control<QAbstractButton>(ExamDialog::EditId)->text(), "&View...");
    EXPECT_FALSE(list().control(ExamDialog::NewId)->isEnabled());
    EXPECT_FALSE(list().control(ExamDialog::DeleteId)->isEnabled());
    nextEditor([](EditOldAPM &e) {
        EXPECT_EQ(e.Mode(), EditDialog::ModeView);
        EXPECT_EQ(e.windowTitle().left(4), "View");
        e.closeWindow(ui::IdCancel);
    });
    press(ExamDialog::EditId);
    // Proves the driver ran, and with it the checks of the mode and title.
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
}

TEST_P(ApmDialogTest, TheListShowsTheSelectedApmAndRemembersWhatWasViewed) {
    openShell();
    addNetwork("North", {{"Protocol", "4420"}});
    addNetwork("South", {{"Protocol", "4410/4420"}});
    addModelApm("4420", "Gate", "North", {{"Address", "4"}, {"Dual Door", "Y"}});
    addModelApm("4410", "Dock", "South", {{"Address", "7"}});
    addModelApm("4410", "Yard", "South", {{"Address", "8"}});
    // Both values are shortened on purpose. "sou" finds South whatever the case of its letters,
    // and "South, tab, Ya" finds the row "South, tab, Yard, tab, 8", which is index 1 after Dock.
    writeIni("[Database Prefs]\nLast Network Viewed=sou\nLast APM Viewed=South\tYa\n");
    openList();
    EXPECT_EQ(list().windowTitle(), "APMs");
    EXPECT_EQ(shown(APMDialog::ProtocolId), "4410/4420");
    EXPECT_EQ(rows(), QStringList({"South\tDock\t7", "South\tYard\t8"}));
    EXPECT_EQ(list().List()->GetSelIndex(), 1);
    EXPECT_EQ(shown(APMDialog::TypeId) + " " + shown(APMDialog::DoorsId) + " " + shown(APMDialog::AddressId),
              "4410 Single 8");
    selectNetwork("North");
    selectApm("Gate");
    EXPECT_EQ(shown(APMDialog::TypeId) + " " + shown(APMDialog::DoorsId) + " " + shown(APMDialog::AddressId),
              "4420 Dual 4");

    list().closeWindow(ui::IdCancel);
    EXPECT_EQ(ini::profileString("Database Prefs", "Last Network Viewed", ""), "sou") << "Cancel saves nothing";
    openList();
    selectNetwork("North");
    EXPECT_EQ(list().List()->GetSelIndex(), -1) << "a network chosen selects no APM";
    selectApm("Gate");
    list().CmOk();
    EXPECT_EQ(ini::profileString("Database Prefs", "Last Network Viewed", ""), "North");
    // The whole row text is stored, network, name and address parted by tabs, though the start of
    // a row was enough to find it above.
    EXPECT_EQ(ini::profileString("Database Prefs", "Last APM Viewed", ""), "North\tGate\t4");
}

// engineName turns false into TableFiles and true into SqlServer, so a failing case names its
// engine.
INSTANTIATE_TEST_SUITE_P(Engines, ApmDialogTest, ::testing::Values(false, true), engineName);
