// The access-group list and editor as the operator meets them: the name rules, a new group
// saved through the list, the delete refusal, the name held while a network is in use, and
// the editor's Cancel.
#include "card/access/access_group_dialogs.h"
#include "card/cards/add_dialogs.h"
#include "dbshell/cards/card_number.h"
#include "dbshell/dialogs/msg_dialog.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"
#include "tables/door_cards.h"
#include "tests/card/shell/card_window_fixture.h"
#include "tests/support/refused_table.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <sqlite3.h>

using namespace orvessa;
using namespace orvessa::test;

namespace {

// Fixture for driving the real dialogs. A test inserts its rows, calls openList(), queues with
// nextEditor() what to do in the editor, and then presses a button. The driver has to be queued
// before the press, because the editor is opened, worked and closed within that press. What was
// written is then read back from the tables, not from the screen.
class AccessGroupDialogsTest : public CardWindowTest {
protected:
    static constexpr std::uint32_t kChanger = 0x03;

    void SetUp() override {
        CardWindowTest::SetUp();
        addOperators({{"CHANGER", kChanger}});
        // Each lambda has a type of its own. The unary plus turns them into plain function
        // pointers, so the braced list has one element type and can be looped over. A table added
        // to the dialogs' needs belongs in this list.
        for (auto create :
             {+[] { return pxAccessGroup().Create(); }, +[] { return pxAGCG().Create(); },
              +[] { return pxCardAG().Create(); }, +[] { return pxCardGroupName().Create(); },
              +[] { return pxCardGroups().Create(); }, +[] { return pxCard().Create(); },
              +[] { return pxAccessSchedule().Create(); }, +[] { return pxTimeSchedule().Create(); },
              +[] { return pxTimeInterval().Create(); }, +[] { return pxPoint().Create(); },
              +[] { return pxPointGroupType().Create(); }, +[] { return pxAccessInterval().Create(); },
              +[] { return pxFloorSchedule().Create(); }, +[] { return pxNetwork().Create(); }})
            create();
        // The one card group that the tests put into access groups, so pickers and link rows refer
        // to it by this name.
        pxCardGroupNameRecord cg;
        cg.SetText("Name", "CG1");
        cg.SetText("CGHash", "1");
        pxCardGroupName().Insert(cg);
    }
    void TearDown() override {
        // The pickers are installed through a free function and not held by the fixture, so
        // without this reset a test's picker would still answer in the next test.
        SetAccessGroupPickers({});
        // The list was given a reference to the tables and the main window as its parent, so it
        // goes first, then the tables, and the window last in the base class.
        list_.reset();
        tables_.reset();
        CardWindowTest::TearDown();
    }

    // Creates the list without running it, so the test keeps control and can select and press.
    // Rows a test wants to see are inserted before this call. The short wait lets Qt handle
    // pending events first.
    AccessGroupDialog &openList() {
        startLoggedOn("CHANGER");
        tables_ = std::make_unique<AccessGroupTables>();
        list_ = std::make_unique<AccessGroupDialog>(&window(), *tables_);
        list_->create();
        QTest::qWait(10);
        return *list_;
    }
    // A failed ASSERT leaves this helper but not the test that called it, so the test would go on
    // without the row. The same holds for select() below.
    static void addGroup(const std::string &name, const std::string &hash) {
        pxAccessGroupRecord row;
        row.SetText("Name", name);
        row.SetText("AGHash", hash);
        ASSERT_TRUE(pxAccessGroup().Insert(row));
    }
    // Find() looks the row up by name and fills in the rest. The text "(no row)" lets one
    // comparison tell a missing group from a wrong hash.
    static std::string agHash(const std::string &name) {
        pxAccessGroupRecord row;
        row.SetText("Name", name);
        return pxAccessGroup().Find(row) ? row.Text("AGHash") : "(no row)";
    }
    QStringList rows() const {
        QStringList out;
        for (int i = 0; i < list_->List()->GetCount(); ++i)
            out << list_->List()->GetString(i);
        return out;
    }
    void select(const std::string &name) const {
        // The row is looked up anew each time, because the list's order and contents change as
        // groups are added and deleted.
        const int row = list_->List()->FindString(QString::fromStdString(name), -1);
        ASSERT_GE(row, 0) << name;
        list_->List()->SetSelIndex(row);
    }
    void press(int id) const { QTest::mouseClick(list_->control<QAbstractButton>(id), Qt::LeftButton); }
    // The driver runs after this function has returned, so the mode and the action are captured by
    // value. If the dialog that opens is not the editor, the ASSERT ends the driver before the
    // action runs.
    static void nextEditor(int mode, std::function<void(AccessGroupEdit &)> act) {
        ui::queueDialogDriver([mode, act](ui::Dialog &d) {
            auto *editor = dynamic_cast<AccessGroupEdit *>(&d);
            ASSERT_NE(editor, nullptr) << "the access-group editor opened";
            EXPECT_EQ(editor->Mode(), mode);
            act(*editor);
        });
    }
    static void typeName(AccessGroupEdit &e, const std::string &name) {
        e.control<QLineEdit>(AccessGroupEdit::NameId)->setText(QString::fromStdString(name));
    }
    static std::string nameOf(AccessGroupEdit &e) {
        return e.control<QLineEdit>(AccessGroupEdit::NameId)->text().toStdString();
    }

    // Declared before the list so that it is destroyed after it, should TearDown() not have reset
    // them: members go in reverse order.
    std::unique_ptr<AccessGroupTables> tables_;
    std::unique_ptr<AccessGroupDialog> list_;
};

TEST_F(AccessGroupDialogsTest, ANewGroupIsSavedWithItsCardGroup) {
    openList();
    // Takes the place of the card-group dialog and changes the sets as choosing CG1 would: it
    // becomes a member, is noted as added, and leaves the available ones. Returning true counts as
    // OK, so the editor refills its list. The second picker, for cards, is left unset.
    SetAccessGroupPickers({[](QWidget *, AccessGroupMembers &m) {
                               m.memberCardGroups.Add(nstring("CG1"));
                               m.addedCardGroups.Add(nstring("CG1"));
                               m.availableCardGroups.Detach(nstring("CG1"));
                               return true;
                           },
                           {}});
    nextEditor(EditDialog::ModeNew, [](AccessGroupEdit &e) {
        EXPECT_EQ(e.windowTitle(), " New Access Group");
        EXPECT_TRUE(e.Members().availableCardGroups.HasMember(nstring("CG1")));
        // Runs the picker installed above. The new member shows in the editor's list at once, but
        // the link row is written by the OK below.
        e.CmChangeCardGroups();
        EXPECT_EQ(e.CardGroupList()->GetCount(), 1);
        typeName(e, "G1");
        e.closeWindow(ui::IdOk);
        EXPECT_FALSE(e.isVisible()) << "saved and closed";
    });
    press(ExamDialog::NewId);
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    // The group has a card group and no single cards, and its hash is negative. Groups with cards
    // of their own have positive hashes in these tests.
    EXPECT_EQ(agHash("G1"), "-1");
    // The link between the two groups is a row of its own, found by both names together.
    pxAGCGRecord link;
    link.SetText("AGName", "G1");
    link.SetText("CGName", "CG1");
    EXPECT_TRUE(pxAGCG().Find(link));
    EXPECT_EQ(rows(), QStringList({"G1"}));
}

TEST_F(AccessGroupDialogsTest, NamesAreCheckedBeforeAnythingIsWritten) {
    addGroup("G1", "-1");
    addGroup("G2", "-2");
    openList();
    // The answers are given to the message boxes in turn, and boxes lists the expected ones as
    // "caption: text". For "G7" with Yes and then No, both questions are asked and the name goes
    // back to "G1". A name already taken is refused before the rename question and stays in the
    // field.
    struct Case {
        const char *name;
        const char *typed;
        std::vector<ui::BoxAnswer> answers;
        std::vector<std::string> boxes;
        const char *nameAfter;
    } cases[] = {
        {"empty name", "", {}, {"Access Group: An Access Group Must Have a Name."}, ""},
        {"a used name", "G2", {}, {"Access Group: This Access Group name is already being used."}, "G2"},
        {"No to the rename", "G7", {ui::AnswerNo}, {"Rename: Do you wish to rename this Item?"}, "G1"},
        {"No to the caution", "G7", {ui::AnswerYes, ui::AnswerNo},
         {"Rename: Do you wish to rename this Item?", "Caution - Be Carefull: Are You Sure?\n\nThis could take a while!"},
         "G1"},
    };
    for (const Case &c : cases) {
        // No case saves anything, so G1 is still there to be selected for the next one.
        select("G1");
        nextEditor(EditDialog::ModeEdit, [&c](AccessGroupEdit &e) {
            typeName(e, c.typed);
            // Has to exist before the OK, since it both records the boxes and answers them while
            // the editor is closing.
            ui::BoxRecorder boxes;
            boxes.answers.assign(c.answers.begin(), c.answers.end());
            e.closeWindow(ui::IdOk);
            std::vector<std::string> told;
            for (const ui::BoxRequest &box : boxes.boxes)
                told.push_back(box.caption + ": " + box.text);
            EXPECT_EQ(told, c.boxes) << c.name;
            EXPECT_EQ(nameOf(e), c.nameAfter) << c.name;
            EXPECT_TRUE(e.isVisible()) << c.name << ": the editor stays";
            // The refused OK left the editor open, so it has to be closed here for the press that
            // opened it to return.
            e.closeWindow(ui::IdCancel);
        });
        press(ExamDialog::EditId);
    }
    // Read from the table after the four cases: G1 kept its hash and no row was written under the
    // new name.
    EXPECT_EQ(agHash("G1"), "-1");
    EXPECT_EQ(agHash("G7"), "(no row)");
}

TEST_F(AccessGroupDialogsTest, AGroupStillInUseIsNotDeleted) {
    addGroup("Scheduled", "-1");
    addGroup("Grouped", "-2");
    // This group gets no schedule or card-group link. Its positive hash alone is enough for the
    // delete to be refused.
    addGroup("Carded", "3");
    addGroup("Bare", "-4");
    pxAccessScheduleRecord schedule;
    schedule.SetText("Access Group", "Scheduled");
    schedule.SetText("Door", "D1");
    schedule.SetText("Hash Number", "1");
    schedule.SetText("Time Schedule", "<Always>");
    ASSERT_TRUE(pxAccessSchedule().Insert(schedule));
    pxAGCGRecord link;
    link.SetText("AGName", "Grouped");
    link.SetText("CGName", "CG1");
    ASSERT_TRUE(pxAGCG().Insert(link));
    openList();
    for (const char *name : {"Scheduled", "Grouped", "Carded"}) {
        select(name);
        ui::BoxRecorder boxes;
        // Yes answers the question whether to delete, and OK closes the refusal that follows,
        // which makes the two boxes counted below.
        boxes.answers = {ui::AnswerYes, ui::AnswerOk};
        press(ExamDialog::DeleteId);
        ASSERT_EQ(boxes.boxes.size(), 2u) << name;
        EXPECT_EQ(boxes.boxes[1].caption, "Access Group") << name;
        // Searching backwards from position 0 can match only at the start, so this compares the
        // beginning of the text and leaves the rest of it free.
        EXPECT_EQ(boxes.boxes[1].text.rfind("To DELETE this Access Group you must first", 0), 0u) << name;
        EXPECT_NE(agHash(name), "(no row)") << name;
    }
    select("Bare");
    ui::BoxRecorder boxes;
    // A group with nothing attached needs the one confirmation, and no refusal follows.
    boxes.answers = {ui::AnswerYes};
    press(ExamDialog::DeleteId);
    EXPECT_EQ(agHash("Bare"), "(no row)");
    // The list is refilled after the delete and is in name order, whereas the groups were inserted
    // as Scheduled, Grouped, Carded, Bare.
    EXPECT_EQ(rows(), QStringList({"Carded", "Grouped", "Scheduled"}));
}

TEST_F(AccessGroupDialogsTest, TheNameIsHeldWhileANetworkIsInUseAndCancelWritesNothing) {
    addGroup("G1", "-1");
    pxNetworkRecord network;
    network.SetText("Name", "N");
    // A single network row marked in use is enough to disable the name field. Card groups can
    // still be changed, as the driver does below.
    network.SetText("In Use", "Y");
    ASSERT_TRUE(pxNetwork().Insert(network));
    openList();
    SetAccessGroupPickers({[](QWidget *, AccessGroupMembers &m) {
                               m.memberCardGroups.Add(nstring("CG1"));
                               m.addedCardGroups.Add(nstring("CG1"));
                               return true;
                           },
                           {}});
    select("G1");
    nextEditor(EditDialog::ModeEdit, [](AccessGroupEdit &e) {
        EXPECT_FALSE(e.control(AccessGroupEdit::NameId)->isEnabled());
        e.CmChangeCardGroups();
        // The picker has already changed the editor's sets by now. Cancel drops them, so the link
        // looked for afterwards was never written.
        e.closeWindow(ui::IdCancel);
    });
    press(ExamDialog::EditId);
    pxAGCGRecord link;
    link.SetText("AGName", "G1");
    link.SetText("CGName", "CG1");
    EXPECT_FALSE(pxAGCG().Find(link));
}

// Mend: a write the table refuses ends the save with the engine's error under the editor's
// caption, and the editor stays open with nothing lost.
TEST_F(AccessGroupDialogsTest, ARefusedWriteIsToldAndTheEditorStaysOpen) {
    addGroup("G1", "1");
    // Card 3 is a single card of G1 in two places: a row in the group's own table, chosen by its
    // hash 1, and a link row in pxCardAG. Removing the card has to take away both or neither.
    pxAGCardRecord single;
    single.SetText("Card", "3");
    ASSERT_TRUE(pxAGCard(1).Insert(single));
    pxCardAGRecord link;
    link.SetText("Card", "3");
    link.SetText("Access Group", "G1");
    ASSERT_TRUE(pxCardAG().Insert(link));
    openList();
    // The first picker is left unset, and the second takes the card out of the members and notes
    // it as removed, which gives the save something to delete.
    SetAccessGroupPickers({{}, [](QWidget *, AccessGroupMembers &m) {
                               m.memberCards.Detach(nstring("3"));
                               m.removedCards.Add(nstring("3"));
                               return true;
                           }});
    select("G1");
    nextEditor(EditDialog::ModeEdit, [](AccessGroupEdit &e) {
        e.CmChangeCards();
        // The save below has to meet the lock and give up soon. With the ten seconds put back
        // further down, the test would stand still for that long.
        dbengine::setBusyTimeout(std::chrono::milliseconds(100));
        sqlite3 *writer = nullptr;
        ASSERT_EQ(sqlite3_open(pxCardAG().FullPath().c_str(), &writer), SQLITE_OK);
        // BEGIN IMMEDIATE takes SQLite's write lock at once from a second connection. The editor's
        // write to the same file is then refused, though nothing is changed here.
        ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        ui::BoxRecorder boxes;
        e.closeWindow(ui::IdOk);
        // The lock is let go before the checks, so that a failing one does not leave the table
        // locked for what follows.
        sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
        dbengine::setBusyTimeout(std::chrono::seconds(10));
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, "Edit Access Group");
        EXPECT_EQ(boxes.boxes[0].text.rfind("Database error #: ", 0), 0u) << boxes.boxes[0].text;
        EXPECT_TRUE(e.isVisible());
        e.closeWindow(ui::IdCancel);
    });
    press(ExamDialog::EditId);
    EXPECT_EQ(agHash("G1"), "1");
    EXPECT_TRUE(pxCardAG().Find(link)) << "the single card's link is still there";
    EXPECT_TRUE(pxAGCard(1).Find(single)) << "and so is its row in the group's table";
}

// The same editor on table files and on the SQL server.
class AccessGroupEnginesTest : public AccessGroupDialogsTest, public ::testing::WithParamInterface<bool> {
protected:
    // The suite's parameter chooses the engine for the whole fixture: false runs on table files
    // and true on the SQL server.
    bool onSqlServer() const override { return GetParam(); }

    // Both doors get the same network, APM and address, so the name and the hash number are what
    // tell them apart here.
    static void addDoor(const std::string &name, const std::string &hash) {
        pxPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", "N");
        row.SetText("APM", "A");
        row.SetText("Address", "20");
        row.SetText("Type", "Access");
        row.SetText("Hash Number", hash);
        ASSERT_TRUE(pxPoint().Insert(row)) << name;
    }
};

// Mend: a door-card row or an interval count that its table refuses is told as the save's other
// refused writes are, with the engine's error under the editor's caption, and the editor stays
// open. The save is one unit: refused counts undo the rows written before them; refused door
// cards undo the whole save on the SQL server, and on table files leave the group's rows with
// the doors to be finished when the tables are next opened.
TEST_P(AccessGroupEnginesTest, RefusedDoorCardsAndCountsAreToldAndTheEditorStaysOpen) {
    addGroup("G1", "-1");
    addDoor("D1", "1");
    addDoor("D2", "2");
    pxAccessScheduleRecord atD1;
    atD1.SetText("Access Group", "G1");
    atD1.SetText("Door", "D1");
    atD1.SetText("Hash Number", "1");
    atD1.SetText("Time Schedule", "<Always>");
    atD1.SetText("Type", "Access");
    ASSERT_TRUE(pxAccessSchedule().Insert(atD1));
    pxCardRecord card;
    // G1 already has D1, so adding card 3 to the group means writing a card row at that door. That
    // is the write the first case has refused.
    card.SetText("Number", "3");
    card.SetText("Name", "Holder 3");
    card.SetText("Status", "A");
    ASSERT_TRUE(pxCard().Insert(card));
    // The door's card table has to exist before the first case can make it refuse writes.
    ASSERT_TRUE(pxDoorCard(1).Create());

    // Each case pairs a change made in the editor with the table that is to refuse the save. The
    // refusal is returned as an object, made after the change and lasting as long as it is held.
    struct Case {
        const char *name;
        std::function<void(AccessGroupEdit &)> change;
        std::function<std::unique_ptr<RefusedTable>()> refuse;
    } cases[] = {
        {"card 3 added at D1, the door's cards refused", [](AccessGroupEdit &e) { e.CmChangeCards(); },
         [] { return std::make_unique<RefusedTable>(pxDoorCard(1)); }},
        {"D2 added, its interval counts refused",
         [](AccessGroupEdit &e) {
             // Adds the door straight to the editor's data in place of a dialog. The entry's texts
             // are name, hash and type, and the schedule is validated before it is added.
             AccessData door;
             door.SetFirstText("D2");
             door.SetSecondText("2");
             door.SetThirdText("Access");
             const AccessScheduleData schedule(door, "<Always>");
             std::string error;
             ASSERT_TRUE(e.Data().ValidateSchedule(schedule, error)) << error;
             ASSERT_TRUE(e.Data().AddSchedule(schedule));
         },
         [] { return std::make_unique<RefusedTable>(pxAccessInterval()); }},
    };
    openList();
    // Used by the first case alone, as the second does not open the card picker.
    SetAccessGroupPickers({{}, [](QWidget *, AccessGroupMembers &m) {
                               m.memberCards.Add(nstring("3"));
                               m.addedCards.Add(nstring("3"));
                               m.availableCards.Detach(nstring("3"));
                               return true;
                           }});
    for (const Case &c : cases) {
        select("G1");
        nextEditor(EditDialog::ModeEdit, [&](AccessGroupEdit &e) {
            c.change(e);
            // Held in a local until the driver ends, so the table refuses throughout the save and
            // is usable again before the next case.
            const auto refused = c.refuse();
            // If the table took writes after all, the save would succeed and the checks below
            // would be testing nothing.
            ASSERT_TRUE(refused->refuses()) << c.name;
            ui::BoxRecorder boxes;
            e.closeWindow(ui::IdOk);
            ASSERT_FALSE(boxes.boxes.empty()) << c.name;
            // Looks at the last box, because others may come before the error in the same save.
            EXPECT_EQ(boxes.boxes.back().caption, "Edit Access Group") << c.name;
            EXPECT_EQ(boxes.boxes.back().text.rfind("Database error #: ", 0), 0u) << boxes.boxes.back().text;
            EXPECT_TRUE(e.isVisible()) << c.name;
            e.closeWindow(ui::IdCancel);
        });
        press(ExamDialog::EditId);
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << c.name;
    }
    pxCardAGRecord single;
    single.SetText("Card", "3");
    single.SetText("Access Group", "G1");
    // The first case decides this: on table files the link stays (true), on the server it is
    // undone (false). The second case's undo covers its own rows and does not take the earlier
    // link away.
    EXPECT_EQ(pxCardAG().Find(single), !GetParam()) << "the single card's link, written before the door's cards";
    // A copy of the D1 row with the door and hash changed is the row the second case tried to
    // write, with the same group and schedule.
    pxAccessScheduleRecord atD2 = atD1;
    atD2.SetText("Door", "D2");
    atD2.SetText("Hash Number", "2");
    EXPECT_FALSE(pxAccessSchedule().Find(atD2)) << "the schedule is undone with its counts";
    EXPECT_EQ(pxAccessInterval().RecordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, AccessGroupEnginesTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "SqlServer" : "TableFiles"; });

TEST_F(AccessGroupDialogsTest, Command108OpensTheListOverTheMainWindow) {
    addGroup("G1", "-1");
    CardDataWindow &w = startLoggedOn("CHANGER");
    std::string caption;
    QStringList shown;
    // The command makes its own list, so list_ is not set here and rows() cannot be used. The
    // driver reads the caption and lines while the dialog is open, and they are compared once the
    // command has returned.
    ui::queueDialogDriver([&](ui::Dialog &d) {
        auto *list = dynamic_cast<AccessGroupDialog *>(&d);
        ASSERT_NE(list, nullptr) << "the access-group list opened";
        caption = list->windowTitle().toStdString();
        for (int i = 0; i < list->List()->GetCount(); ++i)
            shown << list->List()->GetString(i);
        d.closeWindow(ui::IdOk);
    });
    EXPECT_TRUE(w.command(card::CmAccessGroups));
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    EXPECT_EQ(caption, "Access Groups");
    EXPECT_EQ(shown, QStringList({"G1"}));
}

} // namespace

// With no picker installed, "Change Card Groups" runs the real Edit Card Groups dialog (625)
// over the editor's sets, and OK refills the editor's list from them.
TEST_F(AccessGroupDialogsTest, ChangeCardGroupsRunsTheCardGroupPicker) {
    openList();
    nextEditor(EditDialog::ModeNew, [](AccessGroupEdit &e) {
        // Queued from inside the editor's driver, because the picker opens within
        // CmChangeCardGroups() below and must find its own driver waiting.
        ui::queueDialogDriver([](ui::Dialog &picker) {
            ASSERT_NE(dynamic_cast<AddDialog *>(&picker), nullptr) << "the card-group picker opened";
            EXPECT_EQ(picker.windowTitle(), "Card Groups");
            auto *available = picker.control<ui::ListBox>(AddDialog::AvailableId);
            const int row = available->FindExactString("CG1");
            ASSERT_GE(row, 0);
            available->SetSelIndex(row);
            // Sends the button's click to the dialog: Add moves the selected card group into the
            // members, and OK then ends the picker and hands the change to the editor.
            picker.notify(AddDialog::AddId, ui::Notify::Clicked);
            picker.notify(ui::IdOk, ui::Notify::Clicked);
        });
        e.CmChangeCardGroups();
        EXPECT_EQ(e.CardGroupList()->GetCount(), 1);
        // The picker has to note CG1 as added as well as list it, since the added set tells the
        // save what is new.
        EXPECT_TRUE(e.Members().addedCardGroups.HasMember(nstring("CG1")));
        e.closeWindow(ui::IdCancel);
    });
    press(ExamDialog::NewId);
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
}

// The single-card lines follow the card picker's line format (list key 709), both when the
// editor opens and after the real picker adds a card.
TEST_F(AccessGroupDialogsTest, SingleCardLinesFollowThePickersLineFormat) {
    // Written before the list and editor are opened, so that the lines they load are already built
    // in this format.
    ASSERT_TRUE(ini::writeProfileString(CardSearchSettings::SectionName(CardSearchSettings::AddCards),
                                        "List Format", "4")); // number, then name
    // Deducing std::pair from string literals gives two const char pointers, so both pairs have
    // one type although the literals differ in length.
    for (const auto &[number, name] : {std::pair{"3", "Carol"}, std::pair{"12", "Ben"}}) {
        pxCardRecord card;
        card.SetText("Number", number);
        card.SetText("Name", name);
        ASSERT_TRUE(pxCard().Insert(card));
        ASSERT_TRUE(InsertCardIndexRows(number, name)); // the picker reads the number index
    }
    addGroup("G1", "1");
    // Hash 1 leads to the group's own table number 1, where the editor finds its single cards.
    pxAGCardRecord single;
    single.SetText("Card", "3");
    ASSERT_TRUE(pxAGCard(1).Insert(single));
    openList();
    select("G1");
    nextEditor(EditDialog::ModeEdit, [](AccessGroupEdit &e) {
        ASSERT_EQ(e.CardList()->GetCount(), 1);
        // The line is the number, two blanks and the name, then a tab and the number again: card 3
        // gives "3  Carol\t3".
        EXPECT_EQ(e.CardList()->GetString(0), "3  Carol\t3") << "loaded line";
        ui::queueDialogDriver([](ui::Dialog &picker) {
            ASSERT_NE(dynamic_cast<CardAddDialog *>(&picker), nullptr) << "the card picker opened";
            auto *members = picker.control<ui::ListBox>(CardAddDialog::MembersId);
            EXPECT_GE(members->FindExactString("3  Carol\t3"), 0) << "the picker's line for the same card";
            auto *available = picker.control<ui::ListBox>(CardAddDialog::AvailableId);
            const int row = available->FindExactString("12  Ben\t12");
            ASSERT_GE(row, 0);
            // Several rows can be selected in this list, so the selection is cleared first and Add
            // moves card 12 alone.
            available->clearSelection();
            available->SetSel(row, true);
            picker.notify(CardAddDialog::AddId, ui::Notify::Clicked);
            picker.notify(ui::IdOk, ui::Notify::Clicked);
        });
        e.CmChangeCards();
        // OK in the picker refills the whole list, so the kept card's line is built again and has
        // to come out the same as when it was loaded.
        EXPECT_EQ(e.CardList()->GetCount(), 2);
        EXPECT_GE(e.CardList()->FindExactString("3  Carol\t3"), 0) << "refilled line of the kept card";
        EXPECT_GE(e.CardList()->FindExactString("12  Ben\t12"), 0) << "refilled line of the added card";
        e.closeWindow(ui::IdCancel);
    });
    press(ExamDialog::EditId);
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
}
