/*
 * Lets the user edit a list line in place by laying a single-line edit over it and writing its
 * text back when editing ends. StartEdit fills, places and focuses the line; Enter or losing the
 * focus leads to EndEdit, which replaces the list entry, hides the line and reports the change.
 * The editing_ flag ties the two together, so one edit is written back once although hiding the
 * line takes its focus again. Meanwhile the line's key, mouse and focus handlers let QLineEdit act
 * first, then read the selection back and push it out of the protected characters.
 */
#include "custlib/edit_list.h"

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_layout.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace orvessa {

// ---- TEditListBoxLine ----

TEditListBoxLine::TEditListBoxLine(TEditList *list, QWidget *parent) : QLineEdit(parent), list_(list) {
    setObjectName(QStringLiteral("control%1").arg(ControlId));
    setFrame(false);
    setAcceptDrops(false);
    setGeometry(0, 0, 0, 0);
    hide();
}

void TEditListBoxLine::SetProtectedRange(int start, int end) {
    // Negative or reversed arguments collapse to an empty range, so protectedStart_ <=
    // protectedEnd_ holds for the code that reads them.
    protectedStart_ = std::max(start, 0);
    protectedEnd_ = std::max(end, protectedStart_);
}

std::pair<int, int> TEditListBoxLine::ClampSelection(int anchor, int caret, int protectedStart, int protectedEnd) {
    // The range is half-open: with 0 to 14 protected, position 13 moves to 14 while 14 itself is
    // editable and stays.
    const auto isProtected = [&](int position) { return position >= protectedStart && position < protectedEnd; };
    return {isProtected(anchor) ? protectedEnd : anchor, isProtected(caret) ? protectedEnd : caret};
}

int TEditListBoxLine::SelectionStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

// The caret sits at one end of a selection, so the other end is the anchor. With 14 to 20 selected
// and the caret at 14, the anchor is 20.
void TEditListBoxLine::UpdateAnchor() {
    const int caret = cursorPosition();
    if (!hasSelectedText())
        anchor_ = caret;
    else
        anchor_ = caret == selectionStart() ? selectionEnd() : selectionStart();
}

void TEditListBoxLine::FixSelection() {
    // A text shorter than the label has no position protectedEnd_, so the range is cut to the
    // text's length.
    const int end = std::min<int>(protectedEnd_, static_cast<int>(text().size()));
    const int caret = cursorPosition();
    const auto [anchor, newCaret] = ClampSelection(anchor_, caret, protectedStart_, end);
    if (anchor == anchor_ && newCaret == caret)
        return;
    anchor_ = anchor;
    if (anchor == newCaret)
        setCursorPosition(newCaret);
    else
        setSelection(anchor, newCaret - anchor);
}

// Compares the leading characters with those from before the event and, on a difference, takes
// back the whole edit, including any part of it behind the label.
void TEditListBoxLine::KeepProtectedText(const QString &before, int caretBefore) {
    const int kept = std::min<int>(protectedEnd_, static_cast<int>(before.size()));
    if (text().left(kept) == before.left(kept))
        return;
    setText(before);
    setCursorPosition(caretBefore);
}

void TEditListBoxLine::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The edit is written back before the dialog handles the key.
        if (list_)
            list_->EndEdit();
        // An ignored key event goes on to the parent widget, which is how the key gets past this
        // line.
        event->ignore();
        return;
    }
    // At the first editable position Backspace would remove the label's last character, so
    // QLineEdit never sees it.
    if (event->key() == Qt::Key_Backspace && SelectionStart() == protectedEnd_) {
        event->accept();
        return;
    }
    const QString before = text();
    const int caretBefore = cursorPosition();
    QLineEdit::keyPressEvent(event);
    KeepProtectedText(before, caretBefore);
    UpdateAnchor();
    FixSelection();
}

void TEditListBoxLine::keyReleaseEvent(QKeyEvent *event) {
    QLineEdit::keyReleaseEvent(event);
    UpdateAnchor();
    FixSelection();
}

void TEditListBoxLine::mousePressEvent(QMouseEvent *event) {
    QLineEdit::mousePressEvent(event);
    UpdateAnchor();
    FixSelection();
}

void TEditListBoxLine::mouseReleaseEvent(QMouseEvent *event) {
    // A middle-button paste lands where the mouse is, which may be inside the label.
    const QString before = text();
    const int caretBefore = cursorPosition();
    QLineEdit::mouseReleaseEvent(event);
    KeepProtectedText(before, caretBefore);
    UpdateAnchor();
    FixSelection();
}

void TEditListBoxLine::mouseDoubleClickEvent(QMouseEvent *event) {
    QLineEdit::mouseDoubleClickEvent(event);
    UpdateAnchor();
    FixSelection();
}

void TEditListBoxLine::mouseMoveEvent(QMouseEvent *event) {
    QLineEdit::mouseMoveEvent(event);
    // Without the left button the mouse is not dragging a selection, so there is nothing to
    // correct.
    if (event->buttons() & Qt::LeftButton) {
        UpdateAnchor();
        FixSelection();
    }
}

void TEditListBoxLine::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    UpdateAnchor();
    FixSelection();
}

void TEditListBoxLine::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    if (list_)
        list_->EndEdit();
}

void TEditListBoxLine::contextMenuEvent(QContextMenuEvent *event) { event->accept(); }

void TEditListBoxLine::dropEvent(QDropEvent *event) { event->ignore(); }

// ---- TEditList ----

TEditList::TEditList(ui::Dialog *parent, int resourceId) : ui::ListBox(parent, resourceId) {
    // Being a child of the viewport, the line shares the coordinates visualRect answers in and can
    // take that rectangle unchanged.
    line_ = new TEditListBoxLine(this, viewport());
    SetupWindow();
}

TEditList::TEditList(QWidget *parent, int id, int x, int y, int width, int height) : ui::ListBox(parent) {
    setProperty(ui::ControlIdProperty, id);
    setGeometry(x, y, width, height);
    line_ = new TEditListBoxLine(this, viewport());
    SetupWindow();
}

// The line is deleted later, by the base class destructors, and might then lose the focus;
// detaching it first keeps focusOutEvent from calling a list that is half gone.
TEditList::~TEditList() { line_->Detach(); }

void TEditList::SetupWindow() { line_->setFont(font()); }

void TEditList::SetProtectedLength(int length) { line_->SetProtectedRange(0, length); }

void TEditList::mouseDoubleClickEvent(QMouseEvent *event) {
    ui::ListBox::mouseDoubleClickEvent(event);
    StartEdit();
}

void TEditList::StartEdit() {
    const int index = GetSelIndex();
    if (index < 0)
        return;
    // Set before the focus moves, since EndEdit does nothing without it.
    editing_ = true;
    line_->setText(GetString(index));
    line_->setGeometry(visualRect(Lines().index(index)));
    line_->show();
    line_->selectAll();
    line_->setFocus(Qt::OtherFocusReason); // the line moves the selection behind its label
}

void TEditList::EndEdit() {
    if (!editing_)
        return;
    const int index = GetSelIndex();
    if (index < 0)
        return;
    // Cleared before the line is hidden: hiding takes the focus away, focusOutEvent calls EndEdit
    // again, and that call must return at the top.
    editing_ = false;
    const QString text = line_->text();
    if (IsSorted()) {
        // In a sorted list the new text may belong elsewhere, so the selection follows the index
        // AddString answers.
        DeleteString(index);
        SetSelIndex(AddString(text));
    } else {
        InsertString(text, index);
        DeleteString(index + 1);
        SetSelIndex(index);
    }
    line_->hide();
    line_->setGeometry(0, 0, 0, 0);
    emit edited();
    // The nearest enclosing dialog is told, by the list's own control id; without one the signal
    // alone reports the edit.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *dialog = qobject_cast<ui::Dialog *>(w)) {
            dialog->notify(property(ui::ControlIdProperty).toInt(), ui::Notify::Changed);
            break;
        }
    }
}

} // namespace orvessa
