// The add/remove pickers: moves kept apart from the caller's lists until OK, the Add Cards
// lists through the search fields of list key 709, over real card tables.
#include "card/cards/add_dialogs.h"
#include "tests/card/cards/card_list_fixture.h"

#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"

#include <QCheckBox>

using namespace orvessa;
using namespace orvessa::test;

namespace {

StringList listOf(const std::vector<std::string> &texts) {
    StringList list;
    for (const std::string &t : texts)
        list.Add(t.c_str());
    return list;
}

std::vector<std::string> texts(const StringList &list) {
    std::vector<std::string> out;
    for (const nstring &t : list)
        out.emplace_back(t.Text());
    return out;
}

// The rows come back in display order, so comparing them checks the sorting as well as the
// content.
std::vector<std::string> lines(const ui::ListBox &box) {
    std::vector<std::string> out;
    for (int i = 0; i < box.GetCount(); ++i)
        out.push_back(box.GetString(i).toStdString());
    return out;
}

// Selects the one row with that text and presses the button.
void press(ui::Dialog &d, int listId, const std::string &row, int button) {
    auto *box = d.control<ui::ListBox>(listId);
    // The whole row text is needed, tab and number included. If it is not found, the assertion
    // leaves this helper but not the driver that called it, and the moves after it still run.
    const int index = box->FindExactString(QString::fromStdString(row));
    ASSERT_GE(index, 0) << row;
    // Clears what earlier moves left selected, so that the button acts on this row alone.
    box->clearSelection();
    box->SetSel(index, true);
    d.notify(button, ui::Notify::Clicked);
}

// Runs the pickers over real card tables and keeps the caller's lists as members, so that a test
// can fill them before a run and compare them afterwards.
class PickerTest : public CardListTest {
protected:
    void SetUp() override {
        CardListTest::SetUp();
        // A skip in the base SetUp ends that function only. Without this check the cards would be
        // added although the test is being skipped.
        if (IsSkipped())
            return;
        // Entered in neither name nor number order. By name they run Alpha, Nine, Seven, Ten; by
        // number 7, 9, 10, 100; as plain text 10 and 100 would come before 7. Each sort thus gives
        // a different list.
        for (const auto &[number, name] : std::vector<std::pair<std::string, std::string>>{
                 {"9", "Nine"}, {"10", "Ten"}, {"7", "Seven"}, {"100", "Alpha"}})
            addCard(number, name);
        startLoggedOn("CLERK");
    }
    // One run of Add Cards over the caller's lists; the driver does the moves and closes.
    int runCards(const std::function<void(ui::Dialog &)> &moves) {
        pxCard cards;
        CardAddDialog d(&window(), "Cards", "Cards Available", "Single Cards in this Access Group", additions,
                        members, third, removals, cards);
        // Queued before execute, because execute returns only when the dialog has closed and the
        // driver is what closes it.
        ui::queueDialogDriver(moves);
        return d.execute();
    }

    StringList additions, members, third, removals;
};

} // namespace

TEST_P(PickerTest, CardMovesReachTheCallerOnlyOnOk) {
    members = listOf({"7", "10"});
    // Card 10 is a member and also still on the pending removals, so adding it back has to cancel
    // that entry.
    removals = listOf({"10"});
    runCards([](ui::Dialog &d) {
        EXPECT_EQ(d.windowTitle(), "Cards");
        EXPECT_FALSE(d.control<QCheckBox>(CardAddDialog::UseSearchId)->isChecked()) << "no Use Search key";
        EXPECT_EQ(lines(*d.control<ui::ListBox>(CardAddDialog::AvailableId)),
                  (std::vector<std::string>{"Alpha\t100", "Nine\t9", "Seven\t7", "Ten\t10"}))
            << "every card, name order, members too";
        EXPECT_EQ(lines(*d.control<ui::ListBox>(CardAddDialog::MembersId)),
                  (std::vector<std::string>{"Seven\t7", "Ten\t10"}));
        // The moves cover the ways a card can pass between the lists. Members start as 7 and 10;
        // 10 goes out and returns, 9 comes and goes, 7 is added a second time without being
        // doubled, and 100 stays as the one real addition.
        press(d, CardAddDialog::MembersId, "Ten\t10", CardAddDialog::RemoveId);
        press(d, CardAddDialog::AvailableId, "Ten\t10", CardAddDialog::AddId);    // removed, then added again
        press(d, CardAddDialog::AvailableId, "Nine\t9", CardAddDialog::AddId);    // new, then removed
        press(d, CardAddDialog::MembersId, "Nine\t9", CardAddDialog::RemoveId);
        press(d, CardAddDialog::AvailableId, "Seven\t7", CardAddDialog::AddId);   // already a member
        press(d, CardAddDialog::AvailableId, "Alpha\t100", CardAddDialog::AddId); // new
        EXPECT_EQ(lines(*d.control<ui::ListBox>(CardAddDialog::MembersId)),
                  (std::vector<std::string>{"Seven\t7", "Ten\t10", "Alpha\t100"}));
        EXPECT_EQ(d.control<QLabel>(CardAddDialog::CountId)->text(), "3");
        d.notify(ui::IdOk, ui::Notify::Clicked);
    });
    EXPECT_EQ(texts(members), (std::vector<std::string>{"7", "10", "100"})) << "members";
    // Card 10 was a member when the dialog opened, so its return counts as no addition. Card 9 is
    // gone again and leaves nothing here.
    EXPECT_EQ(texts(additions), (std::vector<std::string>{"100"})) << "re-added member not on pending additions";
    // Card 9 was not a member at the start, yet its removal is recorded; card 10 is taken off.
    EXPECT_EQ(texts(removals), (std::vector<std::string>{"9"})) << "off pending removals; the new-then-removed on";
    // There was no such key before the run; OK writes the state of the box.
    EXPECT_EQ(ini::profileString("AGCard", "Use Search", "?"), "N");
}

TEST_P(PickerTest, LastMemberRemovedAndCancel) {
    members = listOf({"7"});
    // The lower-case "y" counts as off, and it also tells an untouched key from one written anew,
    // which would read "N".
    writeIni("[AGCard]\nUse Search=y\n");
    const int code = runCards([](ui::Dialog &d) {
        EXPECT_FALSE(d.control<QCheckBox>(CardAddDialog::UseSearchId)->isChecked()) << "\"y\" is off";
        press(d, CardAddDialog::MembersId, "Seven\t7", CardAddDialog::RemoveId);
        EXPECT_EQ(d.control<QLabel>(CardAddDialog::CountId)->text(), "0");
        EXPECT_FALSE(d.control(CardAddDialog::RemoveId)->isEnabled());
        // The search fields change, then Cancel.
        d.control<QCheckBox>(CardAddDialog::UseSearchId)->click();
        // The search dialog opens inside the Add Cards dialog, so its driver has to be waiting
        // before the button below is pressed.
        ui::queueDialogDriver([](ui::Dialog &search) {
            search.control<QLineEdit>(SearchDialog::NamePatternId)->setText("T*");
            search.notify(ui::IdOk, ui::Notify::Clicked);
        });
        d.notify(CardAddDialog::SearchFieldsId, ui::Notify::Clicked);
        // The pattern T* leaves one of the four cards, Ten.
        EXPECT_EQ(lines(*d.control<ui::ListBox>(CardAddDialog::AvailableId)), (std::vector<std::string>{"Ten\t10"}));
        EXPECT_EQ(lines(*d.control<ui::ListBox>(CardAddDialog::MembersId)), std::vector<std::string>{})
            << "the refill leaves out the card removed in this run";
        d.notify(ui::IdCancel, ui::Notify::Clicked);
    });
    EXPECT_EQ(code, ui::IdCancel);
    EXPECT_EQ(texts(members), (std::vector<std::string>{"7"}));
    EXPECT_TRUE(removals.IsEmpty());
    EXPECT_EQ(ini::profileString("AGCard", "Use Search", "?"), "y") << "Use Search unchanged";
    // The search dialog stores its keys on its own OK, so cancelling the picker afterwards does
    // not take them back, while the card lists and Use Search stay as they were.
    EXPECT_EQ(ini::profileString("AGCard", "List Name", "?"), "T*") << "search keys stored";
}

TEST_P(PickerTest, FormatsThreeAndFour) {
    struct Case {
        const char *format;
        std::vector<std::string> rows;
    };
    // Format 3 shows and sorts by name first, format 4 by number first, with 9 before 10 as
    // numbers and not as texts. The part after the tab is the card number in both. An unknown
    // format such as "x" gives an empty list.
    for (const Case &c : {Case{"3", {"Alpha  100\t100", "Nine  9\t9", "Seven  7\t7", "Ten  10\t10"}},
                          Case{"4", {"7  Seven\t7", "9  Nine\t9", "10  Ten\t10", "100  Alpha\t100"}},
                          Case{"x", {}}}) {
        // Written before the run, as each run builds a new dialog. Every run ends in Cancel, so
        // the formats do not affect one another through the caller's lists.
        writeIni(std::string("[AGCard]\nList Format=") + c.format + "\n");
        runCards([&](ui::Dialog &d) {
            EXPECT_EQ(lines(*d.control<ui::ListBox>(CardAddDialog::AvailableId)), c.rows) << "format " << c.format;
            d.notify(ui::IdCancel, ui::Notify::Clicked);
        });
    }
}

TEST_P(PickerTest, CardGroupNamesMoveSorted) {
    // CG1 is available and at the same time a pending removal, and the available names are given
    // out of order to show the sorting.
    StringList adds, groupMembers = listOf({"CG2"}), available = listOf({"CG3", "CG1"}), removes = listOf({"CG1"});
    AddDialog d(&window(), "Card Groups", "Card Groups:", "Card Groups this card is in:", adds, groupMembers, available,
                removes, AddDialog::SortedDialog);
    ui::queueDialogDriver([](ui::Dialog &dialog) {
        EXPECT_EQ(dialog.control<QLabel>(AddDialog::AvailableLabelId)->text(), "Card Groups:");
        auto *availableBox = dialog.control<ui::ListBox>(AddDialog::AvailableId);
        EXPECT_EQ(lines(*availableBox), (std::vector<std::string>{"CG1", "CG3"})) << "601 sorts";
        availableBox->SetSelIndex(0);
        dialog.notify(AddDialog::AddId, ui::Notify::Clicked);
        EXPECT_EQ(lines(*dialog.control<ui::ListBox>(AddDialog::MembersId)), (std::vector<std::string>{"CG1", "CG2"}));
        // After the move the sorted box holds CG1, CG2, so index 1 is CG2, the original member.
        dialog.control<ui::ListBox>(AddDialog::MembersId)->SetSelIndex(1);
        dialog.notify(AddDialog::RemoveId, ui::Notify::Clicked);
        dialog.notify(ui::IdOk, ui::Notify::Clicked);
    });
    EXPECT_EQ(d.execute(), ui::IdOk);
    EXPECT_EQ(texts(groupMembers), (std::vector<std::string>{"CG1"}));
    // CG1 was not a member when the dialog opened, so it becomes a pending addition besides
    // leaving the removals.
    EXPECT_EQ(texts(adds), (std::vector<std::string>{"CG1"}));
    EXPECT_EQ(texts(removes), (std::vector<std::string>{"CG2"})) << "CG1 off the pending removals";
    // The caller's list keeps its own order: CG1 is taken out and CG2 goes to the end, although
    // the box showed the names sorted.
    EXPECT_EQ(texts(available), (std::vector<std::string>{"CG3", "CG2"}));
}

// Runs each picker test twice, with false for table files and true for the SQL server; the name
// function puts the engine into the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, PickerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "SqlServer" : "TableFiles";
                         });
