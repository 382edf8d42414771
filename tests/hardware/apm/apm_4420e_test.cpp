// The 4420e editor: the card capacity and the event-buffer warning, the egress rule, its doors,
// inputs and outputs (counts, the save first of a new APM, deletion), the exchange blocks of
// the door and point editors, and the rename that carries the APM's rows.
#include "tests/hardware/apm/apm_fixture.h"
#include "tests/hardware/read_only_file.h"

#include "custlib/tab_sheet.h"
#include "dbshell/dialogs/dialog_work.h"
#include "hardware/apm/apm_edit_4420e.h"
#include "hardware/apm/apm_point_buffer.h"
#include "hardware/doors/door_edit.h"

#include <QTimer>

using namespace orvessa;
using namespace orvessa::test;

namespace {

using E = Edit4420eAPM;

// Runs each test on both database engines: the parameter is false for table files and true for the
// SQL server. The helpers queue drivers for modal dialogs before pressing the button that opens
// them, so a test's lambda runs inside the press and its results can be read on the next line.
class Apm4420eTest : public ApmTest {
protected:
    // The network is stored before the list opens. A test that adds an APM afterwards selects the
    // network again before it edits that APM. Tests that need other network fields or another
    // operator do these steps themselves.
    void openNorth() {
        openShell();
        addNetwork("North", {{"Protocol", "4420e"}});
        openList();
        selectNetwork("North");
    }
    // A 4420e as its editor stores it.
    static void add4420e(const std::string &name, const std::string &network, const Fields &apmFields = {},
                         const Fields &modelFields = {}) {
        Fields model = {{"Event Buffer Size", "100"}, {"Duplicate Timeout", "0"},    {"Egress", "N"},
                        {"Exit Keypad", "N"},         {"Max Occupancy", "0"},        {"Max Occupancy Output", "2"},
                        {"Current Occupancy", "0"},   {"Disable Entry Head", "N"},   {"Egress Message", "N"}};
        // Replaces a default or adds a field: {"Egress", "Y"} overrides the "N" above, while
        // {"Site Codes", "12"} joins the nine defaults.
        for (const auto &[k, v] : modelFields)
            model[k] = v;
        Fields apmRow = {{"Card Capacity", "8500"}};
        for (const auto &[k, v] : apmFields)
            apmRow[k] = v;
        addModelApm("4420e", name, network, apmRow, model);
    }
    // The next editor of the family, driven by act.
    static void nextFamily(std::function<void(E &)> act) {
        // act is copied into the driver, because the driver runs after this function has returned.
        // A dialog of another type ends the driver before act.
        ui::queueDialogDriver([act](ui::Dialog &d) {
            auto *editor = dynamic_cast<E *>(&d);
            ASSERT_NE(editor, nullptr) << "the 4420e editor opened";
            act(*editor);
        });
    }
    // Returns once the editor has closed, so act may capture the test's locals by reference.
    void edit4420e(const std::string &name, std::function<void(E &)> act) {
        selectApm(name);
        nextFamily(std::move(act));
        press(ExamDialog::EditId);
    }
    // The type choice is prepared ahead of the editor's driver, and both ahead of New, the order
    // in which the dialogs come up.
    void new4420e(int doorKind, std::function<void(E &)> act) {
        nextType("4420e", doorKind);
        nextFamily(std::move(act));
        press(ExamDialog::NewId);
    }

    static void name(E &e, const std::string &text) {
        e.control<QLineEdit>(E::NameId)->setText(QString::fromStdString(text));
    }
    static QStringList lines(E &e, int kind) {
        QStringList out;
        for (int i = 0; i < e.PointList(kind)->GetCount(); ++i)
            out << e.PointList(kind)->GetString(i);
        return out;
    }
    static void selectLine(E &e, int kind, const std::string &text) {
        e.PointList(kind)->SetSelIndex(e.PointList(kind)->FindExactString(QString::fromStdString(text)));
    }

    // The APM named in each of the tables a rename moves, as "table:name" for the row of that
    // point/zone/group.
    static std::string apmOf(const std::string &table, const std::string &network) {
        std::string out;
        // One walk serves the record types below: SelectWhere finds the first row of the network,
        // SelectNext the following ones under the same condition, and SelectEnd closes the
        // selection. The names are joined by blanks, so three matching rows of E1 read "E1 E1 E1"
        // and no row gives an empty string.
        const auto each = [&](pxClass &t, pxRecord &row, int nameField, int networkField) {
            for (bool f = t.SelectWhere(row, {{networkField, network}}); f; f = t.SelectNext(row, {{networkField, network}}))
                out += (out.empty() ? "" : " ") + std::string(pxText(row, nameField));
            t.SelectEnd();
        };
        if (table == "point") {
            pxPoint t;
            pxPointRecord r;
            each(t, r, pxPointRecord::Index("APM"), pxPointRecord::Index("Network"));
        } else if (table == "accesspt") {
            pxAccessPoint t;
            pxAccessPointRecord r;
            each(t, r, pxAccessPointRecord::Index("APM"), pxAccessPointRecord::Index("Network"));
        } else if (table == "inputpt") {
            pxInputPoint t;
            pxInputPointRecord r;
            each(t, r, pxInputPointRecord::Index("APM"), pxInputPointRecord::Index("Network"));
        } else if (table == "outputpt") {
            pxOutputPoint t;
            pxOutputPointRecord r;
            each(t, r, pxOutputPointRecord::Index("APM"), pxOutputPointRecord::Index("Network"));
        } else if (table == "ptgroup") {
            pxPointGroup t;
            pxPointGroupRecord r;
            each(t, r, pxPointGroupRecord::Index("APM"), pxPointGroupRecord::Index("Network"));
        } else if (table == "ptgptype") {
            pxPointGroupType t;
            pxPointGroupTypeRecord r;
            each(t, r, pxPointGroupTypeRecord::Index("APM"), pxPointGroupTypeRecord::Index("Network"));
        } else if (table == "apmzone") {
            // A zone row carries the APM's name in its Name field, not in one called APM.
            pxAPMZone t;
            pxAPMZoneRecord r;
            each(t, r, pxAPMZoneRecord::Index("Name"), pxAPMZoneRecord::Index("Network"));
        } else if (table == "interlck") {
            pxPointInterlock t;
            pxPointInterlockRecord r;
            each(t, r, pxPointInterlockRecord::Index("APM"), pxPointInterlockRecord::Index("Network"));
        } else if (table == "interlck input") {
            // The same table read through its other APM field: an interlock names the APM of the
            // output and the APM of the input.
            pxPointInterlock t;
            pxPointInterlockRecord r;
            each(t, r, pxPointInterlockRecord::Index("Input APM"), pxPointInterlockRecord::Index("Input Network"));
        }
        return out;
    }
    // The APM's rows in the eight tables a rename moves.
    static void addDependentRows(const std::string &network, const std::string &apmName) {
        // The door, the input and the output each bring a point row besides their own, so "point"
        // lists three names where the other tables list one. The two networks get different hash
        // numbers, 7 and 8, and their point names end in the network's name.
        addDoor("Door " + network, network, apmName, "20", network == "North" ? "7" : "8");
        addInput("In " + network, network, apmName, "101");
        addOutput("Out " + network, network, apmName, "302");
        addRow<pxPointGroup, pxPointGroupRecord>(
            {{"Name", "G"}, {"Point", "In " + network}, {"APM", apmName}, {"Network", network}, {"Type", "Input"}});
        addRow<pxPointGroupType, pxPointGroupTypeRecord>(
            {{"Name", "G " + network}, {"Type", "Input"}, {"APM", apmName}, {"Network", network}});
        addRow<pxAPMZone, pxAPMZoneRecord>({{"Name", apmName}, {"Network", network}, {"Door", "1"}, {"Zone", "A"}});
        addRow<pxPointInterlock, pxPointInterlockRecord>({{"Name", "Out " + network},
                                                          {"APM", apmName},
                                                          {"Network", network},
                                                          {"Input Name", "In " + network},
                                                          {"Input APM", apmName},
                                                          {"Input Network", network}});
    }
    static const std::vector<std::string> &renamedTables() {
        // Nine names for eight tables: "interlck input" is the second APM field of interlck. Each
        // is a key that apmOf knows; an unknown one would give an empty string.
        static const std::vector<std::string> tables = {"point",   "accesspt", "inputpt",  "outputpt", "ptgroup",
                                                        "ptgptype", "apmzone",  "interlck", "interlck input"};
        return tables;
    }
};

} // namespace

// 6-15 spans ten digits, five bytes instead of three, so the capacity drops from 11468 to 8192.
// With D5 in place of D16 the format does not parse and the capacity is that of the empty format,
// yet magStripe is set for both.
TEST_P(Apm4420eTest, TheCapacityFollowsDoorsFormatAndBufferedEvents) {
    openNorth();
    struct Case {
        int doorKind;
        const char *format;
        const char *capacity;
    };
    // Ten magnetic-stripe digits take five bytes; a format that does not parse counts three.
    for (const Case &c : {Case{APMType::SingleId, "", "11468"}, Case{APMType::DualId, "", "8192"},
                          Case{APMType::SingleId, "B,2-5,6-15,;,D16,F17", "8192"},
                          Case{APMType::SingleId, "B,2-5,6-15,;,D5,F17", "11468"}}) {
        // The defaults are read when a new editor opens, so the ini is written before each one.
        // Cancel leaves no APM behind for the next case.
        writeIni(std::string("[APM Defaults]\nCard Format=") + c.format + "\n");
        new4420e(c.doorKind, [&](E &e) {
            EXPECT_EQ(shownText(e, E::CapacityId), c.capacity) << c.format << " (refreshed after the defaults)";
            EXPECT_EQ(e.CardFormat().magStripe != 0, *c.format != '\0');
            e.closeWindow(ui::IdCancel);
        });
    }
}

// A stored APM asks first and then reports the new capacity; Cancel at the question skips the
// report. Going from 100 to 1700 buffered events lowers a dual door's 8192 cards to 7021.
TEST_P(Apm4420eTest, ABiggerEventBufferWarnsOfReinitialisingAndReportsTheCapacity) {
    openNorth();
    add4420e("E", "North", {{"Dual Door", "Y"}, {"Address", "3"}});
    selectNetwork("North");
    ui::BoxRecorder boxes;
    edit4420e("E", [&](E &e) {
        EXPECT_EQ(e.windowTitle(), "Edit 4420e Dual Door");
        EXPECT_EQ(shownText(e, E::CapacityId), "8192");
        // A dual door takes the address after its own as well: 3 gives 4.
        EXPECT_EQ(shownText(e, E::SecondAddressId), "4");
        // The box comes up inside chooseBox, so its answer is set first. One box after Cancel
        // shows that no capacity was reported.
        boxes.answers = {ui::AnswerCancel};
        chooseBox(e, E::BufferedId, "1700");
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption + ": " + boxes.boxes[0].text,
                  "APM: If you change the Event Buffer size you will have to REINITIALIZE the APM.");
        EXPECT_EQ(e.control<ui::ComboBox>(E::BufferedId)->GetSelString(), "100") << "Cancel puts it back";
        EXPECT_EQ(shownText(e, E::CapacityId), "8192");

        boxes.boxes.clear();
        boxes.answers = {ui::AnswerOk};
        chooseBox(e, E::BufferedId, "1700");
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(boxes.boxes[1].caption + ": " + boxes.boxes[1].text,
                  "Card Capacity: Your card capacity has gone from\r\n8192 to 7021.");
        e.closeWindow(ui::IdCancel);
    });
    // A new APM has no panel to reinitialise: the capacity alone.
    boxes.boxes.clear();
    new4420e(APMType::DualId, [&](E &e) {
        chooseBox(e, E::BufferedId, "1700");
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, "Card Capacity");
        e.closeWindow(ui::IdCancel);
    });
}

// The stored Egress is Y in all three cases, so a cleared and disabled box comes from the inputs
// found when the editor opens. Address 108 takes egress away on a single door; 107 does so only on
// a dual one.
TEST_P(Apm4420eTest, AnInputOnAnEgressAddressTakesEgressAway) {
    openNorth();
    struct Case {
        const char *apm, *dual, *address;
        bool egress;
    };
    const Case cases[] = {{"S108", "N", "108", false}, {"S107", "N", "107", true}, {"D107", "Y", "107", false}};
    int address = 1;
    for (const Case &c : cases) {
        // Addresses 4, 7 and 10: a dual door also uses the next address, so the steps of three
        // keep the APMs apart.
        add4420e(c.apm, "North", {{"Dual Door", c.dual}, {"Address", std::to_string(address += 3)}},
                 {{"Egress", "Y"}, {"Egress Message", "Y"}});
        addInput(std::string("In ") + c.apm, "North", c.apm, c.address);
    }
    selectNetwork("North");
    for (const Case &c : cases)
        edit4420e(c.apm, [&](E &e) {
            EXPECT_EQ(ticked(e, E::EgressId), c.egress) << c.apm;
            EXPECT_EQ(on(e, E::EgressId), c.egress) << c.apm;
            EXPECT_EQ(ticked(e, E::EgressMessageId), c.egress) << c.apm;
            EXPECT_EQ(on(e, E::EgressMessageId), c.egress) << c.apm;
            e.closeWindow(ui::IdCancel);
        });
}

// The limits come to eight inputs and four outputs in all. A door takes one of each, as the "1/1"
// at the end shows, and egress one more input per door: "One egress" is 1 + 1 + 6, "One" is 1 + 7,
// "Two egress" is 2 + 2 + 4. The outputs are 1 + 3 and 2 + 2.
TEST_P(Apm4420eTest, NewStaysEnabledWhileThePanelHasRoom) {
    openNorth();
    struct Case {
        const char *apm, *dual, *egress;
        std::vector<const char *> doors; // addresses
        int inputs, outputs;             // the most New still allows
    };
    const Case cases[] = {{"One egress", "N", "Y", {"20"}, 6, 3},
                          {"One", "N", "N", {"20"}, 7, 3},
                          {"Two egress", "Y", "Y", {"20", "21"}, 4, 2}};
    int address = 1;
    for (const Case &c : cases) {
        add4420e(c.apm, "North", {{"Dual Door", c.dual}, {"Address", std::to_string(address += 3)}},
                 {{"Egress", c.egress}});
        // The tamper input is there from the start and uses up none of the inputs counted above.
        addInput("<Tamper>", "North", c.apm, "9");
        int n = 0;
        for (const char *door : c.doors)
            addDoor(std::string("D") + std::to_string(++n), "North", c.apm, door);
    }
    selectNetwork("North");
    for (const Case &c : cases) {
        // Each round opens the editor with i - 1 inputs and expects New to be on, then adds input
        // i. Addresses from 111 on stay clear of 107 and 108, which would take egress away.
        for (int i = 1; i <= c.inputs; ++i) {
            edit4420e(c.apm, [&](E &e) {
                EXPECT_TRUE(on(e, E::NewInputId)) << c.apm << " with " << i - 1 << " inputs";
                e.closeWindow(ui::IdCancel);
            });
            addInput("I" + std::to_string(i), "North", c.apm, std::to_string(110 + i));
        }
        for (int i = 1; i <= c.outputs; ++i)
            addOutput("O" + std::to_string(i), "North", c.apm, std::to_string(301 + i));
        edit4420e(c.apm, [&](E &e) {
            EXPECT_FALSE(on(e, E::NewInputId)) << c.apm << " with " << c.inputs << " inputs";
            EXPECT_FALSE(on(e, E::NewOutputId)) << c.apm << " with " << c.outputs << " outputs";
            EXPECT_TRUE(on(e, E::EditInputId));
            EXPECT_FALSE(on(e, E::NewDoorId)) << c.apm << ": its door positions are taken";
            e.closeWindow(ui::IdCancel);
        });
    }
    // A dual door with one door can take the second.
    add4420e("Half", "North", {{"Dual Door", "Y"}, {"Address", "30"}});
    addDoor("Only", "North", "Half", "20");
    selectNetwork("North");
    edit4420e("Half", [&](E &e) {
        EXPECT_TRUE(on(e, E::NewDoorId));
        EXPECT_EQ(shownText(e, E::InputsDefinedId) + "/" + shownText(e, E::OutputsDefinedId), "1/1");
        e.closeWindow(ui::IdCancel);
    });
}

// The door's row names its APM, so an unsaved APM is stored before the door editor opens. The test
// looks from inside the nested editor, where the APM must exist and its createapm must have gone
// out, and then checks that the door's update follows.
TEST_P(Apm4420eTest, ANewDoorOnANewApmSavesItFirstAndTheServerHearsOfTheApmFirst) {
    openNorth();
    std::vector<std::string> duringDoorEditor;
    new4420e(APMType::SingleId, [&](E &e) {
        name(e, "E");
        // Queued inside the outer driver because NewDoorId opens the door editor within notify,
        // which returns only after that editor has closed. The cast to a reference throws when
        // another dialog comes up.
        ui::queueDialogDriver([&](ui::Dialog &d) {
            auto &door = dynamic_cast<AccessPointEdit &>(d);
            EXPECT_EQ(e.windowTitle(), "Edit 4420e Single Door") << "saved first";
            // Once the APM row is written, Cancel could no longer undo it, so the button is off.
            EXPECT_FALSE(on(e, ui::IdCancel));
            EXPECT_TRUE(apm("E", "North").has_value());
            // The queue's timer runs while the door editor is open.
            duringDoorEditor = sent();
            door.control<QLineEdit>(AccessPointEdit::NameId)->setText("Front");
            door.closeWindow(ui::IdOk);
            EXPECT_FALSE(door.isRunning()) << "the door saved";
        });
        e.notify(E::NewDoorId, ui::Notify::Clicked);
        EXPECT_EQ(lines(e, E::DoorKind), QStringList{"Front"});
        EXPECT_EQ(e.PointList(E::DoorKind)->GetSelString(), "Front");
        EXPECT_FALSE(on(e, E::NewDoorId)) << "a single door";
        e.closeWindow(ui::IdOk);
        EXPECT_FALSE(e.isRunning());
    });
    EXPECT_EQ(duringDoorEditor, std::vector<std::string>{"createapm North"});
    // sent() hands over the queue and empties it, so this call holds only what came after the one
    // in the door editor; a repeated createapm would show here.
    const std::vector<std::string> after = sent();
    EXPECT_NE(std::find(after.begin(), after.end(), "update North@E"), after.end()) << "the door saved there";
    EXPECT_EQ(std::find(after.begin(), after.end(), "createapm North"), after.end()) << "sent once";
}

// Two doors without a hash, one on this APM and one on another, share group G; a third, Back, has
// hash 12 and is named in an access group. Deleting must refuse Back and, for Front, take only
// Front's own rows.
TEST_P(Apm4420eTest, DeletingADoorTakesItsRowsButNotWhileAnAccessGroupNamesIt) {
    openNorth();
    add4420e("E", "North", {{"Dual Door", "Y"}});
    addDoor("Back", "North", "E", "21", "12");
    addDoor("Front", "North", "E", "20", "");
    addDoor("Other", "North", "X", "20", ""); // another APM's door without a hash
    addRow<pxAccessSchedule, pxAccessScheduleRecord>({{"Access Group", "Staff"}, {"Door", "Back"}, {"Hash Number", "12"}});
    for (const char *point : {"Front", "Other"})
        addRow<pxPointGroup, pxPointGroupRecord>({{"Name", "G"},
                                                  {"Point", point},
                                                  {"APM", std::string(point) == "Front" ? "E" : "X"},
                                                  {"Network", "North"},
                                                  {"Type", "Access"}});
    selectNetwork("North");
    // Drops whatever is queued so far, so that the check at the end sees this editor's messages
    // alone.
    sent();
    ui::BoxRecorder boxes;
    edit4420e("E", [&](E &e) {
        boxes.answers = {ui::AnswerYes};
        selectLine(e, E::DoorKind, "Back");
        e.notify(E::DeleteDoorId, ui::Notify::Clicked);
        // The first box asks and gets Yes; the second is the refusal, so the access groups are
        // looked at after the question.
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(boxes.boxes[1].caption + ": " + boxes.boxes[1].text,
                  "Door: To DELETE this Door you must first \n    a) Remove it from all Access Groups.");
        EXPECT_EQ(lines(e, E::DoorKind), (QStringList{"Back", "Front"}));
        EXPECT_TRUE(on(e, ui::IdCancel)) << "nothing changed";

        boxes.answers = {ui::AnswerYes};
        selectLine(e, E::DoorKind, "Front");
        e.notify(E::DeleteDoorId, ui::Notify::Clicked);
        EXPECT_EQ(lines(e, E::DoorKind), QStringList{"Back"});
        EXPECT_EQ(e.PointList(E::DoorKind)->GetSelString(), "Back") << "the previous entry";
        EXPECT_FALSE(on(e, ui::IdCancel));
        e.closeWindow(ui::IdOk);
    });
    EXPECT_FALSE(apmOf("point", "North").find("E") == std::string::npos);
    pxPointRecord front;
    EXPECT_FALSE(pxPoint().FindWhere(front, {{pxPointRecord::Index("Name"), "Front"}}));
    pxAccessPointRecord door;
    EXPECT_FALSE(pxAccessPoint().FindWhere(door, {{pxAccessPointRecord::Index("Name"), "Front"}}));
    // An empty hash takes the door's own memberships only.
    EXPECT_EQ(apmOf("ptgroup", "North"), "X");
    const std::vector<std::string> queued = sent();
    EXPECT_NE(std::find(queued.begin(), queued.end(), "destroypoint North@E"), queued.end());
    EXPECT_NE(std::find(queued.begin(), queued.end(), "update North@E"), queued.end()) << "points changed";
}

// Both networks have an APM called E1 with the same kinds of rows, so a rename that matched by
// name alone would show up in South.
TEST_P(Apm4420eTest, ARenameCarriesTheRowsOfItsNetworkOnly) {
    openNorth();
    addNetwork("South", {{"Protocol", "4420e"}});
    add4420e("E1", "North");
    add4420e("E1", "South");
    addDependentRows("North", "E1");
    addDependentRows("South", "E1");
    selectNetwork("North");
    ui::BoxRecorder boxes;

    // No to the first question: the old name is back and nothing is written.
    boxes.answers = {ui::AnswerNo};
    edit4420e("E1", [&](E &e) {
        name(e, "E2");
        e.closeWindow(ui::IdOk);
        // Refusing keeps the editor open with the stored name, so it has to be closed by Cancel.
        EXPECT_TRUE(e.isRunning());
        EXPECT_EQ(e.control<QLineEdit>(E::NameId)->text(), "E1");
        e.closeWindow(ui::IdCancel);
    });
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption + ": " + boxes.boxes[0].text, "Rename: Do you wish to rename this Item?");
    EXPECT_TRUE(apm("E1", "North").has_value());
    EXPECT_EQ(apmOf("ptgptype", "North"), "E1");

    boxes.boxes.clear();
    boxes.answers = {ui::AnswerYes, ui::AnswerYes};
    bool workingWhenClosed = false;
    edit4420e("E1", [&](E &e) {
        name(e, "E2");
        // A close asked meanwhile (an operator logged off) waits for the rename.
        QTimer::singleShot(0, &e, [&] {
            workingWhenClosed = IsDialogWorking(&e);
            CloseDialogWhenIdle(&e);
        });
        e.closeWindow(ui::IdOk);
        EXPECT_FALSE(e.isRunning());
    });
    EXPECT_TRUE(workingWhenClosed);
    ASSERT_GE(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].caption + ": " + boxes.boxes[1].text,
              "Caution - Be Carefull: Are You Sure?\n\nThis could take a while!");
    for (const std::string &table : renamedTables()) {
        EXPECT_EQ(apmOf(table, "North"), table == "point" ? "E2 E2 E2" : "E2") << table;
        EXPECT_EQ(apmOf(table, "South"), table == "point" ? "E1 E1 E1" : "E1") << table;
    }
    EXPECT_TRUE(apm("E2", "North").has_value());
    EXPECT_FALSE(apm("E1", "North").has_value());

    // Another letter case is a rename too.
    boxes.answers = {ui::AnswerYes, ui::AnswerYes};
    edit4420e("E2", [&](E &e) {
        name(e, "e2");
        e.closeWindow(ui::IdOk);
        EXPECT_FALSE(e.isRunning());
    });
    // These two tables keep the name in a field other than APM, so they are the ones looked at
    // after the change of case.
    EXPECT_EQ(apmOf("interlck input", "North"), "e2");
    EXPECT_EQ(apmOf("apmzone", "North"), "e2");
}

// On table files the interlock file is read-only; on the SQL server a stale row of the new name
// makes the interlocks' change collide with its key. The tables renamed before it are taken
// back: the rename is whole or not at all.
TEST_P(Apm4420eTest, ATableThatRefusesTheRenameKeepsTheOldNameEverywhereAndIsNamed) {
    openNorth();
    add4420e("E1", "North");
    addDependentRows("North", "E1");
    selectNetwork("North");
    // Held to the end of the test, so the file stays read-only while the rename runs.
    std::unique_ptr<ReadOnlyFile> locked;
    if (GetParam()) {
        // The rename first turns the interlock's APM from E1 to E2. That gives Out North, E2,
        // North, In North, E1, North, which is exactly this row, so the key is taken.
        addRow<pxPointInterlock, pxPointInterlockRecord>({{"Name", "Out North"},
                                                          {"APM", "E2"},
                                                          {"Network", "North"},
                                                          {"Input Name", "In North"},
                                                          {"Input APM", "E1"},
                                                          {"Input Network", "North"}});
    } else {
        locked = std::make_unique<ReadOnlyFile>(pxPointInterlock().FullPath());
        // Read-only rights do not stop a privileged user, and without a refusal there is nothing
        // to test.
        if (!locked->refusesWrites())
            GTEST_SKIP() << "the file cannot be made read-only here";
    }
    ui::BoxRecorder boxes;
    boxes.answers = {ui::AnswerYes, ui::AnswerYes};
    edit4420e("E1", [&](E &e) {
        name(e, "E2");
        e.closeWindow(ui::IdOk);
        // A failed rename still closes the editor; the third box is how the operator learns of it.
        EXPECT_FALSE(e.isRunning());
    });
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(boxes.boxes[2].caption + ": " + boxes.boxes[2].text,
              "APM: The APM could not be renamed in table \"interlck\": the rows of every table still name \"E1\".");
    for (const std::string &table : renamedTables()) {
        // Both interlck entries are left out: on the SQL server the stale row adds names of its
        // own there. The exact row is looked up below instead.
        if (table.rfind("interlck", 0) != 0) {
            EXPECT_EQ(apmOf(table, "North"), table == "point" ? "E1 E1 E1" : "E1") << table;
        }
    }
    // The interlock keeps both of its sides' old name.
    pxPointInterlockRecord interlock;
    // The stale row has APM E2, so only the original row, unchanged on both sides, can match.
    EXPECT_TRUE(pxPointInterlock().FindWhere(interlock, {{pxPointInterlockRecord::Index("APM"), "E1"},
                                                         {pxPointInterlockRecord::Index("Input APM"), "E1"}}));
}

// The interlocks' second field collides: its first is taken back with it, and the tables before.
TEST_P(Apm4420eTest, ATableThatFailsHalfWayIsTakenBackWhole) {
    openNorth();
    add4420e("E1", "North");
    addDependentRows("North", "E1");
    // This row has E2 on both sides. Changing APM first gives E2 with input E1, which is still
    // free; changing Input APM next gives E2 with E2, which is this row, so the failure comes
    // after one field is already written.
    addRow<pxPointInterlock, pxPointInterlockRecord>({{"Name", "Out North"},
                                                      {"APM", "E2"},
                                                      {"Network", "North"},
                                                      {"Input Name", "In North"},
                                                      {"Input APM", "E2"},
                                                      {"Input Network", "North"}});
    selectNetwork("North");
    ui::BoxRecorder boxes;
    boxes.answers = {ui::AnswerYes, ui::AnswerYes};
    edit4420e("E1", [&](E &e) {
        name(e, "E2");
        e.closeWindow(ui::IdOk);
    });
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_NE(boxes.boxes[2].text.find("\"interlck\""), std::string::npos) << boxes.boxes[2].text;
    pxPointInterlockRecord interlock;
    EXPECT_TRUE(pxPointInterlock().FindWhere(interlock, {{pxPointInterlockRecord::Index("APM"), "E1"},
                                                         {pxPointInterlockRecord::Index("Input APM"), "E1"}}));
    EXPECT_EQ(apmOf("apmzone", "North"), "E1") << "the other tables are taken back too";
}

TEST_P(Apm4420eTest, OnANetworkInUseNameAndAddressStay) {
    openShell();
    // In Use is set before the list opens, which is why openNorth is not used here.
    addNetwork("North", {{"Protocol", "4420e"}, {"In Use", "Y"}});
    add4420e("E", "North");
    openList();
    selectNetwork("North");
    edit4420e("E", [&](E &e) {
        EXPECT_FALSE(on(e, E::NameId));
        EXPECT_FALSE(on(e, E::AddressId));
        EXPECT_TRUE(on(e, E::SiteCodesId));
        // What the 4420e lacks stays off; the tab pages show one page at a time.
        EXPECT_FALSE(on(e, 243));
        EXPECT_FALSE(on(e, 214));
        EXPECT_EQ(e.Tabs()->count(), 5);
        // isVisibleTo asks whether the control would show with the editor, so the answer depends
        // on the tab page and not on the window being on screen.
        EXPECT_TRUE(e.control(E::BufferedId)->isVisibleTo(&e));
        EXPECT_FALSE(e.control(E::DoorListId)->isVisibleTo(&e));
        e.Tabs()->setCurrentIndex(2);
        EXPECT_TRUE(e.control(E::DoorListId)->isVisibleTo(&e));
        EXPECT_FALSE(e.control(E::BufferedId)->isVisibleTo(&e));
        EXPECT_FALSE(e.control(293)->isVisibleTo(&e)) << "no elevator page";
        e.closeWindow(ui::IdCancel);
    });
}

TEST_P(Apm4420eTest, SiteCodesSavedMarkTheApmModified) {
    openNorth();
    add4420e("E", "North", {{"Address", "7"}}, {{"Site Codes", "12"}});
    selectNetwork("North");
    sent();
    edit4420e("E", [&](E &e) {
        EXPECT_EQ(e.control<QLineEdit>(E::SiteCodesId)->text(), "12");
        // Eight codes make 23 characters. The first seven with their six commas make 14 + 6 = 20,
        // so the cut falls just before the comma of 84.
        e.control<QLineEdit>(E::SiteCodesId)->setText("77,78,79,80,81,82,83,84");
        e.closeWindow(ui::IdOk);
        EXPECT_FALSE(e.isRunning());
    });
    pxAPM4420eRecord model;
    model.SetText("Name", "E");
    model.SetText("Network", "North");
    ASSERT_TRUE(pxAPM4420e().Find(model));
    EXPECT_STREQ(model.Text("Site Codes"), "77,78,79,80,81,82,83") << "twenty characters at most";
    EXPECT_STREQ(apm("E", "North")->Text("Modified"), "Y");
    // A change of the APM's own data queues one modified message; the update seen in other tests
    // goes with changes to its points.
    EXPECT_EQ(sent(), std::vector<std::string>{"modified North@E"});
}

// A slot holds its text and a closing zero, so n bytes carry n - 1 characters. The row holds
// values that are too long: switch input 50 becomes "5" in two bytes and strike time 123 becomes
// "12" in three.
TEST_P(Apm4420eTest, TheExchangeBlocksCutWhatDoesNotFitTheirSlots) {
    openNorth();
    add4420e("E", "North", {{"Dual Door", "Y"}});
    addRow<pxPoint, pxPointRecord>({{"Name", "Wide"}, {"Network", "North"}, {"APM", "E"}, {"Address", "21"},
                                    {"Type", "Access"}, {"Shunted", "Y"}, {"Enabled", "N"}});
    addRow<pxAccessPoint, pxAccessPointRecord>({{"Name", "Wide"},
                                                {"Network", "North"},
                                                {"APM", "E"},
                                                {"Strike Point", "12"},
                                                {"Switch Point", "150"},
                                                {"Egress Point", "108"},
                                                {"Strike Time", "123"},
                                                {"Ajar Time", "45"},
                                                {"Denied Access", "Y"},
                                                {"Locked", "Y"}});
    addOutput("Relay", "North", "E", "304");
    selectNetwork("North");
    edit4420e("E", [&](E &e) {
        e.PreparePointBuffer("Wide", E::DoorKind);
        const std::vector<char> &door = e.PointBuffer();
        ASSERT_EQ(door.size(), 113u);
        namespace pb = pointbuffer;
        EXPECT_EQ(pb::Text(door, pb::DoorName, 31) + "|" + pb::Text(door, pb::DoorNetwork, 31) + "|" +
                      pb::Text(door, pb::DoorApm, 31),
                  "Wide|North|E");
        EXPECT_EQ(pb::Text(door, pb::Strike, 2), "3") << "stored 12: output 3";
        EXPECT_EQ(pb::Text(door, pb::Switch, 2), "5") << "input 50 cut at its slot";
        // Egress 108 is input 8, as switch 150 is input 50: a hundred is taken off.
        EXPECT_EQ(pb::Text(door, pb::Egress, 2), "8");
        EXPECT_EQ(pb::Text(door, pb::StrikeTime, 3), "12") << "cut at its slot";
        EXPECT_EQ(door[pb::StrikeTime + 2], 0) << "the terminator keeps its byte";
        EXPECT_EQ(pb::Text(door, pb::AjarTime, 3), "45");
        // DoorDisabled is the reverse of the stored field: Enabled N sets the flag.
        EXPECT_TRUE(pb::Flag(door, pb::DeniedAccess) && pb::Flag(door, pb::Locked) && pb::Flag(door, pb::DoorShunted) &&
                    pb::Flag(door, pb::DoorDisabled));

        // An empty name prepares a new output: the name stays empty, the APM and network come from
        // the editor and the labels get their defaults, though the APM already has an output
        // called Relay.
        e.PreparePointBuffer("", E::OutputKind);
        const std::vector<char> &output = e.PointBuffer();
        ASSERT_EQ(output.size(), 161u);
        EXPECT_EQ(pb::Text(output, pb::PointName, 31) + "|" + pb::Text(output, pb::PointApm, 31) + "|" +
                      pb::Text(output, pb::PointNetwork, 31) + "|" + pb::Text(output, pb::OpenLabel, 31) + "|" +
                      pb::Text(output, pb::ClosedLabel, 31),
                  "|E|North|Open|Closed");
        e.closeWindow(ui::IdCancel);
    });
    std::vector<char> block(20, 'x');
    // A slot of three bytes at offset 4 takes "ab" and the zero at offset 6; offsets 0 to 3 and 7
    // to 19 keep their x. The expected string needs its length of 20, or it would end at that
    // zero.
    pointbuffer::PutText(block, 4, 3, "abcdef");
    EXPECT_EQ(std::string(block.begin(), block.end()), std::string("xxxxab\0xxxxxxxxxxxxx", 20));
}

TEST_P(Apm4420eTest, TheTamperBoxSavesFirstAndListsTheTamperInput) {
    openNorth();
    add4420e("E", "North");
    selectNetwork("North");
    edit4420e("E", [&](E &e) {
        EXPECT_TRUE(lines(e, E::InputKind).isEmpty());
        // Ticking writes the tamper input at once, without waiting for OK, which is why Cancel
        // goes off and a single update is queued.
        tick(e, E::TamperId);
        EXPECT_EQ(lines(e, E::InputKind), QStringList{"<Tamper>"});
        EXPECT_FALSE(on(e, ui::IdCancel)) << "the tables have changed";
        EXPECT_FALSE(on(e, E::EditInputId)) << "the tamper input alone";
        e.closeWindow(ui::IdOk);
    });
    pxPointRecord tamper;
    EXPECT_TRUE(pxPoint().FindWhere(tamper, {{pxPointRecord::Index("APM"), "E"}, {pxPointRecord::Index("Address"), "9"}}));
    EXPECT_EQ(sent(), std::vector<std::string>{"update North@E"});
}

TEST_P(Apm4420eTest, DeletingAnInputGivesEgressBackAndTakesItsGroupRows) {
    openNorth();
    add4420e("E", "North", {}, {{"Egress", "N"}});
    addInput("Exit Button", "North", "E", "108");
    addInput("Fence", "North", "E", "103");
    addRow<pxPointGroup, pxPointGroupRecord>(
        {{"Name", "G"}, {"Point", "Exit Button"}, {"APM", "E"}, {"Network", "North"}, {"Type", "Input"}});
    selectNetwork("North");
    sent();
    ui::BoxRecorder boxes;
    edit4420e("E", [&](E &e) {
        // The box is disabled by the input on 108, not by the stored N: it comes on again below
        // once that input is gone.
        EXPECT_FALSE(on(e, E::EgressId));
        boxes.answers = {ui::AnswerYes};
        selectLine(e, E::InputKind, "Fence");
        e.notify(E::DeleteInputId, ui::Notify::Clicked);
        EXPECT_EQ(lines(e, E::InputKind), QStringList{"Exit Button"});
        EXPECT_FALSE(on(e, E::EgressId)) << "108 still taken";
        boxes.answers = {ui::AnswerNo};
        // No line is chosen again: after Fence has gone, the selection is on Exit Button, so this
        // click and the next one act on it.
        e.notify(E::DeleteInputId, ui::Notify::Clicked);
        EXPECT_EQ(lines(e, E::InputKind), QStringList{"Exit Button"}) << "No keeps it";
        boxes.answers = {ui::AnswerYes};
        e.notify(E::DeleteInputId, ui::Notify::Clicked);
        EXPECT_TRUE(lines(e, E::InputKind).isEmpty());
        EXPECT_TRUE(on(e, E::EgressId)) << "108 free again";
        EXPECT_FALSE(on(e, E::EditInputId));
        EXPECT_FALSE(on(e, E::DeleteInputId));
        e.closeWindow(ui::IdOk);
    });
    EXPECT_EQ(apmOf("ptgroup", "North"), "");
    EXPECT_EQ(apmOf("inputpt", "North"), "");
    const std::vector<std::string> queued = sent();
    EXPECT_NE(std::find(queued.begin(), queued.end(), "destroypoint North@E"), queued.end());
}

TEST_P(Apm4420eTest, InViewModeTheEditButtonsOpenTheEditorsForViewing) {
    // "VIEWER" has to reach both the shell and the list, so the steps of openNorth are done here
    // one by one.
    openShell("VIEWER");
    addNetwork("North", {{"Protocol", "4420e"}});
    add4420e("E", "North");
    addOutput("Siren", "North", "E", "302");
    openList("VIEWER");
    selectNetwork("North");
    int editorMode = 0;
    edit4420e("E", [&](E &e) {
        EXPECT_EQ(e.Mode(), EditDialog::ModeView);
        EXPECT_EQ(e.control<QAbstractButton>(E::EditOutputId)->text(), "&View...");
        EXPECT_TRUE(on(e, E::EditOutputId));
        EXPECT_FALSE(on(e, E::NewOutputId));
        EXPECT_FALSE(on(e, E::DeleteOutputId));
        EXPECT_FALSE(on(e, E::CardFormatId));
        ui::queueDialogDriver([&](ui::Dialog &d) {
            editorMode = dynamic_cast<EditDialog &>(d).Mode();
            d.closeWindow(ui::IdCancel);
        });
        e.notify(E::EditOutputId, ui::Notify::Clicked);
        e.closeWindow(ui::IdCancel);
    });
    EXPECT_EQ(editorMode, EditDialog::ModeView);
}

// engineName makes the suffix of each test's name from the engine value, which a test can read
// with GetParam.
INSTANTIATE_TEST_SUITE_P(Engines, Apm4420eTest, ::testing::Values(false, true), engineName);
