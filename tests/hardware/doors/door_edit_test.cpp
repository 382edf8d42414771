// The door editor as an operator meets it: a new door's start values and its points by number,
// what a save writes and queues, the checks that refuse a save, what each APM model hides, and
// the name edit's characters.
#include "tests/hardware/doors/door_fixture.h"

#include "custlib/filtered_edits.h"
#include "custlib/tab_sheet.h"
#include "hardware/networks/network_edit.h"
#include "platform/ini/ini.h"
#include "platform/ui/test_hooks.h"
#include "tables/door_cards.h"
#include "tests/support/refused_table.h"
#include "tests/hardware/zone_rows.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

using D = AccessPointEdit;

// Shared by the plain door tests and, through DoorZoneTest below, by those that run on both
// engines. The fixture's sent() hands over the queued commands and empties the queue, so a test
// calls it once just to discard what earlier steps queued.
class DoorEditTest : public DoorTest {
protected:
    // A door saved through the editor, as an operator would save it.
    void saveNewDoor(const std::string &name, const std::string &number = "1") {
        // Fills in only name and number and leaves the rest at the start values. Number 2 can be
        // picked only on an APM with two doors.
        openEditor(EditDialog::ModeNew);
        type(D::NameId, name);
        pick(D::NumberId, QString::fromStdString(number));
        ASSERT_TRUE(pressDoorOk()) << name;
        // The test reports the finished edit to the list itself, and only after OK was accepted: a
        // failed ASSERT above leaves this helper before it gets here.
        list_->AfterEdit(EditDialog::ModeNew, true);
    }
    // Gives caption and text as one string, or an empty one when no box came up, so a missing box
    // fails the comparison instead of reading the end of an empty list.
    std::string lastBox(const ui::BoxRecorder &boxes) const {
        return boxes.boxes.empty() ? std::string() : boxes.boxes.back().caption + ": " + boxes.boxes.back().text;
    }
};

} // namespace

TEST_F(DoorEditTest, ANewDoorStartsOnTheFirstFreeNumberWithTheDefaults) {
    AccessPointEdit &e = openEditor(EditDialog::ModeNew);
    EXPECT_EQ(e.windowTitle(), " New Door");
    // The list runs from 2 down to 1, yet 1 is selected: the start number is found by value, not
    // by its place in the list.
    EXPECT_EQ(lines(D::NumberId), (QStringList{"2", "1"}));
    EXPECT_EQ(chosen(D::NumberId), "1");
    // Three one-digit fields read as one string: strike 1, contact 1, exit 7. Door 2 below gives
    // 3, 2 and 8 in the same way.
    EXPECT_EQ(shown(D::StrikeId) + shown(D::ContactId) + shown(D::ExitId), "117") << "strike, contact, exit";
    EXPECT_EQ(shown(D::ReaderId), "5");
    EXPECT_EQ(shown(D::NameId), "Name");
    EXPECT_EQ(shown(D::StrikeTimeId), "10");
    EXPECT_EQ(shown(D::AjarTimeId), "10");
    EXPECT_TRUE(ticked(D::DisabledId));
    EXPECT_TRUE(ticked(D::RedGreenId));
    for (int id : D::CardBoxIds)
        EXPECT_FALSE(ticked(id)) << id;
    for (int id : D::ScriptIds)
        EXPECT_EQ(chosen(id), "<none>") << id;
    // Picking another number must refill the point and reader fields at once, before any save.
    pick(D::NumberId, "2");
    EXPECT_EQ(shown(D::StrikeId) + shown(D::ContactId) + shown(D::ExitId), "328");
    EXPECT_EQ(shown(D::ReaderId), "6");
}

TEST_F(DoorEditTest, DoorOneOfAOneDoorApmExitsOnInputEight) {
    // The single door comes from "Dual Door" N. Its reader number is expected to be 9, the address
    // given to this APM.
    addApm("A2", "Net1", {{"Address", "9"}, {"Type", "4420p"}, {"Dual Door", "N"}});
    openList();
    // The list's APM: A2.
    list_->control<ui::ComboBox>(AccessPointDialog::ApmListId)->SetSelIndex(1);
    // Called directly after the selection so that the list works with A2 before the editor opens
    // for a new door.
    list_->ApmChanged();
    openEditor(EditDialog::ModeNew);
    EXPECT_EQ(lines(D::NumberId), (QStringList{"1"}));
    // Strike and contact are those of door 1 on a two-door APM; only the exit moves, from input 7
    // to input 8.
    EXPECT_EQ(shown(D::StrikeId) + shown(D::ContactId) + shown(D::ExitId), "118");
    EXPECT_EQ(shown(D::ReaderId), "9");
}

TEST_F(DoorEditTest, ANewDoorIsWrittenWithItsHashNumberAndQueuesCreatepoint) {
    // The door defaults have to be in the settings file before the editor opens, since a new door
    // takes its times from there.
    ini::writeProfileString("Door", "Strike Time", "150");
    ini::writeProfileString("Door", "Ajar Time", "");
    openList();
    // Discards what opening the list may have queued, so the exact comparison further down holds
    // only the commands of this save.
    sent();
    openEditor(EditDialog::ModeNew);
    EXPECT_EQ(shown(D::StrikeTimeId), "150") << "shown as read";
    type(D::NameId, "Front");
    ASSERT_TRUE(pressDoorOk());
    const auto point = pointRow("Front");
    ASSERT_TRUE(point);
    EXPECT_STREQ(point->Text("Type"), "Access");
    EXPECT_STREQ(point->Text("Address"), "20");
    // The Disabled box is ticked on a new door, and "Enabled" stores the reverse.
    EXPECT_STREQ(point->Text("Enabled"), "N");
    EXPECT_STREQ(point->Text("Modified"), "N");
    EXPECT_STREQ(point->Text("Hash Number"), "5") << "the reader address shown is the seed";
    const auto door = doorRow("Front");
    ASSERT_TRUE(door);
    // The fields show bare numbers and the table stores point addresses: outputs count from 300
    // and inputs from 100, so strike 1 becomes 301, contact 1 becomes 101 and exit 7 becomes 107.
    EXPECT_STREQ(door->Text("Strike Point"), "301");
    EXPECT_STREQ(door->Text("Switch Point"), "101");
    EXPECT_STREQ(door->Text("Egress Point"), "107");
    EXPECT_STREQ(door->Text("Memory Strike"), "F");
    EXPECT_STREQ(door->Text("Show Badge"), "0");
    // The editor shows the 150 it read, but the save limits it to 99, the largest value of two
    // digits.
    EXPECT_STREQ(door->Text("Strike Time"), "99");
    EXPECT_STREQ(door->Text("Ajar Time"), "") << "an empty time stays empty";
    for (int field : D::ScriptFieldIndexes)
        EXPECT_STREQ(pxText(*door, field), "") << field;
    // The schedule bookkeeping marks the APM first; the door itself is new, not modified.
    EXPECT_EQ(sent(), (std::vector<std::string>{"modified Net1@A1", "createpoint Net1@A1"}));
    EXPECT_TRUE(reloads.empty()) << "a new door never asks";

    // The second door takes the next reader address as its seed.
    saveNewDoor("Back", "2");
    EXPECT_STREQ(pointRow("Back")->Text("Hash Number"), "6");
}

TEST_F(DoorEditTest, AnExistingDoorAsksToReloadItsCardsAndQueuesModified) {
    openList();
    // The door must exist before it can be edited; the commands of its creation are then thrown
    // away.
    saveNewDoor("Front");
    sent();
    ui::BoxRecorder boxes;
    // The recorder answers the boxes in this order, so the reload question gets its Yes without
    // anyone pressing a button.
    boxes.answers = {ui::AnswerYes};
    openEditor(EditDialog::ModeEdit, "Front");
    ASSERT_TRUE(pressDoorOk());
    EXPECT_EQ(lastBox(boxes), "Door: Reload Cards to this Door?");
    // The fixture notes each reload asked for, with door name and number, so this shows that one
    // reload was started and for which door.
    EXPECT_EQ(reloads, (std::vector<std::string>{"Front 1"}));
    EXPECT_STREQ(pointRow("Front")->Text("Modified"), "Y");
    EXPECT_EQ(sent(), (std::vector<std::string>{"modified Net1@A1", "modified Net1@A1@Front"}));

    // "When" "Next" with no network in use: nothing goes to the queue.
    writeIni("[Database Prefs]\nWhen=Next\n");
    openEditor(EditDialog::ModeEdit, "Front");
    ASSERT_TRUE(pressDoorOk());
    EXPECT_TRUE(sent().empty());
}

TEST_F(DoorEditTest, TheChecksRefuseASaveAndKeepTheForm) {
    // A second APM on the same network holds the door "Elsewhere", which shows that the name check
    // reaches beyond the APM being edited.
    addApm("A2", "Net1", {{"Address", "7"}, {"Type", "4420p"}, {"Dual Door", "Y"}});
    addPointRow("Elsewhere", "Access", 20, "A2", "7");
    // Address 105 is input 5, which neither door uses (door 1 takes 1 and 7, door 2 takes 2 and
    // 8). The row therefore takes up the name and nothing else.
    addPointRow("Front", "Input", 105);
    ui::BoxRecorder boxes;
    openEditor(EditDialog::ModeNew);
    struct Case {
        const char *name, *number, *box;
    } cases[] = {
        {"", "1", "Door: A door must have a name."},
        {"Elsewhere", "1", "Door: This door name is already being used"},
        {"Front", "1", "Door: This door name is already being used"}, // an input of this APM
    };
    for (const Case &c : cases) {
        type(D::NameId, c.name);
        pick(D::NumberId, c.number);
        EXPECT_FALSE(pressDoorOk()) << c.name;
        EXPECT_EQ(lastBox(boxes), c.box) << c.name;
    }
    // A free name gets past the name checks, so the refusals that follow can only come from the
    // points.
    type(D::NameId, "Main");
    addPointRow("Contact", "Input", 101);
    EXPECT_FALSE(pressDoorOk());
    EXPECT_EQ(lastBox(boxes), "Door: Input and/or Output Points are currently defined for this door.") << "input 1";
    // Output 3 is the strike of door 2, whose inputs 2 and 8 are still free, so this refusal comes
    // from the output alone. The input row added for door 1 has no part in it.
    addPointRow("Strike 2", "Output", 303);
    pick(D::NumberId, "2");
    EXPECT_FALSE(pressDoorOk());
    EXPECT_EQ(lastBox(boxes), "Door: Input and/or Output Points are currently defined for this door.") << "output 3";
    EXPECT_FALSE(pointRow("Main").has_value());
}

TEST_F(DoorEditTest, ATakenNumberAndARenameAnsweredNoKeepTheOldState) {
    openList();
    saveNewDoor("Front");
    saveNewDoor("Back", "2");
    ui::BoxRecorder boxes;
    openEditor(EditDialog::ModeEdit, "Front");
    EXPECT_EQ(lines(D::NumberId), (QStringList{"1"})) << "its own number only";
    // The editor offers an existing door only its own number, so 2 is put into the list by hand to
    // reach the check made on saving.
    list(D::NumberId).AddString("2");
    pick(D::NumberId, "2");
    boxes.answers = {ui::AnswerNo}; // the reload question
    EXPECT_FALSE(pressDoorOk());
    EXPECT_EQ(lastBox(boxes), "Door: This door number is currently defined.");
    pick(D::NumberId, "1");
    // The first pass says No at once, the second says Yes and then No. Each pass types the new
    // name again because the refusal before it restored "Front".
    for (ui::BoxAnswer first : {ui::AnswerNo, ui::AnswerYes}) {
        boxes.answers = {first, ui::AnswerNo};
        type(D::NameId, "Main");
        EXPECT_FALSE(pressDoorOk());
        EXPECT_EQ(shown(D::NameId), "Front") << "No to either question puts the old name back";
    }
    // Two Yes answers get past both rename questions; the No that follows does not stop the save.
    boxes.answers = {ui::AnswerYes, ui::AnswerYes, ui::AnswerNo};
    type(D::NameId, "Main");
    ASSERT_TRUE(pressDoorOk());
    // The row was renamed, not copied: the new name is found and the old one is gone.
    EXPECT_TRUE(pointRow("Main").has_value());
    EXPECT_FALSE(pointRow("Front").has_value());
    EXPECT_EQ(editor().windowTitle(), "Edit Door");
}

TEST_F(DoorEditTest, EachModelHidesWhatItLacksOnEveryPage) {
    // openSchedule and strikeType state what a model has: 4410 neither, 4420e the open schedule
    // only, 4420p and 4420k both. The red/green box follows the strikeType column.
    struct Case {
        const char *type;
        bool openSchedule, strikeType;
    } cases[] = {{"4410", false, false}, {"4420e", true, false}, {"4420p", true, true}, {"4420k", true, true}};
    openList();
    for (const Case &c : cases) {
        pxAPMRecord apm;
        apm.SetText("Name", "A1");
        apm.SetText("Network", "Net1");
        // Name and network pick the row of A1, and the callback changes its type in place;
        // returning true lets the change be written. The editor opens afterwards, so it meets the
        // new model.
        ASSERT_TRUE(pxAPM().Modify(apm, [&](pxRecord &r) {
            static_cast<pxAPMRecord &>(r).SetText("Type", c.type);
            return true;
        }));
        AccessPointEdit &e = openEditor(EditDialog::ModeNew);
        // isVisible() is true only for a control really on screen, so a field must belong to the
        // current page and to the model. On 4420e the open schedule shows on tab 0 and on no other
        // tab, the strike type on none.
        for (int tab = 0; tab < 3; ++tab) {
            e.Tabs()->setCurrentIndex(tab);
            const bool doorPage = tab == 0;
            EXPECT_EQ(e.control(D::OpenScheduleId)->isVisible(), doorPage && c.openSchedule) << c.type << " tab " << tab;
            EXPECT_EQ(e.control(D::StrikeTypeId)->isVisible(), doorPage && c.strikeType) << c.type << " tab " << tab;
            EXPECT_EQ(e.control(D::RedGreenId)->isVisible(), doorPage && c.strikeType) << c.type << " tab " << tab;
            EXPECT_EQ(e.control(D::ScriptIds[0])->isVisible(), tab == 2) << c.type << " tab " << tab;
            EXPECT_TRUE(e.control(D::NameId)->isVisible()) << "the header stays";
        }
    }
}

// The name edit drops the characters names cannot hold, as typed only.
TEST_F(DoorEditTest, TheNameEditDropsEightCharactersAsTyped) {
    openEditor(EditDialog::ModeNew);
    auto *name = editor().control<QLineEdit>(D::NameId);
    name->clear();
    name->setFocus();
    QTest::keyClicks(name, "A@(B)\"[C]\\`D 1");
    EXPECT_EQ(name->text(), "ABCD 1");
    name->setText("x@(y)");
    EXPECT_EQ(name->text(), "x@(y)") << "text the program puts in keeps every character";
    name->clear();
    QTest::keyClicks(name, QString(31, 'n'));
    EXPECT_EQ(name->text().size(), 30) << "the 31st character is refused";

    auto *strike = editor().control<QLineEdit>(D::StrikeTimeId);
    strike->clear();
    strike->setFocus();
    // The letter and the dash are dropped, then the 3 is refused because 12 already fills both
    // places. The limit holds for typing, which is why a 150 from the settings file can still be
    // shown.
    QTest::keyClicks(strike, "1a-23");
    EXPECT_EQ(strike->text(), "12") << "digits only, two of them";
}

// The door editor's card reload and the APM editor's card rebuild as the program runs them: a
// door table that refuses keeps its loaded rows, and the operator is told, as the card editor
// tells a refused door-card write (the panel goes on holding those cards). The site of these
// tests is table files; the run's refusal on the SQL server is the door-card work's test.
TEST_F(DoorEditTest, ADoorTableThatRefusesTheCardReloadIsTold) {
    openShell("DOORS");
    // The 101 given here must equal the number of the door-card table created next, since the
    // reload finds a door's cards through it.
    addPointRow("Front", "Access", 20, "A1", "101");
    pxDoorCard doorCards(101);
    ASSERT_TRUE(doorCards.Create());
    pxDoorCardRecord loaded;
    // This row stands for a card already loaded; it has to be there unchanged after each refused
    // run.
    loaded.SetText("Flags", "I");
    loaded.SetText("Card", "7");
    ASSERT_TRUE(doorCards.Insert(loaded));
    pxAPMRecord apm;
    apm.SetText("Name", "A1");
    apm.SetText("Network", "Net1");
    ASSERT_TRUE(pxAPM().Find(apm));
    struct Case {
        const char *what;
        std::function<void()> run;
    } cases[] = {
        {"the door editor's reload", [&] { programReload()(*pointRow("Front"), &window(), 1); }},
        {"the APM editor's rebuild", [&] { RebuildApmCards(apm, &window()); }},
    };
    for (const Case &c : cases) {
        // A new recorder for each case, so a box from the first cannot satisfy the checks of the
        // second.
        ui::BoxRecorder boxes;
        {
            // The refusal lasts only for the inner block. The table has to answer again before its
            // rows are read below.
            RefusedTable refused{pxDoorCard(101)};
            // Makes sure the table does refuse; otherwise the run would succeed and the missing
            // box would be blamed on the wrong thing.
            ASSERT_TRUE(refused.refuses()) << c.what;
            c.run();
        }
        ASSERT_FALSE(boxes.boxes.empty()) << c.what;
        EXPECT_EQ(boxes.boxes.back().caption, "apcard") << c.what;
        // rfind with position 0 asks whether the text starts with these words, so the error
        // number, which may differ, is left open.
        EXPECT_EQ(boxes.boxes.back().text.rfind("Database error #: ", 0), 0u) << boxes.boxes.back().text;
        pxDoorCardRecord row;
        ASSERT_TRUE(doorCards.SelectWhere(row)) << c.what;
        EXPECT_STREQ(row.Text("Flags"), "I") << c.what;
        // Ends the open selection before the next case works on the same table.
        doorCards.SelectEnd();
    }
}

namespace {

// The door's schedules as the editor saves them, on table files and on the SQL server.
class DoorZoneTest : public DoorEditTest, public ::testing::WithParamInterface<bool> {
protected:
    // The fixture asks this to choose its engine. Only the tests written for this class run twice;
    // those of DoorEditTest itself keep the single run.
    bool onSqlServer() const override { return GetParam(); }
};

// Turns the parameter into the ending of the test name: false gives "tables", true gives "sql".
std::string zoneEngineName(const ::testing::TestParamInfo<bool> &info) { return info.param ? "sql" : "tables"; }

} // namespace

// Every general zone of the APM in use: the door is saved with its shunt schedule, and the
// operator is told it has no zone. A zone write the table refuses saves nothing: the operator
// is told and the editor stays open.
TEST_P(DoorZoneTest, AShuntScheduleWithoutAZoneAndARefusedZoneAreTold) {
    openShell("DOORS");
    // The interval refers to the schedule by name, so both must say "Night".
    pxTimeScheduleRecord schedule;
    schedule.SetText("Name", "Night");
    schedule.SetText("Number", "0");
    ASSERT_TRUE(pxTimeSchedule().Insert(schedule));
    pxTimeIntervalRecord interval;
    interval.SetText("Name", "Night 1");
    interval.SetText("Time Schedule Name", "Night");
    ASSERT_TRUE(pxTimeInterval().Insert(interval));
    // A failed ASSERT inside the helper would leave only the helper. The wrapper ends the test
    // here, before it goes on with zones still free.
    ASSERT_NO_FATAL_FAILURE(test::takeGeneralZones("A1", "Net1"));
    openList();
    {
        ui::BoxRecorder boxes;
        openEditor(EditDialog::ModeNew);
        type(D::NameId, "Front");
        pick(D::ShuntScheduleId, "Night");
        ASSERT_TRUE(pressDoorOk());
        ASSERT_TRUE(doorRow("Front"));
        EXPECT_STREQ(doorRow("Front")->Text("Contact Schedule"), "Night");
        // Exactly one box: the save goes through with a notice about the zone and nothing else is
        // asked or reported.
        ASSERT_EQ(boxes.boxes.size(), 1u) << "the missing zone is told";
        EXPECT_EQ(lastBox(boxes), "Door: The door position shunt schedule \"Night\" of the door \"Front\" is saved "
                                  "without a zone: no zone is free on this APM. The panel does not keep it until "
                                  "the door is saved with a zone for it.");
        list_->AfterEdit(EditDialog::ModeNew, true);
    }
    ui::BoxRecorder boxes;
    openEditor(EditDialog::ModeNew);
    type(D::NameId, "Back");
    {
        // Only the press of OK meets the refusal. It ends with the block, so the checks below read
        // the tables normally.
        RefusedTable refused{pxAPMZone()};
        ASSERT_TRUE(refused.refuses());
        EXPECT_FALSE(pressDoorOk()) << "the editor stays open";
    }
    ASSERT_FALSE(boxes.boxes.empty()) << "the refused zone is told";
    EXPECT_EQ(boxes.boxes.back().text.rfind("Database error #: ", 0), 0u) << boxes.boxes.back().text;
    // The point row and the door row must both be absent, so a refused zone leaves no half of a
    // door behind.
    EXPECT_FALSE(pointRow("Back")) << "nothing of the door is left written";
    EXPECT_FALSE(doorRow("Back"));
    // The refused save kept the editor open, so the test closes it itself.
    editor().closeWindow(ui::IdCancel);
}

// The two values are the answers of onSqlServer(): false runs on table files, true on the SQL
// server.
INSTANTIATE_TEST_SUITE_P(Engines, DoorZoneTest, ::testing::Values(false, true), zoneEngineName);
