#include "custlib/filtered_edits.h"
#include "platform/ui/dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvessa;
using ui::ControlKind;

namespace {

enum { NameId = 101, NumId, PlusId, NoPlusId, TimeId, DateId, ShortDateId, NotesId };

const ui::DialogResource scheduleResource{
    900,
    "Schedule",
    {
        {NameId, ControlKind::Edit},
        {NumId, ControlKind::Edit},
        {PlusId, ControlKind::Edit},
        {NoPlusId, ControlKind::Edit},
        {TimeId, ControlKind::Edit},
        {DateId, ControlKind::Edit},
        {ShortDateId, ControlKind::Edit},
        {NotesId, ControlKind::MultiLineEdit},
        {ui::IdOk, ControlKind::DefaultButton, "OK"},
    }};

// The schedule dialog's edits: a 5-digit number, hh:mm, and dates of both lengths.
class ScheduleDialog : public ui::Dialog {
public:
    ScheduleDialog() : ui::Dialog(nullptr, scheduleResource) {}
    TNameEdit *name = new TNameEdit(this, NameId, 21);
    TNumEdit *number = new TNumEdit(this, NumId, 5);
    TPlusNumEdit *plus = new TPlusNumEdit(this, PlusId, 6, true);
    TPlusNumEdit *noPlus = new TPlusNumEdit(this, NoPlusId, 6, false);
    TimeEdit *time = new TimeEdit(this, TimeId, 6);
    TDateEdit *date = new TDateEdit(this, DateId, 11);
    TDateEdit *shortDate = new TDateEdit(this, ShortDateId, 6);
    TMultiLineEdit *notes = new TMultiLineEdit(this, NotesId, 12);
};

class FilteredEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    ScheduleDialog dialog;
};

TEST_F(FilteredEditTest, EditsReplaceTheDialogsControls) {
    EXPECT_EQ(dialog.control(NumId), dialog.number);
    EXPECT_EQ(dialog.control<TDateEdit>(DateId), dialog.date);
}

TEST_F(FilteredEditTest, RefusedKeystrokesAreDropped) {
    QTest::keyClicks(dialog.name, "Door (A) @\"1\"[2]\\`");
    EXPECT_EQ(dialog.name->text(), "Door A 12");

    QTest::keyClicks(dialog.number, "1-2.a3");
    EXPECT_EQ(dialog.number->text(), "123");
    QTest::keyClicks(dialog.number, "456");
    EXPECT_EQ(dialog.number->text(), "1234") << "text limit 5 holds 4 characters";
    QTest::keyClick(dialog.number, Qt::Key_Backspace);
    EXPECT_EQ(dialog.number->text(), "123");

    QTest::keyClicks(dialog.plus, "+12-");
    EXPECT_EQ(dialog.plus->text(), "+12");
    QTest::keyClicks(dialog.noPlus, "+12");
    EXPECT_EQ(dialog.noPlus->text(), "12");
}

TEST_F(FilteredEditTest, ClipboardShortcutsAreControlCharacters) {
    QApplication::clipboard()->setText("x9");
    QTest::keyClick(dialog.number, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dialog.number->text(), "") << "a number edit drops Ctrl+V";
    QTest::keyClick(dialog.name, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dialog.name->text(), "x9") << "a name edit passes it";
}

TEST_F(FilteredEditTest, TimeEdit) {
    QTest::keyClicks(dialog.time, "9::05");
    EXPECT_EQ(dialog.time->text(), "9:05") << "a second colon is dropped";
    EXPECT_EQ(dialog.time->GetMinutes(), 545);
    EXPECT_EQ(dialog.time->text(), "09:05");

    struct Case {
        const char *text;
        const char *selected;
    };
    for (const Case c : {Case{"24:00", "24"}, Case{"12:60", "60"}, Case{"", ""}, Case{"7", "7"}}) {
        dialog.number->setFocus();
        dialog.time->setText(c.text);
        EXPECT_EQ(dialog.time->GetMinutes(), -1) << c.text;
        EXPECT_TRUE(dialog.time->hasFocus()) << c.text;
        EXPECT_EQ(dialog.time->selectedText(), c.selected) << c.text;
    }
}

TEST_F(FilteredEditTest, DateEditKeystrokes) {
    QTest::keyClicks(dialog.date, "123");
    EXPECT_EQ(dialog.date->text(), "12") << "no third digit at the end";
    QTest::keyClicks(dialog.date, "/31/98/");
    EXPECT_EQ(dialog.date->text(), "12/31/98");
    dialog.date->setText("12");
    dialog.date->setCursorPosition(0);
    QTest::keyClick(dialog.date, '/');
    EXPECT_EQ(dialog.date->text(), "12") << "no separator at position 0";

    QTest::keyClicks(dialog.shortDate, "12/3/");
    EXPECT_EQ(dialog.shortDate->text(), "12/3") << "mm/dd takes one separator";
}

TEST_F(FilteredEditTest, DateEditChecks) {
    struct Case {
        TDateEdit *edit;
        const char *typed;
        bool valid;
        const char *text;
        const char *selected;
    };
    const Case cases[] = {
        {dialog.date, "1/5", true, "01/05", ""},
        {dialog.date, "1-5-98", true, "01/05/98", ""},
        {dialog.date, "12/25/2001", false, "12/25/2001", "12/25/2001"},
        {dialog.date, "02/29/97", false, "02/29/97", "29"},
        {dialog.date, "02/29/96", true, "02/29/96", ""},
        {dialog.date, "13/01/98", false, "13/01/98", "13"},
        {dialog.date, "", true, "", ""},
        {dialog.shortDate, "02/29", true, "02/29", ""},
    };
    for (const auto &c : cases) {
        dialog.number->setFocus();
        c.edit->setText(c.typed);
        EXPECT_EQ(c.edit->IsValid(), c.valid) << c.typed;
        EXPECT_EQ(c.edit->text(), c.text) << c.typed;
        if (!c.valid) {
            EXPECT_TRUE(c.edit->hasFocus()) << c.typed;
            EXPECT_EQ(c.edit->selectedText(), c.selected) << c.typed;
        }
    }
    dialog.date->setText("1-5-98");
    ASSERT_TRUE(dialog.date->IsValid());
    EXPECT_EQ(dialog.date->GetMonth(), 1);
    EXPECT_EQ(dialog.date->GetDay(), 5);
    EXPECT_EQ(dialog.date->GetYear(), 98);
}

TEST_F(FilteredEditTest, MultiLineEditBreaksLinesOnEnter) {
    dialog.notes->setFocus();
    QTest::keyClicks(dialog.notes, "ab");
    QTest::keyClick(dialog.notes, Qt::Key_Return);
    QTest::keyClicks(dialog.notes, "cd");
    EXPECT_EQ(dialog.notes->toPlainText(), "ab\ncd");
    EXPECT_TRUE(dialog.isVisible()) << "Enter did not press OK";
    QTest::keyClicks(dialog.notes, "efghijklmn");
    EXPECT_EQ(dialog.notes->toPlainText(), "ab\ncdefghij") << "text limit 12";
}

} // namespace
