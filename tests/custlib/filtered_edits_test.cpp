/*
 * Runs the filtering edits inside a real dialog and feeds them text by each route a user has:
 * keys, paste, context menu, drop and input method. Single keystrokes that break an edit's rule
 * are dropped, whereas text arriving as one piece is taken or refused as a whole. Further tests
 * cover the checks made on finished input, where a refused time or date takes the focus and
 * selects the faulty part. The tests share one fixture that shows and activates the dialog first.
 */
#include "custlib/filtered_edits.h"
#include "platform/ui/dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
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
    // The base class is set up from the resource before the member initialisers below run; each
    // edit then takes the place of the control with its id.
    ScheduleDialog() : ui::Dialog(nullptr, scheduleResource) {}
    // The number after the id is the text limit, one more than the characters the edit holds: 21
    // here means 20.
    TNameEdit *name = new TNameEdit(this, NameId, 21);
    TNumEdit *number = new TNumEdit(this, NumId, 5);
    TPlusNumEdit *plus = new TPlusNumEdit(this, PlusId, 6, true);
    TPlusNumEdit *noPlus = new TPlusNumEdit(this, NoPlusId, 6, false);
    TimeEdit *time = new TimeEdit(this, TimeId, 6);
    // Limit 11 leaves 10 characters and so a date with a year; limit 6 in the next edit leaves 5,
    // which is mm/dd.
    TDateEdit *date = new TDateEdit(this, DateId, 11);
    TDateEdit *shortDate = new TDateEdit(this, ShortDateId, 6);
    TMultiLineEdit *notes = new TMultiLineEdit(this, NotesId, 12);
};

class FilteredEditTest : public ::testing::Test {
protected:
    // Several tests check hasFocus and send shortcuts, which need an active window. Activation may
    // come late from the window system, so the set-up waits for it and stops the test if it fails.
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
    // The refused characters vanish one by one and the rest stays, spaces included, which leaves
    // "Door A 12".
    QTest::keyClicks(dialog.name, "Door (A) @\"1\"[2]\\`");
    EXPECT_EQ(dialog.name->text(), "Door A 12");

    QTest::keyClicks(dialog.number, "1-2.a3");
    EXPECT_EQ(dialog.number->text(), "123");
    // Three of the four places are taken, so the 4 still fits and the 5 and 6 are cut off by the
    // limit.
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
    // Ctrl+V reaches the rule as control character 22. The number rule refuses it, so no paste
    // starts; the name rule lets it through, and the clipboard text is then judged itself.
    QApplication::clipboard()->setText("x9");
    QTest::keyClick(dialog.number, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dialog.number->text(), "") << "a number edit drops Ctrl+V";
    QTest::keyClick(dialog.name, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dialog.name->text(), "x9") << "a name edit passes it";
}

// The ways text reaches an edit other than typing, each through the widget's own handling.
enum class Way { PasteSlot, PasteKey, ContextMenu, Drop };

// Sends the text to the edit by the given route; the edit must be a TFilteredEdit. A failed ASSERT
// leaves just this helper, so the calling test goes on to its next check.
void PutText(QLineEdit *edit, const QString &text, Way way) {
    switch (way) {
    case Way::PasteSlot:
        QApplication::clipboard()->setText(text);
        // QLineEdit::paste is not virtual, so a call through the base pointer would bypass the
        // filtering version.
        static_cast<TFilteredEdit *>(edit)->paste();
        break;
    case Way::PasteKey:
        QApplication::clipboard()->setText(text);
        // Shift+Insert pastes without producing a control character, so this route also works for
        // the edits that drop Ctrl+V.
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Way::ContextMenu: {
        QApplication::clipboard()->setText(text);
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(2, 2), edit->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(edit, &menuEvent);
        // The menu is looked up as the active popup, so it has to open without blocking the
        // sendEvent above.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction *pasteAction = nullptr;
        // Matched by its beginning because Qt can add the shortcut to the action's text.
        for (QAction *action : menu->actions())
            if (action->text().startsWith("&Paste"))
                pasteAction = action;
        ASSERT_NE(pasteAction, nullptr);
        pasteAction->trigger();
        // A menu left open would still be the active popup when the next row looks for its own.
        menu->close();
        break;
    }
    case Way::Drop: {
        QMimeData data;
        data.setText(text);
        // The drop point lies at the right end, so the text goes in behind whatever the edit
        // holds. The event is sent through QObject because event() is public there, and the
        // virtual call still reaches the edit's own handling.
        QDropEvent drop(QPointF(edit->width() - 2, edit->height() / 2), Qt::CopyAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        // The application delivers a drop only while a drag runs; the edit's own handling
        // is the same either way.
        static_cast<QObject *>(edit)->event(&drop);
        break;
    }
    }
}

// Pasted or dropped text goes in only when each of its characters would be typed.
TEST_F(FilteredEditTest, PastedAndDroppedTextMeetsTheTypingRule) {
    struct Case {
        QLineEdit *edit;
        QString text;
        QString expected;
    };
    // One bad character refuses the whole text: "1.5" pasted leaves the number edit empty, where
    // typing it would leave "15". For names, a tab or an escape inside the text is refused too,
    // although the keystroke rule passes control characters.
    const Case cases[] = {
        {dialog.number, "123", "123"},
        {dialog.number, "abc", ""},
        {dialog.number, "1.5", ""},
        {dialog.number, "-12", ""},
        {dialog.number, "12\n", ""},
        {dialog.number, "123456", "1234"},   // the text limit cuts as for typing
        {dialog.plus, "+12", "+12"},
        {dialog.noPlus, "+12", ""},
        {dialog.name, "Door North 2", "Door North 2"},
        {dialog.name, "Net@APM", ""},
        {dialog.name, "Door (A)", ""},
        {dialog.name, "Back\\Door", ""},
        {dialog.name, "Door\r", ""},
        {dialog.name, "Door\n", ""},
        {dialog.name, "A\tB", ""},
        {dialog.name, QString("A") + QChar(0x1B), ""},
        {dialog.name, QString("A") + QChar(0x7F), ""},
        {dialog.time, "12:30", "12:30"},
        {dialog.time, "1::2", ""},
        {dialog.time, "12.30", ""},
        {dialog.date, "12/31/98", "12/31/98"},
        {dialog.date, "1-5", "1-5"},
        {dialog.date, "123", ""},             // no third digit at the end
        {dialog.date, "/12", ""},             // no separator at position 0
        {dialog.date, "12/25/2001", ""},
        {dialog.date, "12.31", ""},
        {dialog.shortDate, "12/3/", ""},      // mm/dd takes one separator
        {dialog.shortDate, "12/31", "12/31"},
    };
    for (const Way way : {Way::PasteSlot, Way::PasteKey, Way::ContextMenu, Way::Drop}) {
        for (const Case &c : cases) {
            // Each row starts from an empty edit, since the date and time rules depend on the text
            // already present.
            c.edit->clear();
            c.edit->setFocus();
            PutText(c.edit, c.text, way);
            EXPECT_EQ(c.edit->text().toStdString(), c.expected.toStdString()) << "way " << static_cast<int>(way) << ": " << c.text.toStdString();
        }
    }
}

TEST_F(FilteredEditTest, RefusedPasteLeavesTheTextAsItWas) {
    dialog.name->setText("Door");
    // Selects the "oo" of "Door". The refused paste must leave this selection standing, because
    // the accepted one afterwards replaces it.
    dialog.name->setSelection(1, 2);
    QApplication::clipboard()->setText("@");
    dialog.name->setFocus();
    QTest::keyClick(dialog.name, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dialog.name->text(), "Door");
    EXPECT_EQ(dialog.name->selectedText(), "oo");
    QApplication::clipboard()->setText("ee");
    QTest::keyClick(dialog.name, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dialog.name->text(), "Deer") << "an accepted paste goes over the selection";
    // The paste and the removal of the selection it replaced are undone in one step.
    dialog.name->undo();
    EXPECT_EQ(dialog.name->text(), "Door");
}

// Text an input method composes is typing: a refused character keeps the whole of it out.
TEST_F(FilteredEditTest, ComposedTextMeetsTheTypingRule) {
    struct Case {
        QLineEdit *edit;
        QString committed;
        QString expected;
    };
    // The first row commits a letter outside ASCII, which a name accepts. With "1a" the valid
    // digit is lost as well, because the commit is judged as one piece.
    const Case cases[] = {
        {dialog.name, QString(QChar(0xE9)), QString(QChar(0xE9))},
        {dialog.name, "@", ""},
        {dialog.name, "A\rB", ""},
        {dialog.number, "12", "12"},
        {dialog.number, "1a", ""},
    };
    for (const Case &c : cases) {
        c.edit->clear();
        c.edit->setFocus();
        // An input method delivers its text in an event of its own and not as key presses, so a
        // filter on keys alone would miss it.
        QInputMethodEvent commit;
        commit.setCommitString(c.committed);
        QApplication::sendEvent(c.edit, &commit);
        EXPECT_EQ(c.edit->text().toStdString(), c.expected.toStdString()) << c.committed.toStdString();
    }
}

// The date rule looks at the caret: a paste is judged where it goes in.
TEST_F(FilteredEditTest, PasteIntoADateIsJudgedAtTheCaret) {
    struct Case {
        const char *text;
        int selectionStart;
        int selected;
        const char *pasted;
        const char *expected;
    };
    // The pasted characters are judged one after another as if typed. For "12/3" + "1/9", the 1
    // completes the day, the slash is the second separator and the 9 starts the year. For "12/3" +
    // "12", the 1 would fit but the 2 would be a third digit, so nothing goes in.
    const Case cases[] = {
        {"12/31/98", 3, 2, "30", "12/30/98"},
        {"12/31", 5, 0, "/98", "12/31/98"},
        {"12/31/98", 8, 0, "/", "12/31/98"},    // no separator from position 6 on
        {"12/3", 4, 0, "1/9", "12/31/9"},
        {"12/3", 4, 0, "12", "12/3"},           // the third digit of the day
        {"12", 0, 0, "/", "12"},
        {"12", 1, 0, "345", "13452"},           // typing inside the text is free
    };
    for (const Case &c : cases) {
        dialog.date->setText(c.text);
        // A length of 0 selects nothing and just places the caret.
        dialog.date->setSelection(c.selectionStart, c.selected);
        QApplication::clipboard()->setText(c.pasted);
        dialog.date->paste();
        EXPECT_EQ(dialog.date->text(), c.expected) << c.text << " + " << c.pasted;
    }
}

TEST_F(FilteredEditTest, TimeEdit) {
    QTest::keyClicks(dialog.time, "9::05");
    EXPECT_EQ(dialog.time->text(), "9:05") << "a second colon is dropped";
    // Besides returning 9 * 60 + 5 = 545, GetMinutes writes the padded time back into the edit.
    EXPECT_EQ(dialog.time->GetMinutes(), 545);
    EXPECT_EQ(dialog.time->text(), "09:05");

    struct Case {
        const char *text;
        const char *selected;
    };
    for (const Case c : {Case{"24:00", "24"}, Case{"12:60", "60"}, Case{"", ""}, Case{"7", "7"}}) {
        // The focus is moved away first, so that finding it on the time edit shows that the
        // refusal brought it there.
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
    // Both slashes inside the date are accepted; the last one would stand at position 8, behind
    // the year, and is dropped.
    QTest::keyClicks(dialog.date, "/31/98/");
    EXPECT_EQ(dialog.date->text(), "12/31/98");
    dialog.date->setText("12");
    dialog.date->setCursorPosition(0);
    QTest::keyClick(dialog.date, '/');
    EXPECT_EQ(dialog.date->text(), "12") << "no separator at position 0";

    // Four of the five places are taken, so it is the date rule and not the text limit that stops
    // the second slash.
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
    // IsValid does more than test: it pads a good date in the edit, and for a bad one it takes the
    // focus and selects the faulty part.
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
    // The parts are read after IsValid has turned the text into 01/05/98, where month, day and
    // year have fixed places.
    dialog.date->setText("1-5-98");
    ASSERT_TRUE(dialog.date->IsValid());
    EXPECT_EQ(dialog.date->GetMonth(), 1);
    EXPECT_EQ(dialog.date->GetDay(), 5);
    EXPECT_EQ(dialog.date->GetYear(), 98);
}

TEST_F(FilteredEditTest, MultiLineEditBreaksLinesOnEnter) {
    dialog.notes->setFocus();
    QTest::keyClicks(dialog.notes, "ab");
    // The dialog has a default button, so a Return passed on by the edit would press OK and close
    // it.
    QTest::keyClick(dialog.notes, Qt::Key_Return);
    QTest::keyClicks(dialog.notes, "cd");
    EXPECT_EQ(dialog.notes->toPlainText(), "ab\ncd");
    EXPECT_TRUE(dialog.isVisible()) << "Enter did not press OK";
    // The limit of 12 leaves 11 characters, with the line break counted as one: 2 + 1 + 8, which
    // ends the text at "j".
    QTest::keyClicks(dialog.notes, "efghijklmn");
    EXPECT_EQ(dialog.notes->toPlainText(), "ab\ncdefghij") << "text limit 12";
}

} // namespace
