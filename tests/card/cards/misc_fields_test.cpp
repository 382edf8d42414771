// The misc fields over a site of table files and of the SQL server: the names in [Misc Fields]
// (defaults, empty names, the 25-character limit, Cancel), one card's values in its misc row by
// mode, the defaults of new cards in [Card], tab changes that keep every edit, a refused insert
// that keeps the old row, and the card editor's button.
#include "tests/card/cards/misc_fields_fixture.h"

#include "card/cards/token_edit.h"
#include "custlib/tab_sheet.h"
#include "platform/ini/ini.h"
#include "platform/ui/test_hooks.h"
#include "tests/support/refused_table.h"

#include <QTabBar>

using namespace orvessa;
using namespace orvessa::test;

namespace {

// Works the eighteen-field dialogs through their controls, then reads the ini file or the misc
// table back, so what is compared is what was stored. One fixture opens the dialog for the field
// names; the other opens the dialog for a card's values in a chosen mode and reads its outcome
// from link_. Settings and rows have to be in place before a dialog opens, as its edits are
// examined straight afterwards. The last tests reach the same dialog through the card editor,
// where a queued driver must be waiting before the call that opens it.
class MiscFieldNamesTest : public MiscFieldsTest {
protected:
    // The dialog is handed misc_, so it has to be gone before the fixture is; the tests keep it in
    // a local variable. create() shows it without waiting for an answer, which leaves the test
    // free to work the controls.
    std::unique_ptr<MiscFieldDefault> openNames() {
        auto d = std::make_unique<MiscFieldDefault>(&window(), misc_);
        d->create();
        return d;
    }
    pxMisc misc_;
};

// Keeps the latest value dialog together with the link it reports through, so a test can press OK
// and then read link_.changed.
class MiscFieldValuesTest : public MiscFieldsTest {
protected:
    // Replaces the link as well as the dialog, so a changed flag left by an earlier dialog cannot
    // be taken for the new one's. The returned reference points into editor_ and is dead after the
    // next open() or TearDown(); a test that opens several dialogs takes a new reference for each.
    MiscFieldEdit &open(int mode, const std::string &number = "7") {
        link_ = MiscFieldLink{number};
        editor_ = std::make_unique<MiscFieldEdit>(&window(), link_, mode);
        editor_->create();
        return *editor_;
    }
    void TearDown() override {
        // The dialog was built on window(), so it goes before the base fixture takes its own
        // things down.
        editor_.reset();
        MiscFieldsTest::TearDown();
    }
    // Reads the edits of both pages, whichever is in front. Field numbers start at 1 and the
    // vector at 0, so field 18 is element 17.
    std::vector<std::string> edits() const {
        std::vector<std::string> out;
        for (int i = 1; i <= MiscFieldDialog::FieldCount; ++i)
            out.push_back(edit(*editor_, i)->text().toStdString());
        return out;
    }
    // The stored counterpart of edits(), in the same order, so the two vectors can be compared
    // whole.
    static std::vector<std::string> values(const pxMiscRecord &row) {
        std::vector<std::string> out;
        for (int i = 1; i <= MiscFieldDialog::FieldCount; ++i)
            out.push_back(pxText(row, i));
        return out;
    }
    // Gives each field a text of its own: numbered("v") is v1 to v18. A value that landed in the
    // wrong field then shows up in the comparison.
    static std::vector<std::string> numbered(const std::string &prefix) {
        std::vector<std::string> out;
        for (int i = 1; i <= MiscFieldDialog::FieldCount; ++i)
            out.push_back(prefix + std::to_string(i));
        return out;
    }

    // Declared before editor_ because the dialog reports through it: members are destroyed in
    // reverse order, so the dialog goes first.
    MiscFieldLink link_;
    std::unique_ptr<MiscFieldEdit> editor_;
};

} // namespace

TEST_P(MiscFieldNamesTest, TheKeysStandInForMissingNamesAndOkWritesAllEighteen) {
    startLoggedOn("ADMIN");
    auto d = openNames();
    EXPECT_EQ(d->windowTitle().toStdString(), " Def Setup Miscellaneous Fields");
    EXPECT_EQ(d->control<QLabel>(MiscFieldDialog::OldHeadingId)->text().toStdString(), "Old Field Name");
    EXPECT_EQ(d->control<QLabel>(MiscFieldDialog::NewHeadingId)->text().toStdString(), "New Field Name");
    // With no name stored, the key itself serves as the name: field 3 shows "Field_3" both as the
    // old name and in its edit.
    for (int i = 1; i <= MiscFieldDialog::FieldCount; ++i) {
        EXPECT_EQ(label(*d, i), fieldKey(i)) << i;
        EXPECT_EQ(edit(*d, i)->text().toStdString(), fieldKey(i)) << i;
    }
    ASSERT_TRUE(ok(*d));
    // The fallback "(missing)" tells an absent key from an empty one. OK on an untouched dialog
    // thus turns the implied names into written ones.
    for (int i = 1; i <= MiscFieldDialog::FieldCount; ++i)
        EXPECT_EQ(ini::profileString("Misc Fields", fieldKey(i), "(missing)"), fieldKey(i)) << i;
    EXPECT_TRUE(pxMisc().RecordCount() == 0) << "no row is touched";
}

TEST_P(MiscFieldNamesTest, ClearedNamesStayEmptyLongOnesStopAt25AndCancelWritesNothing) {
    startLoggedOn("ADMIN");
    {
        auto d = openNames();
        edit(*d, 3)->clear();
        edit(*d, 12)->setText("Badge Title");
        edit(*d, 18)->clear();
        // Field 18 sits on the second page, which has to be in front before the edit can take the
        // focus and the typed keys.
        d->Tabs()->setCurrentIndex(1);
        edit(*d, 18)->setFocus();
        // Thirty characters are typed, 26 letters and 4 digits. The edit takes the first 25, a to
        // y, and drops the rest.
        QTest::keyClicks(edit(*d, 18), QStringLiteral("abcdefghijklmnopqrstuvwxyz0123"));
        EXPECT_EQ(edit(*d, 18)->text().toStdString(), "abcdefghijklmnopqrstuvwxy");
        ASSERT_TRUE(ok(*d));
    }
    EXPECT_EQ(ini::profileString("Misc Fields", "Field_3", "(missing)"), "");
    // Taken after the first dialog's OK, so the comparison at the end covers what the second
    // dialog does and nothing earlier.
    const std::string before = readFile(site.ini());
    {
        auto d = openNames();
        EXPECT_EQ(label(*d, 3), "") << "an empty name is not replaced by its key";
        EXPECT_EQ(label(*d, 12), "Badge Title");
        EXPECT_EQ(label(*d, 18), "abcdefghijklmnopqrstuvwxy");
        EXPECT_EQ(label(*d, 4), "Field_4");
        edit(*d, 4)->setText("Changed");
        d->notify(ui::IdCancel, ui::Notify::Clicked);
        EXPECT_FALSE(d->isVisible());
    }
    EXPECT_EQ(readFile(site.ini()), before) << "Cancel writes nothing";
}

TEST_P(MiscFieldNamesTest, EachPageShowsItsFieldsAndChangingPagesKeepsEveryEdit) {
    startLoggedOn("ADMIN");
    auto d = openNames();
    TTabSheet *tabs = d->Tabs();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0).toStdString(), "Misc Field Names");
    EXPECT_EQ(tabs->tabText(1).toStdString(), "Misc/Badge Field Names");
    // One digit per field, 1 for visible. Qt's isVisible() is also false when a parent is hidden,
    // so the string tells what the front page offers: fields 1 to 10 on the first page, 11 to 18
    // on the second.
    auto shownFields = [&] {
        std::string shown;
        for (int i = 1; i <= MiscFieldDialog::FieldCount; ++i)
            shown += edit(*d, i)->isVisible() ? '1' : '0';
        return shown;
    };
    EXPECT_EQ(shownFields(), "111111111100000000");
    edit(*d, 2)->setText("Department");
    tabs->setCurrentIndex(1);
    EXPECT_EQ(shownFields(), "000000000011111111");
    // Label ids run on from FirstLabelId, so the one 10 further belongs to field 11, the first
    // field of the second page.
    EXPECT_TRUE(d->control(MiscFieldDialog::FirstLabelId + 10)->isVisible());
    EXPECT_FALSE(d->control(MiscFieldDialog::FirstLabelId)->isVisible());
    edit(*d, 15)->setText("Title");
    tabs->setCurrentIndex(0);
    // Field 15 is hidden again here but must still hold its text, since one OK stores the fields
    // of both pages.
    EXPECT_EQ(edit(*d, 15)->text().toStdString(), "Title");
    ASSERT_TRUE(ok(*d));
    EXPECT_EQ(ini::profileString("Misc Fields", "Field_2", ""), "Department");
    EXPECT_EQ(ini::profileString("Misc Fields", "Field_15", ""), "Title");
}

TEST_P(MiscFieldValuesTest, EditingACardWithoutARowShowsEmptyFieldsAndOkCreatesIt) {
    startLoggedOn("FIELDS");
    ini::writeProfileString("Misc Fields", "Field_1", "Department");
    // A default is put in [Card] to show that edit mode ignores it: field 1 must come up empty
    // although this text is there.
    ini::writeProfileString("Card", "Field_1", "a default");
    MiscFieldEdit &e = open(EditDialog::ModeEdit);
    EXPECT_EQ(e.windowTitle().toStdString(), "Edit Miscellaneous Fields");
    EXPECT_EQ(label(e, 1), "Department");
    EXPECT_EQ(label(e, 2), "Field_2");
    EXPECT_EQ(e.control<QLabel>(MiscFieldDialog::OldHeadingId)->text().toStdString(), "");
    EXPECT_EQ(edits(), std::vector<std::string>(18, "")) << "a card without a row has 18 empty values";
    ASSERT_TRUE(ok(e));
    ASSERT_TRUE(miscRow("7").has_value());
    EXPECT_EQ(values(*miscRow("7")), std::vector<std::string>(18, ""));
    // A row was created, yet its eighteen empty values equal what the dialog opened with, so this
    // does not count as a change.
    EXPECT_FALSE(link_.changed);
}

TEST_P(MiscFieldValuesTest, EditingReplacesTheRowAndTellsWhetherAnythingChanged) {
    startLoggedOn("FIELDS");
    addMiscRow("7", numbered("v"));
    addMiscRow("8", numbered("other"));
    struct Case {
        const char *name;
        int field;
        const char *text;
        bool changed;
    };
    // The cases build on each other, because the row keeps what the previous one stored. In the
    // last case field 1 already reads "new 1", and the expected row carries both that and "new
    // 18".
    for (const Case &c : {Case{"unchanged", 0, "", false}, Case{"field 1", 1, "new 1", true},
                          Case{"field 18 on the second page", 18, "new 18", true}}) {
        MiscFieldEdit &e = open(EditDialog::ModeEdit);
        const std::vector<std::string> before = values(*miscRow("7"));
        EXPECT_EQ(edits(), before) << c.name;
        std::vector<std::string> expected = before;
        // Field 0 stands for touching nothing. Otherwise the one-based field number becomes a
        // zero-based index, so field 18 alters expected[17].
        if (c.field) {
            edit(e, c.field)->setText(c.text);
            expected[c.field - 1] = c.text;
        }
        ASSERT_TRUE(ok(e)) << c.name;
        EXPECT_EQ(link_.changed, c.changed) << c.name;
        EXPECT_EQ(values(*miscRow("7")), expected) << c.name;
    }
    EXPECT_EQ(pxMisc().RecordCount(), 2) << "one row per card";
    EXPECT_EQ(values(*miscRow("8")), numbered("other"));
}

TEST_P(MiscFieldValuesTest, ANewCardStartsFromTheDefaultsAndViewWritesNothing) {
    startLoggedOn("FIELDS");
    ini::writeProfileString("Card", "Field_2", "Sales");
    // 29 characters, four more than a field holds; the edit must come up with the first 25.
    ini::writeProfileString("Card", "Field_11", "12345678901234567890123456789");
    {
        MiscFieldEdit &e = open(EditDialog::ModeNew);
        EXPECT_EQ(e.windowTitle().toStdString(), " New Miscellaneous Fields");
        EXPECT_EQ(edit(e, 2)->text().toStdString(), "Sales");
        EXPECT_EQ(edit(e, 11)->text().toStdString(), "1234567890123456789012345") << "25 characters are kept";
        EXPECT_EQ(edit(e, 1)->text().toStdString(), "");
        ASSERT_TRUE(ok(e));
        // The comparison is with the defaults the dialog opened with, not with the absent row:
        // storing "Sales" untouched leaves the flag false, while "Support" typed over it in the
        // next block sets it.
        EXPECT_FALSE(link_.changed);
        ASSERT_TRUE(miscRow("7").has_value());
        EXPECT_STREQ(pxText(*miscRow("7"), 2), "Sales");
    }
    {
        MiscFieldEdit &e = open(EditDialog::ModeNew, "9");
        edit(e, 2)->setText("Support");
        ASSERT_TRUE(ok(e));
        EXPECT_TRUE(link_.changed);
        EXPECT_STREQ(pxText(*miscRow("9"), 2), "Support");
    }
    {
        // This is card 7 again, the number open() falls back to. OK is hidden in this mode, so the
        // dialog is left through Cancel.
        MiscFieldEdit &e = open(EditDialog::ModeView);
        EXPECT_EQ(edit(e, 2)->text().toStdString(), "Sales");
        EXPECT_FALSE(edit(e, 2)->isEnabled());
        EXPECT_FALSE(e.control(ui::IdOk)->isVisible());
        e.notify(ui::IdCancel, ui::Notify::Clicked);
        EXPECT_FALSE(link_.changed);
    }
    // A number that still has a row: the insert is refused and the dialog stays open.
    ui::BoxRecorder boxes;
    MiscFieldEdit &e = open(EditDialog::ModeNew);
    EXPECT_FALSE(ok(e));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // rfind with position 0 tests for a prefix: it looks at the start of the text and nowhere
    // else, so the error number that follows may differ between the engines.
    EXPECT_EQ(boxes.boxes[0].text.rfind("Database error #: ", 0), 0u) << boxes.boxes[0].text;
}

TEST_P(MiscFieldValuesTest, TheDefaultsModeKeepsToTheCardSection) {
    startLoggedOn("FIELDS");
    ini::writeProfileString("Card", "Field_5", "Visitor");
    // A setting of the same section that is no field: it must survive the writing of the eighteen
    // keys.
    ini::writeProfileString("Card", "List Format", "3");
    addMiscRow("7", numbered("row"));
    MiscFieldEdit &e = open(EditDialog::ModeDefaults);
    EXPECT_EQ(e.windowTitle().toStdString(), " Def Miscellaneous Fields");
    EXPECT_EQ(edit(e, 5)->text().toStdString(), "Visitor");
    EXPECT_EQ(edit(e, 1)->text().toStdString(), "") << "the card's row is not read";
    edit(e, 5)->clear();
    e.Tabs()->setCurrentIndex(1);
    edit(e, 17)->setText("Escort");
    e.Tabs()->setCurrentIndex(0);
    ASSERT_TRUE(ok(e));
    EXPECT_TRUE(link_.changed);
    // Cleared and untouched fields are written as empty keys, not left out: Field_5 loses
    // "Visitor" and reads back as "", and the fallback would expose a key that was skipped.
    for (int i = 1; i <= MiscFieldDialog::FieldCount; ++i)
        EXPECT_EQ(ini::profileString("Card", fieldKey(i), "(missing)"), i == 17 ? "Escort" : "") << i;
    EXPECT_EQ(ini::profileString("Card", "List Format", ""), "3");
    EXPECT_EQ(values(*miscRow("7")), numbered("row")) << "no row is written";
    EXPECT_FALSE(miscRow("9").has_value());
    EXPECT_EQ(pxMisc().RecordCount(), 1);
}

TEST_P(MiscFieldValuesTest, ARefusedInsertKeepsTheOldRowAndTheDialogOpen) {
    startLoggedOn("FIELDS");
    addMiscRow("7", numbered("old"));
    MiscFieldEdit &e = open(EditDialog::ModeEdit);
    edit(e, 1)->setText("new");
    {
        // Inserts are refused while this object lives, so the end of the block is what lets the
        // second OK through. refuses() is asserted first, because without a working refusal the
        // rest would prove nothing.
        RefusedInserts refusal(onSqlServer());
        ASSERT_TRUE(refusal.refuses());
        ui::BoxRecorder boxes;
        EXPECT_FALSE(ok(e)) << "the dialog stays open";
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text.rfind("Database error #: ", 0), 0u) << boxes.boxes[0].text;
        // The prefix alone would also accept a box that reports error 0, so the number must be
        // that of a failure.
        EXPECT_NE(boxes.boxes[0].text, "Database error #: 0 has occurred");
        // The old row is deleted before the new one is inserted, so the refusal comes when the row
        // is already gone. Finding it again shows that the two steps are undone together.
        ASSERT_TRUE(miscRow("7").has_value()) << "the delete went back with the insert";
        EXPECT_EQ(values(*miscRow("7")), numbered("old"));
    }
    // Once the table takes rows again, the same OK stores.
    EXPECT_TRUE(ok(e));
    // Nothing was typed between the two OKs: the dialog that stayed open still held "new".
    EXPECT_STREQ(pxText(*miscRow("7"), 1), "new");
}

TEST_P(MiscFieldValuesTest, TheCardEditorOpensTheFieldsByRight) {
    addCard("7", "Card Seven");
    struct Case {
        const char *user;
        bool opens;
        const char *caption;
    };
    for (const Case &c : {Case{"CLERK", false, ""}, Case{"VIEWFIELDS", true, "View Miscellaneous Fields"},
                          Case{"FIELDS", true, "Edit Miscellaneous Fields"}}) {
        // Rights follow the user who logs on, so each case starts the program afresh. The card
        // editor built on the list is a local of the loop body and is already gone when the list
        // is dropped here.
        list_.reset();
        cards_.reset();
        stop();
        openList(c.user);
        ASSERT_TRUE(list_->PrepareEdit("7", EditDialog::ModeEdit));
        TokenEdit card(list_.get(), "7", EditDialog::ModeEdit);
        card.create();
        std::string caption;
        // The driver runs inside CmMiscInfo() once the dialog is open, so it is queued first. It
        // captures locals by reference, which holds because it is used or cleared before they go.
        ui::queueDialogDriver([&](ui::Dialog &d) {
            caption = d.windowTitle().toStdString();
            // In view mode the edits are disabled, so nothing is typed for VIEWFIELDS, and the OK
            // that follows must leave no row.
            if (auto *first = edit(d, 1); first && first->isEnabled())
                first->setText(QString::fromStdString(std::string("by ") + c.user));
            d.notify(ui::IdOk, ui::Notify::Clicked);
        });
        card.CmMiscInfo();
        // The dialog that opens uses up the driver. For CLERK none opens, so the driver stays
        // pending and has to be cleared, or it would run on the next user's dialog.
        EXPECT_EQ(ui::pendingDialogDrivers(), c.opens ? 0u : 1u) << c.user;
        ui::clearDialogDrivers();
        EXPECT_EQ(caption, c.caption) << c.user;
        if (std::string(c.user) == "FIELDS") {
            ASSERT_TRUE(miscRow("7").has_value());
            EXPECT_STREQ(pxText(*miscRow("7"), 1), "by FIELDS");
            EXPECT_FALSE(card.control(ui::IdCancel)->isEnabled()) << "the row is written: Cancel cannot undo it";
        } else {
            EXPECT_FALSE(miscRow("7").has_value()) << c.user;
            EXPECT_TRUE(card.control(ui::IdCancel)->isEnabled()) << c.user;
        }
    }
}

TEST_P(MiscFieldValuesTest, ANewCardsFieldsAreStoredWithTheCardAtOnce) {
    startLoggedOn("FIELDS");
    // The plus sign is not part of the number: the card and its misc row are looked up as "4321"
    // below.
    ini::writeProfileString("Card", "Number", "+4321");
    ini::writeProfileString("Card", "Field_3", "Night shift");
    TokenEdit card(&window());
    card.create();
    ASSERT_EQ(card.Mode(), EditDialog::ModeNew);
    std::string shown;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        shown = edit(d, 3)->text().toStdString();
        edit(d, 4)->setText("Gate B");
        d.notify(ui::IdOk, ui::Notify::Clicked);
    });
    card.CmMiscInfo();
    EXPECT_EQ(shown, "Night shift") << "a new card's fields start from the defaults";
    ASSERT_TRUE(miscRow("4321").has_value());
    EXPECT_STREQ(pxText(*miscRow("4321"), 4), "Gate B");
    pxCardRecord row;
    row.SetText("Number", "4321");
    EXPECT_TRUE(pxCard().Find(row)) << "the card is stored with its fields";
    // The card exists from here on, so the editor goes over from new to edit mode.
    EXPECT_EQ(card.Mode(), EditDialog::ModeEdit);
    EXPECT_FALSE(card.control(ui::IdCancel)->isEnabled());
}

// A new card's fields are written before the card: when the card cannot be stored after them,
// the fields go again (a stale row would also refuse the next try's fields) and the operator is
// told; the editor stays on the new card, which the next try stores with its fields.
TEST_P(MiscFieldValuesTest, ANewCardThatCannotBeStoredLeavesNoFieldsBehind) {
    startLoggedOn("FIELDS");
    // refuse is a factory, not a ready object: the refusal must begin inside the block below,
    // after the editor is open, and not when this array is built.
    struct Case {
        const char *what, *caption;
        std::function<std::unique_ptr<RefusedTable>()> refuse;
    } cases[] = {
        {"the card table refuses the card", " New Card",
         [] { return std::make_unique<RefusedTable>(pxCard()); }},
        {"the index table refuses the card's row: the card is taken back", "cardnum",
         [] { return std::make_unique<RefusedTable>(pxCardByNumber()); }},
    };
    int number = 4321;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases use 4321 and then 4322, since the first one ends by storing its card and would
        // leave the number taken. The number goes into [Card] before the editor is created, which
        // picks it up from there.
        const std::string card = std::to_string(number++);
        ini::writeProfileString("Card", "Number", card);
        TokenEdit editor(&window());
        editor.create();
        ASSERT_EQ(editor.Mode(), EditDialog::ModeNew);
        // The same input serves the refused try and the one after it, so the refusal is what sets
        // them apart.
        auto fields = [](ui::Dialog &d) {
            edit(d, 4)->setText("Gate B");
            d.notify(ui::IdOk, ui::Notify::Clicked);
        };
        {
            const auto refused = c.refuse();
            ASSERT_TRUE(refused->refuses());
            ui::BoxRecorder boxes;
            ui::queueDialogDriver(fields);
            editor.CmMiscInfo();
            // Asserted, not just expected, because front() on an empty vector is undefined. The
            // caption of the first box tells which step was refused: " New Card" for the card
            // table, "cardnum" for the index table.
            ASSERT_FALSE(boxes.boxes.empty()) << "told";
            EXPECT_EQ(boxes.boxes.front().caption, c.caption);
            EXPECT_EQ(boxes.boxes.front().text.rfind("Database error #: ", 0), 0u) << boxes.boxes.front().text;
        }
        EXPECT_FALSE(CardNumberTaken(card));
        EXPECT_FALSE(miscRow(card).has_value()) << "no fields without their card";
        EXPECT_EQ(editor.Mode(), EditDialog::ModeNew);
        EXPECT_TRUE(editor.control(ui::IdCancel)->isEnabled()) << "nothing stored that Cancel could not undo";

        ui::BoxRecorder boxes;
        ui::queueDialogDriver(fields);
        editor.CmMiscInfo();
        // The streamed message is evaluated only when the expectation fails, so front() is not
        // reached while the vector is empty.
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
        EXPECT_TRUE(CardNumberTaken(card)) << "the next try stores the card";
        ASSERT_TRUE(miscRow(card).has_value());
        EXPECT_STREQ(pxText(*miscRow(card), 4), "Gate B");
    }
}

// The parameter picks the engine, false for table files and true for the SQL server. The lambda
// puts that word at the end of the test's name in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Engines, MiscFieldNamesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "SqlServer" : "TableFiles";
                         });
INSTANTIATE_TEST_SUITE_P(Engines, MiscFieldValuesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "SqlServer" : "TableFiles";
                         });
