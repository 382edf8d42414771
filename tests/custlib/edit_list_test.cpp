/*
 * Drives a list box whose lines can be edited in place, using simulated clicks and keys. A
 * double-click lays a line edit over the row, a protected label at the start of the line stays out
 * of reach, and losing the focus or pressing Enter writes the text back and notifies the dialog.
 * The fixture holds one unsorted list with labels and one sorted list without, and counts the
 * notifications of both in a single counter.
 */
#include "custlib/edit_list.h"
#include "platform/ui/dialog.h"
#include "tests/platform/ui/selection_on_delete.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvessa;
using ui::ControlKind;

namespace {

constexpr int Templates = 177, Sorted = 178, TemplateText = 170;
constexpr int LabelLength = 14; // "Template 00 : "

const ui::DialogResource kResource{7700,
                                   "Badging",
                                   {{Templates, ControlKind::ListBox},
                                    {Sorted, ControlKind::ListBox, "", ui::StyleSorted},
                                    {TemplateText, ControlKind::Edit},
                                    {ui::IdOk, ControlKind::DefaultButton, "OK"},
                                    {ui::IdCancel, ControlKind::PushButton, "Cancel"}}};

class EditListTest : public ::testing::Test {
protected:
    // The lists are filled and the responders set before the dialog is created. The window is then
    // made active because focus changes, which end an edit, reach just the active window's
    // widgets.
    void SetUp() override {
        templates->SetProtectedLength(LabelLength);
        templates->AddStrings({"Template 00 : front", "Template 01 : back", "Template 02 : "});
        sorted->AddStrings({"Beta", "Delta", "Gamma"});
        dialog.respond(Templates, ui::Notify::Changed, [this] { ++changes; });
        dialog.respond(Sorted, ui::Notify::Changed, [this] { ++changes; });
        dialog.create();
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();
    }
    void TearDown() override { ui::clearDialogDrivers(); }

    // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
    // list widget.
    void doubleClick(TEditList *list, int row) {
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->Lines().index(row)).center());
    }
    QLineEdit &line() { return templates->EditLine(); }
    // Moves the focus to an unrelated edit, which ends a running line edit; the events are
    // processed so that the write-back is done on return.
    void focusElsewhere() {
        dialog.control(TemplateText)->setFocus();
        QApplication::processEvents();
    }

    // The dialog comes first because members are initialised in this order and both lists are
    // built on it.
    ui::Dialog dialog{nullptr, kResource};
    TEditList *templates = new TEditList(&dialog, Templates);
    TEditList *sorted = new TEditList(&dialog, Sorted);
    int changes = 0;
};

} // namespace

// Each end is raised to the label length on its own, and the direction is kept: anchor 20 with
// caret 3 becomes 20 and 14, still a backward selection.
TEST(EditListLine, ClampSelectionMovesProtectedEndsBehindTheLabel) {
    struct Case {
        int anchor, caret;
        std::pair<int, int> result;
    } cases[] = {
        {16, 18, {16, 18}}, {3, 5, {14, 14}}, {0, 20, {14, 20}}, {20, 3, {20, 14}}, {14, 14, {14, 14}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TEditListBoxLine::ClampSelection(c.anchor, c.caret, 0, LabelLength), c.result)
            << c.anchor << "," << c.caret;
    EXPECT_EQ(TEditListBoxLine::ClampSelection(0, 0, 0, 0), std::make_pair(0, 0)) << "no label";
}

TEST_F(EditListTest, DoubleClickLaysTheEditOverTheLineWithTheLabelOutOfReach) {
    doubleClick(templates, 1);
    ASSERT_TRUE(templates->IsEditing());
    EXPECT_TRUE(line().isVisible());
    EXPECT_EQ(line().geometry(), templates->visualRect(templates->Lines().index(1)));
    EXPECT_EQ(line().text(), "Template 01 : back");
    EXPECT_EQ(line().selectionStart(), LabelLength) << "select-all leaves the label out";
    EXPECT_EQ(line().selectedText(), "back");

    // Backspace with the selection starting at the label's end does nothing.
    QTest::keyClick(&line(), Qt::Key_Backspace);
    EXPECT_EQ(line().text(), "Template 01 : back");
    // Typing over the selection replaces only the editable part.
    QTest::keyClicks(&line(), "rear");
    EXPECT_EQ(line().text(), "Template 01 : rear");
    // Home, then Shift+End, Delete at the label's end deletes what follows it.
    QTest::keyClick(&line(), Qt::Key_Home);
    // Home stops at position 14, the first one behind the label, so the Delete that follows takes
    // the "r" of "rear".
    EXPECT_EQ(line().cursorPosition(), LabelLength);
    QTest::keyClick(&line(), Qt::Key_Delete);
    EXPECT_EQ(line().text(), "Template 01 : ear");
    QTest::keyClick(&line(), Qt::Key_End);
    // Selecting backwards from the end at 17 also stops at 14, which leaves the three letters
    // "ear".
    QTest::keyClick(&line(), Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(line().selectionStart(), LabelLength);
    EXPECT_EQ(line().selectedText(), "ear");

    // A click into the label puts the caret behind it.
    QTest::mouseClick(&line(), Qt::LeftButton, {}, QPoint(line().fontMetrics().horizontalAdvance("Tem"), 5));
    EXPECT_EQ(line().cursorPosition(), LabelLength);
}

TEST_F(EditListTest, NothingTheUserDoesChangesTheLabel) {
    doubleClick(templates, 0);
    QTest::keyClick(&line(), Qt::Key_End);
    for (auto [key, modifiers] : {std::pair{Qt::Key_Backspace, Qt::ControlModifier}, {Qt::Key_U, Qt::ControlModifier},
                                  {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Backspace, Qt::NoModifier}}) {
        // Eight presses are more than the five letters of "front", so the key keeps being pressed
        // after the editable part is empty.
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(&line(), key, modifiers);
        EXPECT_TRUE(line().text().startsWith("Template 00 : ")) << line().text().toStdString();
    }
    EXPECT_EQ(line().text(), "Template 00 : ");

    // A word that starts inside the label: deleting it back would take the label along.
    focusElsewhere();
    // With two characters protected, "Be" is the label and "ta" the editable part. Ctrl+Backspace
    // would delete back to the word's start at 0, so the whole keystroke is refused and "ta" stays
    // too.
    sorted->SetProtectedLength(2);
    doubleClick(sorted, 0);
    QTest::keyClick(&sorted->EditLine(), Qt::Key_End);
    QTest::keyClick(&sorted->EditLine(), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(sorted->EditLine().text(), "Beta");

    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), line().mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&line(), &menu);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no context menu";
}

TEST_F(EditListTest, LosingTheFocusWritesTheLineBackAndTellsTheDialogOnce) {
    doubleClick(templates, 2);
    QTest::keyClicks(&line(), "visitor");
    focusElsewhere();
    EXPECT_FALSE(templates->IsEditing());
    EXPECT_FALSE(line().isVisible());
    EXPECT_EQ(templates->GetString(2), "Template 02 : visitor");
    EXPECT_EQ(templates->GetCount(), 3);
    EXPECT_EQ(templates->GetSelIndex(), 2) << "an unsorted list keeps the line's place";
    // Seven typed letters give one notification: it belongs to the end of the edit, not to each
    // keystroke.
    EXPECT_EQ(changes, 1);

    doubleClick(templates, 0);
    focusElsewhere();
    EXPECT_EQ(changes, 2) << "an edit without a change still tells the dialog";
    EXPECT_EQ(templates->GetString(0), "Template 00 : front");
}

TEST_F(EditListTest, SortedListMovesTheChangedLineAndKeepsItSelected) {
    doubleClick(sorted, 0);
    // This list has no protected label, so Ctrl+A takes the whole of "Beta" and typing replaces
    // it.
    QTest::keyClick(&sorted->EditLine(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&sorted->EditLine(), "Omega");
    focusElsewhere();
    // The order is now Delta, Gamma, Omega: the edited line went from index 0 to 2 and the
    // selection went with it.
    EXPECT_EQ(sorted->GetString(2), "Omega");
    EXPECT_EQ(sorted->GetSelIndex(), 2);
    EXPECT_EQ(sorted->GetString(0), "Delta");
}

TEST_F(EditListTest, EmptyListStartsNoEdit) {
    templates->ClearList();
    QTest::mouseDClick(templates->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(templates->IsEditing());
    EXPECT_EQ(changes, 0);
}

TEST_F(EditListTest, EnterKeepsTheEditWhenItClosesTheDialog) {
    ui::ListData lines;
    // The bound buffer receives the list's lines when the dialog closes with OK. The open edit
    // must be written back before that transfer, or the buffer would hold the old "back".
    dialog.transferBuffer().bind(Templates, lines);
    doubleClick(templates, 1);
    QTest::keyClicks(&line(), "loading dock");
    QTest::keyClick(&line(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isRunning()) << "Enter still presses the default button";
    EXPECT_EQ(dialog.closeCode(), ui::IdOk);
    ASSERT_EQ(lines.items.size(), 3u);
    EXPECT_EQ(lines.items[1], "Template 01 : loading dock");
    // Enter and the closing that follows count as one end of the edit, so the dialog is told once.
    EXPECT_EQ(changes, 1);
}

TEST(EditList, DeletingTheSelectedLineLeavesNoLineSelected) {
    // The shared check is given a way to build this list on a dialog and a way to read its
    // selected text.
    test::expectDeletesLeaveNoOtherLineSelected(
        "edit list", ControlKind::ListBox, [](ui::Dialog &d, int id) { return new TEditList(&d, id); },
        [](TEditList &b) { return b.GetSelString(); });
}
