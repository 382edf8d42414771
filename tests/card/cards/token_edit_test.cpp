// The card editor over a site of table files and of the SQL server: a new card's defaults,
// validation, what each kind of store writes and which door-card work it runs, Next Card, the
// limited-use tab and the status its dates give, and a save over another station's change to
// the card since the editor opened refused.
#include "tests/card/cards/card_list_fixture.h"

#include "card/cards/add_dialogs.h"
#include "card/cards/token_edit.h"
#include "common/timedate.h"
#include "custlib/tab_sheet.h"
#include "dbshell/door_cards/card_progress.h"
#include "dbshell/queue/dispatch_queue.h"
#include "platform/dbengine/dbengine.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/test_hooks.h"
#include "tables/card_lists.h"
#include "tables/door_cards.h"
#include "tests/support/refused_table.h"
#include "tests/support/slot_commands.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <functional>

using namespace orvessa;
using namespace orvessa::test;

namespace {

// Records the kind of every door-card work it runs.
class CountingEdit : public TokenEdit {
public:
    using TokenEdit::TokenEdit;
    // The kinds stand in the order the work was run, and the tests compare that order as well as
    // the content.
    std::vector<int> kinds;

protected:
    // The kind is noted before the work runs, so work that then fails is recorded too. The base
    // call keeps the real effect, which lets tests check the door tables as well.
    void RunCardWork(CardUpdate &work) override {
        kinds.push_back(work.Kind());
        TokenEdit::RunCardWork(work);
    }
};

// A card row with every field as the editor writes it (so it opens unchanged), and its index rows.
void insertEditorCard(const std::string &number, const std::string &name) {
    // The values have to match what the editor itself would write. If one differed, an untouched
    // card would look changed, and Load would ask to save it first.
    pxCardRecord row;
    row.SetText("Number", number);
    row.SetText("Name", name);
    row.SetText("PIN", "C");
    row.SetText("Master", "N");
    row.SetText("Tracking", "N");
    row.SetText("Override AntiPassback", "N");
    row.SetText("Status", "A");
    ASSERT_TRUE(pxCard().Insert(row)) << number;
    // The number and the name have index tables of their own beside the card row, and
    // CardNumberTaken looks there, so a card without these rows would be half a card.
    ASSERT_TRUE(InsertCardIndexRows(number, name)) << number;
}

// The editor works over a list that the fixture keeps open: open() prepares the list and builds
// the editor on it, the tests type into controls by id, and ok() stores. The results are then read
// from the tables, from the INI file and from the kinds the editor noted.
class TokenEditTest : public CardListTest {
protected:
    void TearDown() override {
        // The editor was built on the list, so it goes first, before the base class takes the list
        // and the site down.
        editor_.reset();
        CardListTest::TearDown();
    }
    // An editor over the list, as the list opens it (mode 2 and 3 for the selected card).
    CountingEdit &open(int mode, const std::string &number = "") {
        // One list serves all editors of a test, so what a save changes in it is still there for
        // the next editor. Mode 1 is a new card, 2 an edit and 3 a view.
        if (!list_)
            openList();
        // The list has to be prepared for the same number and mode before the editor is built on
        // it.
        EXPECT_TRUE(list_->PrepareEdit(number.c_str(), mode));
        // The new editor is built before the assignment frees the old one, so for a moment both
        // exist. Tests that must not have that call editor_.reset() first. Either way a reference
        // from an earlier open() is dead afterwards.
        editor_ = std::make_unique<CountingEdit>(list_.get(), number.c_str(), mode);
        editor_->create();
        return *editor_;
    }
    QLineEdit *edit(int id) const { return editor_->control<QLineEdit>(id); }
    void setText(int id, const std::string &text) const { edit(id)->setText(QString::fromStdString(text)); }
    std::string text(int id) const {
        if (auto *label = editor_->control<QLabel>(id))
            return label->text().toStdString();
        return edit(id)->text().toStdString();
    }
    // The result tells whether the editor closed itself. A refused store leaves it visible and
    // gives false.
    bool ok() const {
        editor_->notify(ui::IdOk, ui::Notify::Clicked);
        return !editor_->isVisible();
    }
    // A missing card is reported as a failure, but the row is still returned, holding just the
    // number.
    static pxCardRecord card(const std::string &number) {
        pxCardRecord row;
        row.SetText("Number", number);
        EXPECT_TRUE(pxCard().Find(row)) << number;
        return row;
    }
    // Card group CG in access group G, which opens the door of hash number 5.
    static void groupOnDoor() {
        // This builds the chain by which a card reaches a door: a card in CG belongs through the
        // link row to access group G, and G opens the door. That is why one card-group row is
        // enough to put a card into the door's table.
        addGroupOnDoor();
        pxAGCard(3).Create();
        pxCardGroupNameRecord cg;
        cg.SetText("Name", "CG");
        cg.SetText("CGHash", "1");
        ASSERT_TRUE(pxCardGroupName().Insert(cg));
        pxAGCGRecord link;
        link.SetText("AGName", "G");
        link.SetText("CGName", "CG");
        ASSERT_TRUE(pxAGCG().Insert(link));
        // The card table of a door is picked by the door's hash number, and 5 is the one doorFlags
        // reads.
        pxDoorCard(5).Create();
    }
    static std::string doorFlags(const std::string &number) {
        pxDoorCard table(5);
        pxDoorCardRecord row;
        std::string flags;
        // The whole table is scanned and the flags of matching rows are joined, so "" means the
        // card is not on the door, and two rows for one card would read "FF" instead of "F".
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            if (number == row.Text("Card"))
                flags += row.Text("Flags");
        table.SelectEnd();
        return flags;
    }
    static void addPanel(const std::string &name, const std::string &type, const char *limitedUse = nullptr) {
        pxAPMRecord apm;
        apm.SetText("Name", name);
        apm.SetText("Network", "N1");
        apm.SetText("Type", type);
        ASSERT_TRUE(pxAPM().Insert(apm));
        // The second row holds the limited-use switch that only a 4420k panel has here. A null
        // pointer leaves it out, as for the 4410.
        if (limitedUse) {
            pxAPM4420kRecord k;
            k.SetText("Name", name);
            k.SetText("Network", "N1");
            k.SetText("Limited Use Enabled", limitedUse);
            ASSERT_TRUE(pxAPM4420k().Insert(k));
        }
    }

    static void clearPanels() {
        // The names are a fixed list, so a panel added to the limited-use cases under a new name
        // must be added here too, or it would stay in the tables for the next case.
        for (auto &[name, type] : std::vector<std::pair<std::string, std::string>>{
                 {"K1", "4420k"}, {"K2", "4420k"}, {"P1", "4410"}}) {
            pxAPMRecord apm;
            apm.SetText("Name", name);
            apm.SetText("Network", "N1");
            if (pxAPM().Find(apm))
                pxAPM().Delete(apm);
            pxAPM4420kRecord k;
            k.SetText("Name", name);
            k.SetText("Network", "N1");
            if (pxAPM4420k().Find(k))
                pxAPM4420k().Delete(k);
            (void)type;
        }
    }

    std::unique_ptr<CountingEdit> editor_;
};

} // namespace

TEST_P(TokenEditTest, NewCardDefaults) {
    CountingEdit &e = open(1);
    EXPECT_EQ(e.windowTitle().toStdString(), " New Card");
    EXPECT_EQ(text(TokenEdit::NameId), "Name");
    // With no number in the INI file a new card gets 1000, without the plus sign that the defaults
    // dialog shows for the same default.
    EXPECT_EQ(text(TokenEdit::NumberId), "1000");
    EXPECT_EQ(text(TokenEdit::PinId), "232");
    EXPECT_EQ(e.StatusLetter(), "A");
    EXPECT_FALSE(e.control(TokenEdit::LoadId)->isVisible());
    EXPECT_TRUE(e.control(TokenEdit::NextCardId)->isVisible());
    editor_.reset();

    ini::writeProfileString("Card", "Number", "300");
    // Lower-case letters are used on purpose for Status and Master: both are read without regard
    // to case.
    ini::writeProfileString("Card", "Status", "i");
    ini::writeProfileString("Card", "Master", "y");
    ini::writeProfileString("Database Prefs", "KPIndex", "5");
    open(1);
    EXPECT_EQ(text(TokenEdit::NumberId), "300");
    EXPECT_EQ(text(TokenEdit::PinId), "49") << "300 mod 256 + 5";
    EXPECT_EQ(editor_->StatusLetter(), "S") << "InActive only while limited use is in effect";
    EXPECT_TRUE(editor_->control<QCheckBox>(TokenEdit::MasterId)->isChecked());
    // Typing (or pasting) changes the PIN; pasted non-digits go.
    setText(TokenEdit::NumberId, "12a3");
    // The PIN is worked out from the digits left after the letter is dropped: 123 + 5 is 128.
    EXPECT_EQ(text(TokenEdit::NumberId), "123");
    EXPECT_EQ(text(TokenEdit::PinId), "128");
    // A 30-digit number: exact, not through a double.
    setText(TokenEdit::NumberId, "123456789012345678901234567890");
    // The last eight digits, 34567890, decide the remainder because 256 divides 100000000, and
    // they leave 210. Near this size doubles lie 2 to the power 44 apart, so a rounded number
    // would have a remainder of 0 and a PIN of 5.
    EXPECT_EQ(text(TokenEdit::PinId), std::to_string(210 + 5));
    editor_.reset();

    // The leading zero matters: "0300" is the same number as the default 300, so numbers are
    // compared by value and not as text. The field is then left empty rather than filled with a
    // number that could not be stored.
    addCard("0300", "Taken");
    open(1);
    EXPECT_EQ(text(TokenEdit::NumberId), "") << "the default number is taken";
    EXPECT_EQ(text(TokenEdit::PinId), "");
}

TEST_P(TokenEditTest, ViewModeShowsOnly) {
    addCard("7", "Seven");
    CountingEdit &e = open(3, "7");
    EXPECT_EQ(e.windowTitle().toStdString(), "View Card");
    EXPECT_EQ(text(TokenEdit::NameId), "Seven");
    // This box is checked because the fixture's addCard writes the card so. It shows that the view
    // reads the stored row and not the new-card defaults, where Master is off.
    EXPECT_TRUE(e.control<QCheckBox>(TokenEdit::MasterId)->isChecked());
    EXPECT_FALSE(e.control(ui::IdOk)->isVisible());
    EXPECT_FALSE(e.control(TokenEdit::NextCardId)->isVisible());
    EXPECT_EQ(e.control<QAbstractButton>(ui::IdCancel)->text().toStdString(), "&Done");
    auto *tabs = e.findChild<TTabSheet *>();
    ASSERT_NE(tabs, nullptr);
    // No limited-use panels exist and the setting that shows the tab is off, so there is no third
    // tab.
    ASSERT_EQ(tabs->count(), 2) << "General and Card Groups";
    EXPECT_EQ(tabs->tabText(1).toStdString(), "Card Groups");
    tabs->setCurrentIndex(1);
    EXPECT_FALSE(e.control(TokenEdit::ChangeGroupsId)->isVisible()) << "no Change Card Groups in view mode";
    EXPECT_TRUE(e.control(TokenEdit::GroupListId)->isVisible());
}

TEST_P(TokenEditTest, ValidationRefusesMissingAndTakenNumbers) {
    addCard("7", "Seven");
    open(1);
    ui::BoxRecorder boxes;
    // The two refusals carry different captions, "Card" for a missing number and "General" for a
    // taken one. "007" is refused as the stored 7 because the leading zeros do not count.
    const struct {
        const char *number, *text, *caption;
    } refused[] = {{"", "A Card must have a Number.", "Card"},
                   {"007", "A Card already exists with this Number.", "General"},
                   {"7", "A Card already exists with this Number.", "General"}};
    for (const auto &row : refused) {
        // The recorder keeps the boxes of the rows before, so it is emptied to let the count of
        // one hold for each number.
        boxes.boxes.clear();
        setText(TokenEdit::NumberId, row.number);
        EXPECT_FALSE(ok()) << row.number;
        ASSERT_EQ(boxes.boxes.size(), 1u) << row.number;
        EXPECT_EQ(boxes.boxes[0].text, row.text) << row.number;
        EXPECT_EQ(boxes.boxes[0].caption, row.caption) << row.number;
    }
    boxes.boxes.clear();
    setText(TokenEdit::NumberId, "8");
    setText(TokenEdit::NameId, "");
    EXPECT_TRUE(ok()) << "the name may be empty";
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_STREQ(card("8").Text("Name"), "");
}

TEST_P(TokenEditTest, StoresWriteTheirRowsAndRunTheirDoorWork) {
    // The steps below build on each other: card 1006 is created in a group, renamed, given a new
    // status, saved unchanged and finally renumbered. A step moved or dropped changes what the
    // later ones find.
    groupOnDoor();
    ipc::MailslotReader server;
    server.setSignalDelivery(false);
    // The test listens on the slot before the first store, so that commands sent to the server
    // during the saves arrive here and can be compared.
    ASSERT_TRUE(server.open("messages")) << server.lastError().text;

    // New card, no groups: its rows and one card work.
    ini::writeProfileString("Card", "Number", "+1000");
    CountingEdit *e = &open(1);
    setText(TokenEdit::NumberId, "1005");
    setText(TokenEdit::NameId, "Alpha");
    ASSERT_TRUE(ok());
    EXPECT_EQ(e->kinds, (std::vector<int>{kOneCardUpdate})) << "new card, no groups";
    // The row holds the letter C and not the number shown in the editor, which would be 1005 mod
    // 256, or 237.
    EXPECT_STREQ(card("1005").Text("PIN"), "C");
    EXPECT_EQ((rowsWhere<pxCardByName, pxCardByNameRecord>(1, "1005")), 1) << "cardname row";
    EXPECT_TRUE(CardNumberTaken("1005")) << "cardnum row";
    // The setting follows the number that was stored, not the one proposed: 1005 was typed over
    // 1000, so the next is 1006. The plus sign stays, since it is what makes the setting count on.
    EXPECT_EQ(ini::profileString("Card", "Number", "", 31), "+1006");
    // "+n" counts on the digit string, exact for 30 digits.
    EXPECT_EQ(TokenEdit::NextNumber(std::string(30, '9')), "") << "no 31-digit number is proposed";
    EXPECT_EQ(TokenEdit::NextNumber("123456789012345678901234567890"), "123456789012345678901234567891");
    // Leading zeros are dropped when counting on: "0099" gives "100", not "0100".
    EXPECT_EQ(TokenEdit::NextNumber("0099"), "100");
    editor_.reset();
    list_->EditRecord(0); // the list commits what was queued
    // The result is thrown away on purpose. Reading the slot here empties it, so that the
    // comparison further down sees just the command of the second card.
    commandsIn(server);

    // New card with CG1 = CG: its card-group row, the door row to load, no card work.
    ini::writeProfileString("Card", "CG1", "CG");
    e = &open(1);
    EXPECT_EQ(text(TokenEdit::NumberId), "1006");
    setText(TokenEdit::NameId, "Bravo");
    ASSERT_TRUE(ok());
    EXPECT_EQ(e->kinds, (std::vector<int>{kCardGroupCardUpdate})) << "new card in CG";
    // The first argument of rowsWhere is the column to match. In the card group table column 1 is
    // the card number, and in the name index 0 is the name and 1 the number.
    EXPECT_EQ((rowsWhere<pxCardGroups, pxCardGroupsRecord>(1, "1006")), 1) << "cdgroup row";
    EXPECT_EQ(doorFlags("1006"), "F");
    editor_.reset();
    // Commands wait in the dispatch queue until a commit. The list did that after the first card,
    // and here the test does it itself.
    if (TDispatchQueue *queue = ProgramDispatchQueue())
        queue->Commit();
    // One command for the one door that CG reaches, named by network, panel and door. It tells the
    // server to read the cards of that door again.
    EXPECT_EQ(sentCommands(server), (std::vector<std::string>{"readdcard N1@A1@Door1"}));
    ini::writeProfileString("Card", "CG1", std::nullopt);

    // Name only: both index rows replaced, the card work once.
    e = &open(2, "1006");
    setText(TokenEdit::NameId, "Charlie");
    ASSERT_TRUE(ok());
    EXPECT_EQ(e->kinds, (std::vector<int>{kOneCardUpdate})) << "name only";
    // The old name must be gone as well as the new one present. An index row left under Bravo
    // would list the card twice.
    EXPECT_EQ((rowsWhere<pxCardByName, pxCardByNameRecord>(0, "Bravo")), 0);
    EXPECT_EQ((rowsWhere<pxCardByName, pxCardByNameRecord>(0, "Charlie")), 1);
    EXPECT_EQ(list_->EditBuffer().name, "Charlie") << "the list's buffer";

    // Status only: the card work twice.
    e = &open(2, "1006");
    e->control<QRadioButton>(TokenEdit::LostId)->setChecked(true);
    ASSERT_TRUE(ok());
    EXPECT_EQ(e->kinds, (std::vector<int>{kOneCardUpdate, kOneCardUpdate})) << "status only";
    EXPECT_STREQ(card("1006").Text("Status"), "L");

    // OK on an unchanged card: nothing written, nothing run.
    const pxCardRecord before = card("1006");
    e = &open(2, "1006");
    ASSERT_TRUE(ok());
    EXPECT_TRUE(e->kinds.empty()) << "unchanged";
    EXPECT_TRUE(card("1006").IsEqual(before));

    // Renumber: the old number leaves every door first; groups, misc and index rows follow.
    pxMiscRecord misc;
    misc.SetText("Number", "1006");
    misc.SetText("Field_1", "kept");
    ASSERT_TRUE(pxMisc().Insert(misc));
    pxCardAGRecord direct;
    direct.SetText("Card", "1006");
    direct.SetText("Access Group", "G");
    ASSERT_TRUE(pxCardAG().Insert(direct));
    e = &open(2, "1006");
    setText(TokenEdit::NumberId, "2000");
    ASSERT_TRUE(ok());
    // The delete comes first, for the old number. After it the card work and the work for its
    // group CG put the new number on the doors.
    EXPECT_EQ(e->kinds, (std::vector<int>{kCardDeleteUpdate, kOneCardUpdate, kCardGroupCardUpdate})) << "renumber";
    EXPECT_FALSE(CardNumberTaken("1006"));
    EXPECT_TRUE(CardNumberTaken("2000"));
    EXPECT_EQ((rowsWhere<pxCardGroups, pxCardGroupsRecord>(1, "1006")), 0);
    EXPECT_EQ((rowsWhere<pxCardGroups, pxCardGroupsRecord>(1, "2000")), 1);
    EXPECT_EQ((rowsWhere<pxCardAG, pxCardAGRecord>(0, "1006")), 0) << "single-card memberships are lost";
    EXPECT_EQ((rowsWhere<pxCardAG, pxCardAGRecord>(0, "2000")), 0);
    pxMiscRecord moved;
    moved.SetText("Number", "2000");
    ASSERT_TRUE(pxMisc().Find(moved));
    EXPECT_STREQ(moved.Text("Field_1"), "kept");
    EXPECT_EQ((rowsWhere<pxCardByName, pxCardByNameRecord>(1, "2000")), 1);
    EXPECT_EQ((rowsWhere<pxCardByName, pxCardByNameRecord>(1, "1006")), 0);
}

TEST_P(TokenEditTest, NextCardStoresAndStartsTheNext) {
    ini::writeProfileString("Card", "Number", "+41");
    CountingEdit &e = open(1);
    setText(TokenEdit::NameId, "First");
    e.notify(TokenEdit::NextCardId, ui::Notify::Clicked);
    // Next Card stores like OK but keeps the editor open and fills it again with defaults. The
    // number is now 42 because storing 41 has moved the setting on to "+42".
    EXPECT_TRUE(e.isVisible());
    EXPECT_TRUE(CardNumberTaken("41"));
    EXPECT_EQ(text(TokenEdit::NumberId), "42") << "the next default";
    EXPECT_EQ(text(TokenEdit::NameId), "Name");
    EXPECT_NE(std::find(rows().begin(), rows().end(), std::string("First\t41")), rows().end()) << "the list has it";
    ASSERT_TRUE(ok());
    // The second card goes through the same editor, so a store after Next Card must again insert a
    // new row and not update card 41.
    EXPECT_TRUE(CardNumberTaken("42"));
}

// "+n" after a 30-digit card proposes the next 30-digit number whole; after the last one the
// setting stays as it was and no number that does not fit is proposed.
TEST_P(TokenEditTest, TheNextNumberAfterAThirtyDigitCardFitsTheField) {
    struct Case {
        std::string stored, setting, proposed;
    };
    const std::string nines(30, '9');
    for (const Case &c : {Case{"123456789012345678901234567890", "+123456789012345678901234567891",
                               "123456789012345678901234567891"},
                          Case{nines, "+2000", "2000"}}) {
        // The setting is put back for each case. In the second one no number follows thirty nines,
        // so "+2000" must survive the store, and the next editor proposes 2000.
        ini::writeProfileString("Card", "Number", "+2000");
        open(1);
        setText(TokenEdit::NumberId, c.stored);
        setText(TokenEdit::NameId, "Last");
        ASSERT_TRUE(ok()) << c.stored;
        // The longest expected value has 31 characters, the plus sign and 30 digits, so the read
        // is given more room than that.
        EXPECT_EQ(ini::profileString("Card", "Number", "", 64), c.setting) << c.stored;
        editor_.reset();
        open(1);
        EXPECT_EQ(text(TokenEdit::NumberId), c.proposed) << c.stored;
        editor_.reset();
    }
}

TEST_P(TokenEditTest, ANewCardWhoseIndexRowsFailIsTakenBack) {
    CountingEdit &e = open(1);
    setText(TokenEdit::NumberId, "56");
    // A stale index row under the number: the index table refuses the new one.
    pxCardByNumberRecord clash;
    clash.SetNumber("IntNumber", 56);
    clash.SetText("Number", "56");
    clash.SetText("Name", "Name");
    // The clashing row is put in after the editor opened and straight into the number index,
    // without a card row. So the card row can be inserted and the failure comes one step later.
    ASSERT_TRUE(pxCardByNumber().Insert(clash));
    ui::BoxRecorder boxes;
    // Past the number check (which sees the stale row): the store itself.
    EXPECT_EQ(e.WriteRecord(1), 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "cardnum");
    // Searching backwards from position 0 can match just at the start, so this asks whether the
    // text begins with the prefix. The error number after it is left open.
    EXPECT_EQ(boxes.boxes[0].text.rfind("Database error #: ", 0), 0u) << boxes.boxes[0].text;
    pxCardRecord row;
    row.SetText("Number", "56");
    EXPECT_FALSE(pxCard().Find(row)) << "the card row went again";
    // The name index is checked too, since a row left there would list a card that does not exist.
    EXPECT_EQ((rowsWhere<pxCardByName, pxCardByNameRecord>(1, "56")), 0);
}

TEST_P(TokenEditTest, ARefusedCardRowIsToldOnNextCardAndOk) {
    if (onSqlServer())
        GTEST_SKIP() << "a table file held by another writer is the refusal here";
    CountingEdit &e = open(1);
    // The writer below holds the card table, and each of the two attempts waits this long before
    // it is refused. The short time keeps the test quick.
    dbengine::setBusyTimeout(std::chrono::milliseconds(200));
    pxCard writer;
    ASSERT_TRUE(writer.BeginChanges());
    ui::BoxRecorder boxes;
    e.notify(TokenEdit::NextCardId, ui::Notify::Clicked);
    EXPECT_FALSE(ok());
    // The table is released and the long wait restored before the first ASSERT on the boxes,
    // because a failed ASSERT leaves the test at once and would skip them.
    writer.CancelChanges();
    dbengine::setBusyTimeout(std::chrono::milliseconds(10000));
    ASSERT_EQ(boxes.boxes.size(), 2u) << "Next Card, then OK";
    for (const ui::BoxRequest &box : boxes.boxes) {
        EXPECT_EQ(box.caption, " New Card");
        EXPECT_EQ(box.text.rfind("Database error #: ", 0), 0u) << box.text;
    }
    EXPECT_EQ(text(TokenEdit::NumberId), "1000") << "still on the card";
    // The card row is written before the door work starts, so a refusal there means no work was
    // run.
    EXPECT_TRUE(e.kinds.empty());
    EXPECT_FALSE(CardNumberTaken("1000"));
}

// Mend: door-card rows that the door's table refuses after the card's row are told as the
// card's other refused tables are, and the editor stays open. The save is one unit of work:
// the card's row and every row after it are undone with them.
TEST_P(TokenEditTest, RefusedDoorCardsAreToldAndTheEditorStaysOpen) {
    groupOnDoor();
    ini::writeProfileString("Card", "CG1", "CG");
    CountingEdit &e = open(1);
    setText(TokenEdit::NameId, "Delta");
    {
        // The door's table refuses writes while this object lives. The end of the block lifts the
        // refusal, and the second ok() below depends on that.
        RefusedTable refused{pxDoorCard(5)};
        ASSERT_TRUE(refused.refuses());
        ui::BoxRecorder boxes;
        EXPECT_FALSE(ok()) << "the editor stays open";
        ASSERT_FALSE(boxes.boxes.empty());
        // The last box is examined, as the check allows others before it. Its caption is the
        // door-card table's name, which tells this refusal from one of the card table.
        EXPECT_EQ(boxes.boxes.back().caption, "apcard");
        EXPECT_EQ(boxes.boxes.back().text.rfind("Database error #: ", 0), 0u) << boxes.boxes.back().text;
    }
    // The work was started and noted although it failed, so the list holds one entry. It is read
    // before the second attempt, which would add to it.
    EXPECT_EQ(e.kinds, (std::vector<int>{kCardGroupCardUpdate}));
    EXPECT_FALSE(CardNumberTaken(text(TokenEdit::NumberId))) << "the card's row is undone with the save";
    EXPECT_EQ(doorFlags(text(TokenEdit::NumberId)), "");
    pxCardGroupsRecord member;
    member.SetText("Name", "CG");
    member.SetText("Number", text(TokenEdit::NumberId));
    EXPECT_FALSE(pxCardGroups().Find(member)) << "its card group row is undone too";
    // The retry shows that the undone save left the editor ready to insert the same card again,
    // with no row of the first attempt in its way.
    EXPECT_TRUE(ok()) << "the same save goes once the door takes writes again";
    EXPECT_TRUE(CardNumberTaken(text(TokenEdit::NumberId)));
    EXPECT_EQ(doorFlags(text(TokenEdit::NumberId)), "F");
    ini::writeProfileString("Card", "CG1", std::nullopt);
}

TEST_P(TokenEditTest, LimitedUseTabAndAttention) {
    // The tab appears when the site has only 4420k panels or when the setting asks for it, and not
    // for a site without panels. The attention text appears when a panel cannot follow the dates,
    // either a 4420k with the switch off or a 4410, but not when there are no panels at all.
    const struct {
        const char *name;
        std::vector<std::tuple<std::string, std::string, const char *>> panels;
        int show;
        bool tab;
        bool attention;
    } cases[] = {
        {"only 4420k, all allow", {{"K1", "4420k", "Y"}}, 0, true, false},
        {"only 4420k, one refuses", {{"K1", "4420k", "Y"}, {"K2", "4420k", "N"}}, 0, true, true},
        {"a 4410, shown", {{"K1", "4420k", "Y"}, {"P1", "4410", nullptr}}, 1, true, true},
        {"none", {}, 0, false, false},
        {"none, shown", {}, 1, true, false},
    };
    for (const auto &c : cases) {
        // The tables keep their rows from one case to the next, so the panels of the case before
        // must go first.
        clearPanels();
        for (const auto &[name, type, limited] : c.panels)
            addPanel(name, type, limited);
        ini::writeProfileString("Database Prefs", "Show Limited Use", std::to_string(c.show));
        ini::writeProfileString("Card", "Start Date", "01/01/20");
        ini::writeProfileString("Card", "End Date", "01/01/30");
        CountingEdit &e = open(1);
        EXPECT_EQ(e.LimitedUseShown(), c.tab) << c.name;
        auto *tabs = e.findChild<TTabSheet *>();
        // General and Card Groups make two tabs, and the limited-use tab is the third.
        EXPECT_EQ(tabs->count(), c.tab ? 3 : 2) << c.name;
        EXPECT_EQ(text(TokenEdit::AttentionId), c.attention ? TokenEdit::Attention : "") << c.name;
        // The default dates stand in the INI file in all cases. They reach a new card just when
        // the tab is there to show them.
        EXPECT_EQ(text(TokenEdit::ActivationId), c.tab ? "01/01/20" : "") << c.name << ": new cards get no dates";
        editor_.reset();
    }
}

TEST_P(TokenEditTest, LimitedUseDatesAndStatus) {
    ini::writeProfileString("Database Prefs", "Show Limited Use", "1");
    // Now is 06/15/24 noon.
    timedate::SetClock([] { return std::time_t(1718452800); });
    CountingEdit &e = open(1);
    ui::BoxRecorder boxes;
    // One date without the other counts as badly formatted, as do days that do not exist: 2023 has
    // no 29 February and April has no 31st. Equal dates are accepted. 99 is read as 1999 and 00 as
    // 2000, so 12/31/99 to 01/01/00 is in order, while 06/01/99 to 01/01/98 is not.
    const struct {
        const char *from, *to;
        int message; // 0: accepted
    } dates[] = {
        {"", "05/10/24", 751},        {"05/10/24", "", 751},        {"02/29/23", "03/01/23", 751},
        {"13/01/24", "12/01/25", 751}, {"04/31/24", "05/01/24", 751}, {"06/01/99", "01/01/98", 750},
        {"05/10/01", "05/10/01", 0},  {"05/01/98", "05/01/02", 0},  {"12/31/99", "01/01/00", 0},
        {"01/01/24", "12/31/40", 0},  {"01/01/40", "12/31/24", 750}, // 40 is 2040, not 1940
    };
    for (const auto &d : dates) {
        boxes.boxes.clear();
        setText(TokenEdit::ActivationId, d.from);
        setText(TokenEdit::ExpirationId, d.to);
        EXPECT_EQ(e.Validate(), d.message == 0) << d.from << " " << d.to;
        const std::string expect = d.message == 751 ? "The Limited Use dates are not formatted correctly."
                                 : d.message == 750 ? "Limited Use Activation Date must be before the Expiration Date."
                                                    : "";
        EXPECT_EQ(boxes.boxes.empty() ? "" : boxes.boxes[0].text, expect) << d.from << " " << d.to;
    }
    // The status the dates give; Lost and Suspended stay.
    const struct {
        const char *from, *to;
        int radio;
        const char *status;
    } statuses[] = {
        {"01/01/24", "06/01/24", TokenEdit::ActiveId, "E"}, {"07/01/24", "12/01/24", TokenEdit::ActiveId, "I"},
        {"01/01/24", "06/15/24", TokenEdit::ActiveId, "A"}, {"", "", TokenEdit::ExpiredId, "S"},
        {"01/01/24", "06/01/24", TokenEdit::LostId, "L"},   {"01/01/24", "06/01/24", TokenEdit::SuspendedId, "S"},
        {"01/01/24", "12/31/40", TokenEdit::ActiveId, "A"}, {"01/01/95", "12/31/99", TokenEdit::ActiveId, "E"},
    };
    for (const auto &s : statuses) {
        // All rows share one editor, so the status is set back to A before the radio of this row
        // is chosen.
        e.SetStatus('A');
        if (s.radio == TokenEdit::ExpiredId)
            e.SetStatus('E');
        else
            e.control<QRadioButton>(s.radio)->setChecked(true);
        setText(TokenEdit::ActivationId, s.from);
        setText(TokenEdit::ExpirationId, s.to);
        // The status is worked out on demand here, without a store, so the rows need no cards of
        // their own.
        e.UpdateStatusFromDates();
        EXPECT_EQ(e.StatusLetter(), s.status) << s.from << " " << s.to;
    }
    // "2/9/24" is stored as "02/09/24"; a card with a date notes that the site uses them.
    setText(TokenEdit::NumberId, "77");
    setText(TokenEdit::ActivationId, "2/9/24");
    setText(TokenEdit::ExpirationId, "12/31/24");
    // The status ends the loop above as E, so it is set anew. It stays A through the store because
    // 06/15/24 lies between the two dates.
    e.SetStatus('A');
    ASSERT_TRUE(ok());
    EXPECT_STREQ(card("77").Text("Start Date"), "02/09/24");
    EXPECT_STREQ(card("77").Text("Status"), "A");
    EXPECT_EQ(ini::profileString("Database Prefs", "Has Limited Use", "", 4), "Y");
    // The clock is set for the whole program and not for one editor, so the fixed time is taken
    // off again for the tests that follow.
    timedate::SetClock({});
}

TEST_P(TokenEditTest, TheListAndCommand105OpenTheEditor) {
    addCard("7", "Seven");
    TokenDialog &list = openList();
    std::string seen;
    // The driver has to be queued before the click, because the editor opens and is worked inside
    // that call. By the time notify returns, the dialog is done and seen is filled.
    ui::queueDialogDriver([&](ui::Dialog &d) {
        seen = d.windowTitle().toStdString() + "|" + d.control<QLineEdit>(TokenEdit::NameId)->text().toStdString();
        d.closeWindow(ui::IdCancel);
    });
    list.List()->SetSelIndex(0);
    list.notify(ExamDialog::EditId, ui::Notify::Clicked);
    EXPECT_EQ(seen, "Edit Card|Seven");
    // The list goes first, so that the command is shown to open the editor from the main window
    // without one.
    list_.reset();
    ui::queueDialogDriver([&](ui::Dialog &d) {
        seen = d.windowTitle().toStdString() + "|" + d.control<QLineEdit>(TokenEdit::NumberId)->text().toStdString();
        d.control<QLineEdit>(TokenEdit::NumberId)->setText("9");
        d.notify(ui::IdOk, ui::Notify::Clicked);
    });
    EXPECT_TRUE(window().command(card::CmNewCard));
    EXPECT_EQ(seen, " New Card|1000");
    // The number 9 replaced the proposed 1000 inside the driver, so finding it taken proves that
    // OK in this editor stored a card.
    EXPECT_TRUE(CardNumberTaken("9"));
}

// Group changes are held in the editor until it stores. The test follows one group that joins and
// one that leaves through the picker, the editor's list, the table and the door.
TEST_P(TokenEditTest, ChangeCardGroupsWritesOnStore) {
    groupOnDoor();
    pxCardGroupNameRecord other;
    other.SetText("Name", "Other");
    other.SetText("CGHash", "2");
    ASSERT_TRUE(pxCardGroupName().Insert(other));
    addCard("7", "Seven");
    pxCardGroupsRecord member;
    member.SetText("Name", "Other");
    member.SetText("Number", "7");
    ASSERT_TRUE(pxCardGroups().Insert(member));
    CountingEdit &e = open(2, "7");
    auto *groups = e.control<ui::ListBox>(TokenEdit::GroupListId);
    ASSERT_EQ(groups->GetCount(), 1);
    EXPECT_EQ(groups->GetString(0).toStdString(), "Other");
    // In the picker: CG joins, Other leaves.
    ui::queueDialogDriver([](ui::Dialog &d) {
        auto *available = d.control<ui::ListBox>(AddDialog::AvailableId);
        auto *members = d.control<ui::ListBox>(AddDialog::MembersId);
        // The entries are chosen by name and not by position, as Add and Remove change both lists
        // along the way.
        available->SetSelIndex(available->FindString(QStringLiteral("CG"), -1));
        d.notify(AddDialog::AddId, ui::Notify::Clicked);
        members->SetSelIndex(members->FindString(QStringLiteral("Other"), -1));
        d.notify(AddDialog::RemoveId, ui::Notify::Clicked);
        d.notify(ui::IdOk, ui::Notify::Clicked);
    });
    e.notify(TokenEdit::ChangeGroupsId, ui::Notify::Clicked);
    ASSERT_EQ(groups->GetCount(), 1);
    EXPECT_EQ(groups->GetString(0).toStdString(), "CG");
    // The one row found is still that of the old group Other, since the picker's OK changed just
    // the editor's list.
    EXPECT_EQ((rowsWhere<pxCardGroups, pxCardGroupsRecord>(1, "7")), 1) << "written only on the store";
    ASSERT_TRUE(ok());
    EXPECT_EQ(e.kinds, (std::vector<int>{kCardGroupCardUpdate, kCardGroupCardUpdate})) << "one joined, one left";
    StringList now;
    pxCardGroups().GetFieldValuesWhere(now, 0, {{1, "7"}});
    ASSERT_EQ(now.GetItemsInContainer(), 1u);
    EXPECT_STREQ(now.begin()->Text(), "CG");
    // Other is not linked to an access group, so the one door row comes from joining CG.
    EXPECT_EQ(doorFlags("7"), "F");
}

TEST_P(TokenEditTest, LoadSavesFirstThenReloadsTheCard) {
    ASSERT_NO_FATAL_FAILURE(insertEditorCard("7", "Seven"));
    CountingEdit &e = open(2, "7");
    EXPECT_TRUE(e.control(TokenEdit::LoadId)->isVisible());
    ui::BoxRecorder boxes;
    e.notify(TokenEdit::LoadId, ui::Notify::Clicked);
    // The card was unchanged, so this one entry is the reload itself and not a save.
    EXPECT_EQ(e.kinds, (std::vector<int>{kOneCardUpdate}));
    EXPECT_TRUE(boxes.boxes.empty()) << "nothing to save";
    // Changed: asked first; No leaves everything as it was.
    e.control(TokenEdit::LoadId)->setEnabled(true);
    e.kinds.clear();
    setText(TokenEdit::NameId, "Changed");
    // The answer is queued before the click, as the question is asked and answered inside that
    // call.
    boxes.answers.push_back(ui::AnswerNo);
    e.notify(TokenEdit::LoadId, ui::Notify::Clicked);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Card");
    EXPECT_TRUE(e.kinds.empty());
    EXPECT_STREQ(card("7").Text("Name"), "Seven");
    // Yes: stored, Cancel stays off, then the reload.
    boxes.answers.push_back(ui::AnswerYes);
    e.notify(TokenEdit::LoadId, ui::Notify::Clicked);
    EXPECT_STREQ(card("7").Text("Name"), "Changed");
    // The first entry belongs to the store of the new name, the second to the reload after it.
    EXPECT_EQ(e.kinds, (std::vector<int>{kOneCardUpdate, kOneCardUpdate}));
    EXPECT_FALSE(e.control(ui::IdCancel)->isEnabled());
    EXPECT_FALSE(e.control(TokenEdit::LoadId)->isEnabled());
    // The editor's idea of the stored row moves on with the save. Without that, its next save
    // would take its own change for another station's.
    EXPECT_STREQ(e.StoredRow().Text("Name"), "Changed");
}

// Another station's change to the card between the editor's opening and its save (a new name,
// a new status, a delete) is kept: the save is refused and told, and the editor stays open with
// what was typed. Opened afresh, the edit is written, and so is a second save in that editor.
TEST_P(TokenEditTest, ASaveOverACardChangedSinceTheEditorOpenedIsRefused) {
    struct Case {
        const char *number;
        std::function<bool(pxCard &, pxCardRecord &)> elsewhere;
        // The expected error tells the two refusals apart: a row that differs from the one loaded
        // gives kRecordChanged, and a row that is gone gives kRowNotFound.
        dbengine::Result result;
        const char *name, *status; // as the other station leaves the row; nullptr: gone
    };
    const Case cases[] = {
        {"7",
         [](pxCard &t, pxCardRecord &r) {
             r.SetText("Name", "Theirs");
             return t.Update(r);
         },
         dbengine::kRecordChanged, "Theirs", "A"},
        {"8",
         [](pxCard &t, pxCardRecord &r) {
             r.SetText("Status", "L");
             return t.Update(r);
         },
         dbengine::kRecordChanged, "Card 8", "L"},
        {"9", [](pxCard &t, pxCardRecord &r) { return t.Delete(r); }, dbengine::kRowNotFound, nullptr, nullptr},
    };
    // All cards are inserted before the first editor opens, and the helper's ASSERT is passed on
    // to the test here, since it would otherwise end just the helper.
    for (const Case &c : cases)
        ASSERT_NO_FATAL_FAILURE(insertEditorCard(c.number, std::string("Card ") + c.number));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        CountingEdit &e = open(2, c.number);
        // A second table object plays the other station. It reads and changes the row after the
        // editor has loaded it, which is the order that makes the editor's copy out of date.
        pxCard other;
        pxCardRecord theirs;
        theirs.SetText("Number", c.number);
        ASSERT_TRUE(other.Find(theirs));
        ASSERT_TRUE(c.elsewhere(other, theirs));
        setText(TokenEdit::NameId, "Mine");
        ui::BoxRecorder boxes;
        EXPECT_FALSE(ok()) << "the editor stays open";
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, e.Caption());
        EXPECT_EQ(boxes.boxes[0].text, "Database error #: " + std::to_string(c.result) + " has occurred");
        EXPECT_EQ(text(TokenEdit::NameId), "Mine") << "the typed change stays in the editor";
        EXPECT_TRUE(e.kinds.empty()) << "no door work for a card not written";
        pxCardRecord after;
        after.SetText("Number", c.number);
        // The deleted card must stay deleted: the refused save may not bring it back as a new row.
        ASSERT_EQ(pxCard().Find(after), c.name != nullptr);
        if (c.name) {
            EXPECT_STREQ(after.Text("Name"), c.name);
            EXPECT_STREQ(after.Text("Status"), c.status);
        }
        e.closeWindow(ui::IdCancel);
    }

    // Card 8 still has the status L from the other station, and this editor loads that row, so the
    // change is now part of what its save is compared with.
    open(2, "8");
    setText(TokenEdit::NameId, "Mine");
    ui::BoxRecorder boxes;
    boxes.answers.push_back(ui::AnswerYes);
    editor_->notify(TokenEdit::LoadId, ui::Notify::Clicked);
    EXPECT_STREQ(card("8").Text("Name"), "Mine");
    // This second save is compared with the row the Load step wrote, not with the one read at the
    // opening. Its success shows that the editor took over its own stored row.
    setText(TokenEdit::NameId, "Mine again");
    EXPECT_TRUE(ok()) << "its own save is no other station's change";
    EXPECT_STREQ(card("8").Text("Name"), "Mine again");
    EXPECT_STREQ(card("8").Text("Status"), "L");
    EXPECT_EQ(boxes.boxes.size(), 1u) << "only the question before the load";
}

// A renumber is held to the card as loaded too: over another station's change it is refused
// and told, the card keeps its number and that change and no card has the new number; an
// unchanged card is renumbered.
TEST_P(TokenEditTest, ARenumberOfACardChangedSinceTheEditorOpenedIsRefused) {
    pxCardRecord row;
    row.SetText("Number", "7");
    row.SetText("Name", "Card 7");
    row.SetText("PIN", "C");
    row.SetText("Master", "N");
    row.SetText("Tracking", "N");
    row.SetText("Override AntiPassback", "N");
    row.SetText("Status", "A");
    ASSERT_TRUE(pxCard().Insert(row));
    ASSERT_TRUE(InsertCardIndexRows("7", row.Text("Name")));
    {
        CountingEdit &e = open(2, "7");
        // The other station changes the status after the editor has loaded the card, so the
        // renumber starts from a row that is out of date.
        pxCard other;
        pxCardRecord theirs;
        theirs.SetText("Number", "7");
        ASSERT_TRUE(other.Find(theirs));
        theirs.SetText("Status", "L");
        ASSERT_TRUE(other.Update(theirs));
        setText(TokenEdit::NumberId, "70");
        ui::BoxRecorder boxes;
        EXPECT_FALSE(ok()) << "the editor stays open";
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text,
                  "Database error #: " + std::to_string(dbengine::kRecordChanged) + " has occurred");
        // A renumber begins its door work by taking the old number off the doors. None may run
        // here, or card 7 would lose its doors while keeping its number.
        EXPECT_TRUE(e.kinds.empty()) << "no door work for a card not written";
        e.closeWindow(ui::IdCancel);
    }
    // Both sides are checked: no index row may exist for 70, and the card must still be found
    // under 7.
    EXPECT_FALSE(CardNumberTaken("70"));
    EXPECT_STREQ(card("7").Text("Status"), "L") << "the other station's change is kept";

    open(2, "7");
    setText(TokenEdit::NumberId, "70");
    ASSERT_TRUE(ok()) << "opened afresh";
    EXPECT_FALSE(CardNumberTaken("7"));
    // The status L set by the other station moves to the new number with the rest of the row.
    EXPECT_STREQ(card("70").Text("Status"), "L");
}

TEST_P(TokenEditTest, MiscInfoNeedsNumberAndName) {
    CountingEdit &e = open(1);
    ui::BoxRecorder boxes;
    setText(TokenEdit::NameId, "");
    // The number field holds the default 1000 here, so the empty name alone is enough for the
    // refusal.
    e.CmMiscInfo();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "You need a card number and a name");
    EXPECT_EQ(boxes.boxes[0].caption, "Error");
    setText(TokenEdit::NameId, "N");
    // The clerk lacks the misc-field view right: no field editor opens.
    ui::queueDialogDriver([](ui::Dialog &d) { d.notify(ui::IdCancel, ui::Notify::Clicked); });
    e.CmMiscInfo();
    // The driver is still waiting, so no dialog opened, and the box count below stays at one: the
    // missing right is passed over without a message.
    EXPECT_EQ(ui::pendingDialogDrivers(), 1u);
    ui::clearDialogDrivers();
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_P(TokenEditTest, DefaultInactiveWithDatesInEffect) {
    ini::writeProfileString("Database Prefs", "Show Limited Use", "1");
    ini::writeProfileString("Card", "Status", "I");
    ini::writeProfileString("Card", "Start Date", "01/01/35");
    ini::writeProfileString("Card", "End Date", "01/01/36");
    open(1);
    EXPECT_EQ(editor_->StatusLetter(), "I");
}

// The flag picks the store: false runs a test over the table files, true over the SQL server. The
// name function puts that into the test name, so a failure shows which engine it belongs to.
INSTANTIATE_TEST_SUITE_P(Engines, TokenEditTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "SqlServer" : "TableFiles";
                         });
