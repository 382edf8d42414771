// The 4410 and 4420 editors: the reader addresses they offer, the egress and tamper rules,
// what a save stores and queues, the checks that keep an editor open, a new APM's defaults,
// and a second table write that fails.
#include "tests/hardware/apm/apm_fixture.h"
#include "tests/hardware/read_only_file.h"

#include "hardware/networks/network_edit.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

using E = EditOldAPM;

// Opens the editors through the list's New and Edit buttons, changes their controls as an operator
// would, and compares the stored rows and the commands sent. New needs two drivers in the order
// the windows open, first the model question and then the editor; Edit needs the editor's alone. A
// driver has to end by closing its window, with Cancel if a refused OK left it running, or the
// button press would not return. Each sent() is expected to show only what was queued since the
// one before, so the order of saves and checks matters.
class ApmEditTest : public ApmTest {
protected:
    // Leaves the list open on a network with no APMs. A case that adds rows afterwards calls
    // selectNetwork again, so that the list reads them before one is selected by name.
    void openNorth(const std::string &protocol = "4420") {
        openShell();
        addNetwork("North", {{"Protocol", protocol}});
        openList();
        selectNetwork("North");
    }
};

} // namespace

TEST_P(ApmEditTest, FreeAddressesLeaveRoomForBothReadersOfEveryPanel) {
    openShell();
    addNetwork("North", {{"Protocol", "4410/4420"}});
    addModelApm("4420", "Dual", "North", {{"Address", "10"}, {"Dual Door", "Y"}});
    addModelApm("4420", "Single", "North", {{"Address", "20"}});
    openList();
    // doorKind is the button chosen in the add question, gone the addresses that must be missing,
    // and last the highest one offered.
    struct Case {
        int doorKind;
        std::vector<int> gone;
        int last;
    };
    // The dual APM at 10 holds 10 and 11, the single one holds 20. A new single door needs one
    // free address, so just those three go. A new dual door needs a and a+1: 9 goes because 10 is
    // taken, 19 because 20 is, and the list ends at 98 so that the second reader is at most 99.
    for (const Case &c : {Case{APMType::SingleId, {10, 11, 20}, 99}, Case{APMType::DualId, {9, 10, 11, 19, 20}, 98}}) {
        const char *which = c.doorKind == APMType::SingleId ? "single-door editor" : "dual-door editor";
        nextType("4420", c.doorKind);
        nextEditor([&](E &e) {
            QStringList expected;
            for (int a = 1; a <= c.last; ++a)
                if (std::find(c.gone.begin(), c.gone.end(), a) == c.gone.end())
                    expected << QString::number(a);
            EXPECT_EQ(entries(e, E::AddressId), expected) << which;
            EXPECT_EQ(e.control(E::SecondAddressId)->isVisible(), c.doorKind == APMType::DualId) << which;
            if (c.doorKind == APMType::DualId) {
                setBox(e, E::AddressId, "17");
                EXPECT_EQ(e.control<QLabel>(E::SecondAddressId)->text(), "18") << which;
            }
            // Cancel keeps the tables as they were, so the dual-door turn starts from the same
            // taken addresses.
            e.closeWindow(ui::IdCancel);
        });
        press(ExamDialog::NewId);
    }
    // Its own address stays in its own list.
    editThroughList("Dual", [](E &e) {
        EXPECT_EQ(box(e, E::AddressId).GetSelString(), "10");
        EXPECT_EQ(e.control<QLabel>(E::SecondAddressId)->text(), "11");
        e.closeWindow(ui::IdCancel);
    });
}

TEST_P(ApmEditTest, EgressIsOffWhileAnEgressInputIsTaken) {
    openShell();
    addNetwork("North", {{"Protocol", "4410/4420"}});
    struct Case {
        const char *name, *dual, *address, *type;
        bool egressOn;
    };
    // On a single door only an input at 108 takes the egress; on a dual door one at 107 or 108
    // does. An output at 108 leaves it free, so the type of the point counts as well as its
    // address.
    const Case cases[] = {{"in108 single", "N", "108", "Input", false}, {"in107 single", "N", "107", "Input", true},
                          {"in107 dual", "Y", "107", "Input", false},   {"out108 single", "N", "108", "Output", true},
                          {"in108 dual", "Y", "108", "Input", false}};
    int address = 1;
    for (const Case &c : cases) {
        // Addresses run 3, 5, 7, 9, 11. The step of two leaves the next number for a dual door's
        // second reader: "in107 dual" at 7 also uses 8. Egress is stored as "Y" for all, so an
        // unchecked box comes from the taken input and not from the row.
        addModelApm("4420", c.name, "North", {{"Address", std::to_string(address += 2)}, {"Dual Door", c.dual}},
                    {{"Egress", "Y"}});
        addPointAt(std::string("P ") + c.name, "North", c.name, c.address, c.type);
    }
    openList();
    for (const Case &c : cases)
        editThroughList(c.name, [&](E &e) {
            EXPECT_EQ(e.control(E::EgressId)->isEnabled(), c.egressOn) << c.name;
            EXPECT_EQ(checkBox(e, E::EgressId).isChecked(), c.egressOn) << c.name << ": unchecked when off";
            e.closeWindow(ui::IdCancel);
        });
}

TEST_P(ApmEditTest, TheTamperAlarmIsAnInputPointAtNine) {
    openNorth();
    // The row already holds what the editor would store, so the tamper box is the only change and
    // no "modified" command joins the "update".
    addModelApm("4420", "A1", "North", {{"Address", "1"}, {"Card Capacity", "5500"}}, settled4420());
    selectNetwork("North");
    // Joins the point row and its input row into one line of text. "none" needs both to be
    // missing, so a row left behind in either table shows as a difference.
    const auto tamper = [] {
        pxPointRecord point;
        const bool hasPoint = pxPoint().FindWhere(point, {{pxPointRecord::Index("APM"), "A1"},
                                                          {pxPointRecord::Index("Address"), "9"}});
        pxInputPointRecord input;
        input.SetText("Name", "<Tamper>");
        input.SetText("Network", "North");
        input.SetText("APM", "A1");
        const bool hasInput = pxInputPoint().Find(input);
        if (!hasPoint && !hasInput)
            return std::string("none");
        return std::string(point.Text("Name")) + " " + point.Text("Type") + " " + point.Text("Time Schedule") + " " +
               point.Text("Enabled") + point.Text("Initialized") + point.Text("Modified") + " / " +
               input.Text("Normal State") + " " + input.Text("Open Name") + " " + input.Text("Closed Name") + " " +
               input.Text("Open Exception") + " " + input.Text("Closed Exception") + " " + input.Text("Open Graphic");
    };
    editThroughList("A1", [&](E &e) {
        EXPECT_FALSE(checkBox(e, E::TamperId).isChecked());
        click(e, E::TamperId);
        e.closeWindow(ui::IdOk);
    });
    // "YNY" is Enabled, Initialized, Modified: the point is in use but still has to reach the
    // panel. After the slash come the input's normal state, its two state names, its two
    // exceptions and the open graphic.
    EXPECT_EQ(tamper(), "<Tamper> Input <Always> YNY / O NORMAL ALARM <Tamper Open> <Tamper Closed> <none>");
    EXPECT_EQ(sent(), std::vector<std::string>{"update North@A1"});

    editThroughList("A1", [&](E &e) {
        EXPECT_TRUE(checkBox(e, E::TamperId).isChecked());
        click(e, E::TamperId);
        e.closeWindow(ui::IdOk);
    });
    // Clearing the box removes the rows from both tables, and the panel is again told by one
    // "update".
    EXPECT_EQ(tamper(), "none");
    EXPECT_EQ(sent(), std::vector<std::string>{"update North@A1"});

    // A new 4420: the rows, and createapm alone.
    addThroughList("4420", APMType::SingleId, [](E &e) {
        setName(e, "A2");
        click(e, E::TamperId);
    });
    pxPointRecord point;
    EXPECT_TRUE(pxPoint().FindWhere(point, {{pxPointRecord::Index("APM"), "A2"}, {pxPointRecord::Index("Address"), "9"}}));
    EXPECT_EQ(sent(), std::vector<std::string>{"createapm North"});
}

TEST_P(ApmEditTest, ASaveMarksTheApmAndQueuesWhatThePanelMustLearn) {
    openNorth();
    // Initialized "Y" matters here: the plain saves below expect "modified" for an APM that is
    // already initialised. The remaining fields match what the editor stores, so a save without
    // edits is no change.
    addModelApm("4420", "A1", "North", {{"Address", "5"}, {"Card Capacity", "5500"}, {"Initialized", "Y"}},
                settled4420());
    pxAPMZoneRecord zone;
    zone.SetText("Name", "A1");
    zone.SetText("Network", "North");
    zone.SetText("Door", "1");
    zone.SetText("Zone", "Z");
    zone.SetText("Modified", "N");
    ASSERT_TRUE(pxAPMZone().Insert(zone));
    selectNetwork("North");
    std::vector<std::string> rebuilt;
    // Records the name and Initialized flag of each row handed to the rebuild. The call returns
    // the callback that was set before, kept to be put back.
    const ApmCardRebuild previous = SetApmCardRebuild([&](const pxAPMRecord &row, QWidget *) {
        rebuilt.push_back(std::string(row.Text("Name")) + " " + row.Text("Initialized"));
    });
    ui::BoxRecorder boxes;

    // "Panel Init" 0: a changed capacity is a modification.
    editThroughList("A1", [](E &e) {
        setBox(e, E::CapacityId, "12500");
        e.closeWindow(ui::IdOk);
    });
    EXPECT_STREQ(apm("A1", "North")->Text("Modified"), "Y") << "capacity changed";
    EXPECT_EQ(sent(), std::vector<std::string>{"modified North@A1"});

    // Nothing changed: Modified back to "N", nothing queued.
    editThroughList("A1", [](E &e) { e.closeWindow(ui::IdOk); });
    // The flag follows the latest save: the capacity now equals the stored 12500, so the "Y" of
    // the save before is cleared.
    EXPECT_STREQ(apm("A1", "North")->Text("Modified"), "N") << "no change";
    EXPECT_TRUE(sent().empty()) << "no change";
    EXPECT_TRUE(boxes.boxes.empty()) << "no question without Panel Init";

    // "Panel Init" 1 and Yes: reinitialised.
    writeIni("[Database Prefs]\nPanel Init=1\n");
    boxes.answers = {ui::AnswerYes};
    // No field is touched, yet the question comes and Yes reinitialises the APM: with Panel Init
    // on, the answer decides and not a difference in the row.
    editThroughList("A1", [](E &e) { e.closeWindow(ui::IdOk); });
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption + ": " + boxes.boxes[0].text,
              "APM: Would you like the APM reinitialized with the changes?");
    EXPECT_EQ(std::string(apm("A1", "North")->Text("Initialized")) + apm("A1", "North")->Text("Modified"), "NY");
    // The row handed over already has Initialized "N", so the flag is cleared before the rebuild
    // is called.
    EXPECT_EQ(rebuilt, std::vector<std::string>{"A1 N"}) << "the door-card update of kind 0";
    // Find fills zone again from the table, replacing the "N" set above, so the next line reads
    // the stored value.
    ASSERT_TRUE(pxAPMZone().Find(zone));
    EXPECT_STREQ(zone.Text("Modified"), "Y");
    EXPECT_EQ(sent(), std::vector<std::string>{"initialize North@A1"}) << "no modified: not initialized now";
    // The recorder refers to the local vector, so it must not stay set after this case.
    SetApmCardRebuild(previous);

    // A new APM: stored uninitialised, only createapm with the network's name.
    writeIni("");
    // The ini was emptied first, so no reinitialise question can come up during this add.
    addThroughList("4420", APMType::DualId, [](E &e) { setName(e, "A2"); });
    ASSERT_TRUE(apm("A2", "North").has_value());
    EXPECT_EQ(std::string(apm("A2", "North")->Text("Initialized")) + apm("A2", "North")->Text("Modified"), "NN");
    EXPECT_EQ(sent(), std::vector<std::string>{"createapm North"});
    // A1 holds only 5, so the first address with a free neighbour is 1, and the dual-door A2 gets
    // 1 and 2.
    EXPECT_EQ(rows(), QStringList({"North\tA1\t5", "North\tA2\t1"}));
}

TEST_P(ApmEditTest, TheEditorStaysOpenOnANameItCannotTake) {
    openNorth("4410/4420");
    addModelApm("4410", "A1", "North", {{"Address", "1"}});
    addModelApm("4410", "A2", "North", {{"Address", "2"}});
    addPointAt("Door 1", "North", "A2", "20", "Access");
    selectNetwork("North");
    ui::BoxRecorder boxes;
    struct Case {
        const char *apm, *name, *message;
    };
    // Three different grounds for refusal: an empty name, a name another APM on the network has,
    // and a free name for an APM that still has a point. A3 is unused, so it is the door at 20
    // that blocks the rename of A2.
    for (const Case &c : {Case{"A1", "", "An APM Must Have a Name."}, Case{"A1", "A2", "This APM name is already being used."},
                          Case{"A2", "A3", "To RENAME an 4410/4420 APM you must first"}}) {
        boxes.boxes.clear();
        editThroughList(c.apm, [&](E &e) {
            setName(e, c.name);
            e.closeWindow(ui::IdOk);
            // A refused OK leaves the window running with the operator's text; the Cancel after it
            // ends the edit without a save.
            EXPECT_TRUE(e.isRunning()) << c.message;
            e.closeWindow(ui::IdCancel);
        });
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.message;
        EXPECT_EQ(boxes.boxes[0].caption, "APM") << c.message;
        EXPECT_EQ(boxes.boxes[0].text.rfind(c.message, 0), 0u) << boxes.boxes[0].text;
    }
    // The 4410 has no tamper alarm to offer.
    editThroughList("A1", [](E &e) {
        // isVisibleTo asks whether the control itself was hidden, leaving aside whether the
        // editor's window is on screen.
        EXPECT_FALSE(e.control(E::TamperId)->isVisibleTo(&e));
        EXPECT_FALSE(e.control(E::OccupancyId)->isVisibleTo(&e));
        e.closeWindow(ui::IdCancel);
    });
}

TEST_P(ApmEditTest, NoFreeReaderAddressRefusesTheSave) {
    openNorth();
    for (int a = 1; a <= 99; ++a)
        addModelApm("4420", "A" + std::to_string(a), "North", {{"Address", std::to_string(a)}});
    selectNetwork("North");
    ui::BoxRecorder boxes;
    nextType("4420");
    nextEditor([](E &e) {
        EXPECT_EQ(box(e, E::AddressId).GetCount(), 0);
        // A valid, unused name, so the lack of an address is the only ground left for refusing the
        // save.
        setName(e, "Extra");
        e.closeWindow(ui::IdOk);
        EXPECT_TRUE(e.isRunning());
        e.closeWindow(ui::IdCancel);
    });
    press(ExamDialog::NewId);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption + ": " + boxes.boxes[0].text, "APM: No reader address is free on this network.");
    EXPECT_FALSE(apm("Extra", "North").has_value());
}

TEST_P(ApmEditTest, ANew4420WithoutDefaultsTakesTheBuiltInValues) {
    openNorth();
    nextType("4420");
    nextEditor([](E &e) {
        // A cast to a reference throws if another editor class opened, so the checks below cannot
        // run on the wrong one.
        auto &editor = dynamic_cast<Edit4420APM &>(e);
        EXPECT_EQ(e.windowTitle(), " New 4420 Single Door");
        EXPECT_EQ(e.control<QLineEdit>(E::NameId)->text(), "Name");
        EXPECT_EQ(box(e, E::CapacityId).GetSelString(), "5500");
        EXPECT_EQ(box(e, E::BufferedId).GetSelString(), "100");
        EXPECT_EQ(box(e, E::TimeoutId).GetSelString(), "0");
        // The network has no APMs yet, so the lowest address is free and is the one selected.
        EXPECT_EQ(box(e, E::AddressId).GetSelString(), "1");
        EXPECT_EQ(editor.Occupancy().maximum, 0);
        EXPECT_EQ(editor.Occupancy().starting, 0);
        EXPECT_EQ(editor.Occupancy().outputRelay, 2);
        EXPECT_FALSE(editor.Occupancy().disableEntry);
        EXPECT_FALSE(checkBox(e, E::TamperId).isChecked());
        EXPECT_FALSE(checkBox(e, E::DisabledId).isChecked());
        EXPECT_FALSE(e.control(E::OccupancyId)->isEnabled()) << "anti-passback off";
        // Occupancy depends on anti-passback: its button is off until this box is ticked, and
        // follows at once without a save.
        click(e, E::AntiPassbackId);
        EXPECT_TRUE(e.control(E::OccupancyId)->isEnabled());
        e.closeWindow(ui::IdCancel);
    });
    press(ExamDialog::NewId);
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
}

TEST_P(ApmEditTest, NameEditTakesNameCharactersOnlyAndListsTakeNoTyping) {
    openNorth();
    nextType("4420");
    nextEditor([](E &e) {
        auto *name = e.control<QLineEdit>(E::NameId);
        name->clear();
        // Typed key by key, so that the field's own filter is tested. The text has 48 characters,
        // among them a quote, and at most 30 may remain.
        QTest::keyClicks(name, "Gate\"1*|" + QString(40, 'x'));
        EXPECT_LE(name->text().size(), 30);
        EXPECT_FALSE(name->text().contains('"'));
        EXPECT_TRUE(name->text().startsWith("Gate"));
        const QString before = box(e, E::CapacityId).GetSelString();
        QTest::keyClicks(&box(e, E::CapacityId), "777");
        EXPECT_FALSE(box(e, E::CapacityId).isEditable());
        // Keys on a closed list may still move the selection, so either of two real entries is
        // accepted; the typed "777" must not become a value.
        EXPECT_TRUE(box(e, E::CapacityId).GetSelString() == "5500" || box(e, E::CapacityId).GetSelString() == "12500");
        (void)before;
        e.closeWindow(ui::IdCancel);
    });
    press(ExamDialog::NewId);
}

// The model table refuses the write once the editor has read the APM's rows.
TEST_P(ApmEditTest, AFailedModelWriteLeavesNoHalfApm) {
    if (onSqlServer())
        GTEST_SKIP() << "a table file made read-only";
    openNorth();
    addModelApm("4420", "A1", "North", {{"Address", "5"}, {"Card Capacity", "5500"}});
    selectNetwork("North");
    ui::BoxRecorder boxes;
    const std::string modelTable = pxAPM4420().FullPath();
    bool refused = true;
    // Locks the model table only now that the editor is open, and tries to save. The lock lasts
    // until the lambda returns, so the tables can be checked normally afterwards. Where the lock
    // has no effect, the editor is cancelled and refused tells the case to skip.
    const auto saveRefused = [&](E &e) {
        ReadOnlyFile locked(modelTable);
        refused = locked.refusesWrites();
        if (!refused)
            return e.closeWindow(ui::IdCancel);
        e.closeWindow(ui::IdOk);
        EXPECT_TRUE(e.isRunning()) << "the editor stays open";
        e.closeWindow(ui::IdCancel);
    };
    nextType("4420");
    nextEditor([&](E &e) {
        setName(e, "A2");
        saveRefused(e);
    });
    press(ExamDialog::NewId);
    if (!refused)
        GTEST_SKIP() << "this file system cannot make a file refuse root's writes";
    // The apm row is written before the model row, so when the second write fails the first has to
    // be undone, or an APM without its model row would remain.
    EXPECT_FALSE(apm("A2", "North").has_value()) << "the new apm row taken back";
    editThroughList("A1", [&](E &e) {
        // Name and capacity both change, so the undo has to bring back the old key as well as the
        // old value. A1 must be found again with 5500, and nothing under "Renamed".
        setName(e, "Renamed");
        setBox(e, E::CapacityId, "12500");
        saveRefused(e);
    });
    ASSERT_TRUE(apm("A1", "North").has_value()) << "the old apm row put back";
    EXPECT_STREQ(apm("A1", "North")->Text("Card Capacity"), "5500");
    EXPECT_FALSE(apm("Renamed", "North").has_value());
    EXPECT_TRUE(sent().empty()) << "nothing queued";
    // One box for the failed add and one for the failed edit; only the start of the text is
    // compared, as the error number may differ.
    ASSERT_EQ(boxes.boxes.size(), 2u) << "each failure told";
    for (const auto &box : boxes.boxes)
        EXPECT_EQ(box.text.rfind("Database error #: ", 0), 0u) << box.text;
}

// The failed-write case skips itself for true, the SQL server, since it works by locking a table
// file.
INSTANTIATE_TEST_SUITE_P(Engines, ApmEditTest, ::testing::Values(false, true), engineName);
