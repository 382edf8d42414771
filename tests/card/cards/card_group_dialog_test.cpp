// The card groups' list and editor as the operator drives them, over table files and the SQL
// server: hash numbers, names, renames, deletes, members, the filter and the sorts.
#include "card/cards/card_group_dialog.h"
#include "card/cards/card_group_resources.h"
#include "card/shell/card_menus.h"
#include "custlib/filtered_edits.h"
#include "dbshell/shell/config_resources.h"
#include "platform/ini/ini.h"
#include "tables/door_cards.h"
#include "tests/card/cards/card_group_fixture.h"
#include "tests/card/cards/card_group_rows.h"
#include "tests/support/refused_table.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace orvessa::test {

// Hashes 1 and 2, the lowest free one again after a delete; the name is checked first; the
// members chosen are written.
TEST_P(CardGroupDialogTest, NewGroupsTheirHashesAndDeletes) {
    // Numbers and names are chosen so that the available list, sorted by name, reads 5, 9, 10.
    addCards({{"9", "Nine"}, {"10", "Ten"}, {"5", "Five"}});
    CardGroupDialog &list = openGroups();
    EXPECT_EQ(ui::windowProperty(&list, "CardHelp"), CardGroupDialog::HelpContext);
    // Records the message boxes with caption and text, and answers questions from its answers
    // list.
    ui::BoxRecorder boxes;
    runEditor(ExamDialog::NewId, [&](CardGroupEdit &e) {
        EXPECT_EQ(ui::windowProperty(&e, "CardHelp"), CardGroupEdit::HelpContext);
        EXPECT_EQ(e.windowTitle().toStdString(), " New Card Group");
        EXPECT_EQ(texts(*e.AvailableList()), (std::vector<std::string>{"Five\t5", "Nine\t9", "Ten\t10"}));
        EXPECT_EQ(count(e, CardGroupEdit::AvailableCountId), "3");
        EXPECT_EQ(count(e, CardGroupEdit::MemberCountId), "0");
        // OK with an empty name is refused by a message and the editor stays open, so the same
        // editor goes on below.
        e.notify(ui::IdOk, ui::Notify::Clicked);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, "Card Group");
        EXPECT_EQ(boxes.boxes[0].text, "A Card Group must have a Name.");
        setName(e, "A");
        // Rows 0 and 1 are Five and Nine, which is why the members read "A:5 A:9" after OK.
        e.AvailableList()->SetSel(0, true);
        e.AvailableList()->SetSel(1, true);
        e.notify(CardGroupEdit::AddId, ui::Notify::Clicked);
        EXPECT_EQ(count(e, CardGroupEdit::MemberCountId), "2");
        // Storing added cards opens a further dialog during OK, so a driver must be queued before
        // OK is pressed. It does nothing itself.
        ui::queueDialogDriver([](ui::Dialog &) {}); // the door work of the added cards
        e.notify(ui::IdOk, ui::Notify::Clicked);
    });
    EXPECT_EQ(cardGroupHash("A"), "1");
    EXPECT_EQ(cardGroupMembers(), "A:5 A:9");
    EXPECT_EQ(groupRows(), (std::vector<std::string>{"A"}));
    runEditor(ExamDialog::NewId, [&](CardGroupEdit &e) {
        setName(e, "B");
        e.notify(ui::IdOk, ui::Notify::Clicked);
    });
    EXPECT_EQ(cardGroupHash("B"), "2");
    // The driver queued for the door work of A was used up, and B, stored without members, needed
    // none.
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);

    // A still has cards: refused; B is empty and unused: only its row goes.
    boxes.boxes.clear();
    select("A");
    // One answer for two boxes: Yes goes to the delete question, and the second box is the
    // refusal.
    boxes.answers.push_back(ui::AnswerYes);
    list.notify(ExamDialog::DeleteId, ui::Notify::Clicked);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text.rfind("To DELETE this Card Group you must first", 0), 0u);
    EXPECT_EQ(cardGroupHash("A"), "1");
    // B has no cards, but this link to access group G1 is a reason of its own to refuse the
    // delete.
    linkCardGroup("G1", "B", "2");
    select("B");
    boxes.answers.push_back(ui::AnswerYes);
    list.notify(ExamDialog::DeleteId, ui::Notify::Clicked);
    EXPECT_EQ(cardGroupHash("B"), "2") << "an access group uses it";
    // The link is deleted through a record that carries both names, access group and card group.
    pxAGCGRecord l;
    l.SetText("AGName", "G1");
    l.SetText("CGName", "B");
    ASSERT_TRUE(pxAGCG().Delete(l));
    // B is still selected from the refused attempt, so the same delete is tried again now that the
    // link is gone.
    boxes.answers.push_back(ui::AnswerYes);
    list.notify(ExamDialog::DeleteId, ui::Notify::Clicked);
    EXPECT_EQ(cardGroupHash("B"), "(no row)");
    EXPECT_EQ(groupRows(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(list.List()->GetSelIndex(), 0) << "the row above";
    runEditor(ExamDialog::NewId, [&](CardGroupEdit &e) {
        setName(e, "C");
        e.notify(ui::IdOk, ui::Notify::Clicked);
    });
    // Hash 1 belongs to A, so 2 is the lowest free number again. Counting on from the highest ever
    // given would have made it 3.
    EXPECT_EQ(cardGroupHash("C"), "2") << "the number B freed";
}

// A taken name, "a" for "A", and No to the rename question; then the rename reaches both
// access groups and every member row, and the hash stays.
TEST_P(CardGroupDialogTest, RenameIsCheckedAskedAndCarried) {
    addCards({{"5", "Five"}, {"6", "Six"}});
    addCardGroup("A", "4");
    // A group of its own whose name differs from "A" in case alone. Changing "A" to "a" must
    // therefore be refused as taken and not pass as a mere respelling of the group's own name.
    addCardGroup("a", "5");
    addCardGroup("B", "6");
    linkCardGroup("G1", "A", "4");
    linkCardGroup("G2", "A", "4");
    addMember("A", "5");
    addMember("A", "6");
    CardGroupDialog &list = openGroups();
    ui::BoxRecorder boxes;
    select("A");
    runEditor(ExamDialog::EditId, [&](CardGroupEdit &e) {
        EXPECT_EQ(texts(*e.MembersList()), (std::vector<std::string>{"Five\t5", "Six\t6"}));
        // Both names are refused before the rename question comes up: the last box is the message
        // and no answer has been queued yet.
        for (const char *taken : {"B", "a"}) {
            setName(e, taken);
            e.notify(ui::IdOk, ui::Notify::Clicked);
            ASSERT_FALSE(boxes.boxes.empty());
            EXPECT_EQ(boxes.boxes.back().text, "This Card Group name is already being used.") << taken;
        }
        setName(e, "New");
        // The answer has to be in place before OK, since the question is asked while OK is
        // handled.
        boxes.answers.push_back(ui::AnswerNo);
        e.notify(ui::IdOk, ui::Notify::Clicked);
        EXPECT_EQ(boxes.boxes.back().text, "Do you wish to rename this Item?");
        EXPECT_EQ(e.control<QLineEdit>(CardGroupEdit::NameId)->text().toStdString(), "A") << "the old name back";
        EXPECT_TRUE(e.isVisible()) << "still open";
        // No has put "A" back into the field, so the new name must be entered again before the
        // second OK.
        setName(e, "New");
        boxes.answers.push_back(ui::AnswerYes);
        e.notify(ui::IdOk, ui::Notify::Clicked);
    });
    EXPECT_EQ(cardGroupHash("A"), "(no row)");
    EXPECT_EQ(cardGroupHash("New"), "4");
    pxAGCGRecord row;
    // The link rows hold the group's name as well as its hash. The name has to follow in each
    // access group, or the link would point to a group that no longer exists; the hash stays 4.
    for (const char *ag : {"G1", "G2"}) {
        ASSERT_TRUE(pxAGCG().FindWhere(row, {{pxAGCGRecord::Index("AGName"), ag}})) << ag;
        EXPECT_STREQ(row.Text("CGName"), "New") << ag;
        EXPECT_STREQ(row.Text("CGHash"), "4") << ag;
    }
    EXPECT_EQ(cardGroupMembers(), "New:5 New:6");
    EXPECT_TRUE(listed("New")) << "the list row follows";
    EXPECT_FALSE(listed("A"));
    // Still three groups, New, a and B: the rename changes the row in place and leaves no second
    // one for the old name.
    EXPECT_EQ(list.List()->GetCount(), 3);
}

// Mend: door-card rows that the door's table refuses after the member rows are written are told
// as a refused write, under the group's caption; the group and its members stand.
TEST_P(CardGroupDialogTest, RefusedDoorCardsAreTold) {
    addCards({{"9", "Nine"}});
    addCardGroup("CG", "1");
    addGroupOnDoor();
    linkCardGroup("G", "CG", "1");
    // The door's table is created empty beforehand, so the refusal below concerns writing its rows
    // and the count at the end has a table to read.
    ASSERT_TRUE(pxDoorCard(5).Create());
    openGroups();
    select("CG");
    ui::BoxRecorder boxes;
    runEditor(ExamDialog::EditId, [&](CardGroupEdit &e) {
        e.AvailableList()->SetSel(0, true);
        e.notify(CardGroupEdit::AddId, ui::Notify::Clicked);
        // Set up after the editor is open and dropped when this driver returns, so the refusal
        // covers OK but not the opening of the list or the checks after the run.
        RefusedTable refused{pxDoorCard(5)};
        // Makes sure the table really refuses before OK is pressed; otherwise the test could not
        // show what a failed write does.
        ASSERT_TRUE(refused.refuses());
        ui::queueDialogDriver([](ui::Dialog &) {}); // the door work of the added card
        e.notify(ui::IdOk, ui::Notify::Clicked);
    });
    // The checks below read the last box, which must not be done on an empty list.
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().caption, "Card Group");
    EXPECT_EQ(boxes.boxes.back().text.rfind("Database error #: ", 0), 0u) << boxes.boxes.back().text;
    // The member rows are written before the door's cards and are not rolled back when those fail:
    // card 9 is in the group while door 5 has no row for it.
    EXPECT_EQ(cardGroupMembers(), "CG:9");
    pxDoorCard door(5);
    EXPECT_EQ(door.RecordCount(), 0);
}

// With a network in use the name cannot change, the members can; without the right nothing
// can and nothing is written.
TEST_P(CardGroupDialogTest, NetworkInUseAndViewMode) {
    addCards({{"5", "Five"}, {"6", "Six"}});
    addCardGroup("A", "1");
    addMember("A", "5");
    pxNetworkRecord net;
    net.SetText("Name", "N1");
    // One network with In Use set to "Y" is enough to lock the name field for editing.
    net.SetText("In Use", "Y");
    ASSERT_TRUE(pxNetwork().Insert(net));
    openGroups();
    select("A");
    runEditor(ExamDialog::EditId, [&](CardGroupEdit &e) {
        EXPECT_FALSE(e.control(CardGroupEdit::NameId)->isEnabled());
        EXPECT_TRUE(e.control(CardGroupEdit::AddId)->isEnabled());
        // The row is looked up by its text, so the test does not depend on where the sort places
        // Six.
        e.AvailableList()->SetSel(e.AvailableList()->FindString(QStringLiteral("Six\t6"), -1), true);
        e.notify(CardGroupEdit::AddId, ui::Notify::Clicked);
        ui::queueDialogDriver([](ui::Dialog &) {});
        e.notify(ui::IdOk, ui::Notify::Clicked);
    });
    EXPECT_EQ(cardGroupMembers(), "A:5 A:6");
    // The first list is dropped before another is opened for VIEWER.
    dialog_.reset();

    openGroups("VIEWER");
    select("A");
    runEditor(ExamDialog::EditId, [&](CardGroupEdit &e) {
        EXPECT_EQ(e.Mode(), EditDialog::ModeView);
        for (int id : {CardGroupEdit::NameId, CardGroupEdit::AddId, CardGroupEdit::RemoveId})
            EXPECT_FALSE(e.control(id)->isEnabled()) << id;
        e.MembersList()->SetSel(0, true);
        // Called directly, since the Remove button is disabled. The handler itself has to respect
        // view mode and not rely on the button's state.
        e.CmRemove();
        // Neither OK nor Cancel may store anything here.
        e.notify(ui::IdOk, ui::Notify::Clicked);
        e.notify(ui::IdCancel, ui::Notify::Clicked);
    });
    EXPECT_EQ(cardGroupMembers(), "A:5 A:6") << "view mode writes nothing";
}

// "y" is off; a filter that matches nothing empties both lists and keeps the members; the
// number column sorts 9 before 10; a card added and removed again is no change.
TEST_P(CardGroupDialogTest, FilterSortAndNoChange) {
    // Names and numbers sort in opposite ways: Adam comes first by name, but his 10 follows Zed's
    // 9. Compared as text, "10" would come before "9" and the column click would change nothing.
    addCards({{"10", "Adam"}, {"9", "Zed"}});
    addCardGroup("A", "1");
    addMember("A", "9");
    writeIni("[Card Group]\nUse Search=y\nList Name=Nobody*\n");
    openGroups();
    select("A");
    runEditor(ExamDialog::EditId, [&](CardGroupEdit &e) {
        EXPECT_FALSE(e.control<QCheckBox>(CardGroupEdit::UseSearchId)->isChecked()) << "\"y\" is off";
        // Both cards are listed although the stored pattern Nobody* matches neither, because "y"
        // leaves the filter off. Card 9 counts too: members stay in the available list.
        EXPECT_EQ(count(e, CardGroupEdit::AvailableCountId), "2");
        e.AvailableList()->columnClicked(CardGroupEdit::NumberColumn);
        EXPECT_EQ(texts(*e.AvailableList()), (std::vector<std::string>{"Zed\t9", "Adam\t10"}));
        e.control<QCheckBox>(CardGroupEdit::UseSearchId)->setChecked(true);
        // Setting the box in code does not stand for the operator's click, so the click is sent
        // separately; it makes the editor load its lists again.
        e.notify(CardGroupEdit::UseSearchId, ui::Notify::Clicked);
        // The reload has to finish before the counts are read, or they could still be those of the
        // unfiltered lists.
        waitLoaded(e);
        EXPECT_EQ(count(e, CardGroupEdit::AvailableCountId), "0");
        EXPECT_EQ(count(e, CardGroupEdit::MemberCountId), "0");
        EXPECT_FALSE(e.control(CardGroupEdit::AddId)->isEnabled());
        EXPECT_FALSE(e.control(CardGroupEdit::RemoveId)->isEnabled());
        // The membership is kept apart from the rows shown. Were it taken from the visible list,
        // an OK under this filter would remove card 9 from the group.
        EXPECT_EQ(e.MemberNumbers(), (std::vector<std::string>{"9"})) << "hidden, still a member";
        // The filter must be off again before Adam can be found in the available list.
        e.control<QCheckBox>(CardGroupEdit::UseSearchId)->setChecked(false);
        e.notify(CardGroupEdit::UseSearchId, ui::Notify::Clicked);
        waitLoaded(e);
        // Adam in and out again.
        e.AvailableList()->SetSel(e.AvailableList()->FindString(QStringLiteral("Adam\t10"), -1), true);
        e.notify(CardGroupEdit::AddId, ui::Notify::Clicked);
        e.MembersList()->SetSel(e.MembersList()->FindString(QStringLiteral("Adam\t10"), -1), true);
        e.notify(CardGroupEdit::RemoveId, ui::Notify::Clicked);
        // No driver is queued for door work, as there is none: the members are the same as when
        // the editor opened.
        e.notify(ui::IdOk, ui::Notify::Clicked);
    });
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    EXPECT_EQ(cardGroupMembers(), "A:9");
    // The box is off at OK, so the "y" from the start is replaced by "N".
    EXPECT_EQ(ini::profileString("Card Group", "Use Search", "?"), "N") << "written by OK";
}

// Command 107 opens list 202 with its help context.
TEST_P(CardGroupDialogTest, Command107) {
    CardDataWindow &w = startLoggedOn("ADMIN");
    // The checks on the dialog sit in the driver. If the command opened no dialog they would not
    // run, and this flag is what would make the test fail.
    bool ran = false;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        ran = true;
        EXPECT_EQ(d.resourceId(), kListDialog);
        EXPECT_EQ(d.windowTitle().toStdString(), "Card Groups");
        d.notify(ui::IdOk, ui::Notify::Clicked);
    });
    // The driver is queued first because the dialog opens and closes within this call.
    EXPECT_TRUE(w.command(card::CmCardGroups));
    EXPECT_TRUE(ran);
}

// Runs every test of this fixture over both engines, false for table files and true for the SQL
// server, so the two must give the same hashes, messages and member rows.
INSTANTIATE_TEST_SUITE_P(Engines, CardGroupDialogTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "SqlServer" : "TableFiles");
                         });

} // namespace orvessa::test
