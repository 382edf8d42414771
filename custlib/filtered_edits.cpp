/*
 * Filters what goes into single-line edits, one character at a time, through each class's EvChar
 * rule. Keys are tested directly; pasted, dropped and composed text first runs through AsTyped,
 * which plays the typing on a copy and refuses the whole text at the first bad character. During
 * that run typing_ holds the copy, and TypingText, TypingStart and TypingSelected answer from it,
 * so one rule serves both cases. The time and date edits add checks that rewrite the text and
 * select the faulty part. A separate multi-line edit has no character rule and just enforces its
 * length.
 */
#include "custlib/filtered_edits.h"

#include "custlib/edit_rules.h"
#include "platform/ui/dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <algorithm>
#include <utility>

namespace orvessa {

using namespace edit_rules;

std::optional<QChar> TypedCharacter(const QKeyEvent &event) {
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        // No character means that EvChar is not asked and the key goes on to the normal handling.
        return std::nullopt;
    case Qt::Key_Backspace:
        return QChar(Backspace);
    default:
        break;
    }
    // Letters map to 1 for A up to 26 for Z, whatever text the event itself carries.
    if ((event.modifiers() & Qt::ControlModifier) && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return QChar(static_cast<char16_t>(event.key() - Qt::Key_A + 1));
    if (event.text().isEmpty())
        return std::nullopt;
    return event.text().front();
}

TFilteredEdit::TFilteredEdit(ui::Dialog *parent, int resourceId, int textLimit) {
    // One place of the limit belongs to the terminator: a limit of 9 allows 8 characters. With 0,
    // QLineEdit's own maximum stays.
    if (textLimit > 0)
        setMaxLength(textLimit - 1);
    if (parent)
        parent->adoptControl(resourceId, this);
}

// EvChar decides first; an accepted key then becomes a paste, the replacement character EvChar
// left behind, or an ordinary QLineEdit key, in that order.
void TFilteredEdit::keyPressEvent(QKeyEvent *event) {
    replacement_.reset();
    if (const auto c = TypedCharacter(*event); c && !EvChar(*c)) {
        event->accept();   // dropped without a sound
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        replacement_.reset();
        paste();
        event->accept();
        return;
    }
    // Taking the replacement also clears it, so it cannot leak into the next key.
    if (const auto changed = std::exchange(replacement_, std::nullopt)) {
        insert(QString(*changed));   // within the text limit, over any selection
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TFilteredEdit::paste() {
    if (!isReadOnly())
        InsertAsTyped(QGuiApplication::clipboard()->text());
}

void TFilteredEdit::contextMenuEvent(QContextMenuEvent *event) {
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    // The menu's Paste is the action wired to QLineEdit::paste (by name in older Qt releases);
    // it is wired here instead.
    for (QAction *action : menu->actions())
        if (disconnect(action, SIGNAL(triggered()), this, SLOT(paste())) ||
            disconnect(action, &QAction::triggered, this, &QLineEdit::paste))
            connect(action, &QAction::triggered, this, &TFilteredEdit::paste);
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TFilteredEdit::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        // The selection paste, filtered like the clipboard's.
        if (!isReadOnly()) {
            // The selected text stays: without this, the insertion would replace it.
            deselect();
            InsertAsTyped(QGuiApplication::clipboard()->text(QClipboard::Selection));
        }
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TFilteredEdit::dropEvent(QDropEvent *event) {
    const QString dropped = event->mimeData()->text();
    // Text moved within the edit already passed; so do drops the edit would not take.
    if (event->source() == this || dropped.isNull() || isReadOnly()) {
        QLineEdit::dropEvent(event);
        return;
    }
    // The rule has to see the text around the drop position rather than the caret, and a drop
    // replaces no selection, hence the 0.
    const auto typed = AsTyped(dropped, Typing{text(), cursorPositionAt(event->position().toPoint()), 0});
    if (!typed) {
        QApplication::beep();
        event->ignore();
        QDragLeaveEvent leave;
        QLineEdit::dragLeaveEvent(&leave);   // takes the drop caret away
        return;
    }
    // QLineEdit reads the text from the event's mime data, so the filtered text needs an event of
    // its own.
    QMimeData asTyped;
    asTyped.setText(*typed);
    QDropEvent drop(event->position(), event->possibleActions(), &asTyped, event->buttons(), event->modifiers());
    drop.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&drop);
    // The drag source learns the outcome from the original event, so action and acceptance are
    // copied back to it.
    event->setDropAction(drop.dropAction());
    event->setAccepted(drop.isAccepted());
}

void TFilteredEdit::inputMethodEvent(QInputMethodEvent *event) {
    if (!event->commitString().isEmpty() && !isReadOnly()) {
        // A commit without a replacement range goes over the selection, so the trial run has to
        // remove the same characters.
        const int selected = event->replacementLength() == 0 ? selectionLength() : 0;
        if (event->replacementStart() != 0 || event->replacementLength() != 0 ||
            !AsTyped(event->commitString(), Typing{text(), TypingStart(), selected})) {
            // Composed text is typing: refused whole and silently, like a dropped key. A
            // replacement of the text around the caret is not checked, so it is refused too.
            QInputMethodEvent preeditOnly(event->preeditString(), event->attributes());
            QLineEdit::inputMethodEvent(&preeditOnly);
            event->accept();
            return;
        }
    }
    QLineEdit::inputMethodEvent(event);
}

QString TFilteredEdit::TypingText() const { return typing_ ? typing_->text : text(); }

int TFilteredEdit::TypingStart() const {
    if (typing_)
        return typing_->start;
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

int TFilteredEdit::TypingSelected() const { return typing_ ? typing_->selected : selectionLength(); }

// Types the characters one by one into typing_ and collects what each would insert. In an empty
// date edit of length 8, "12/5" passes, but "125" is refused at the 5, because the copy then holds
// "12" with the caret at 2.
std::optional<QString> TFilteredEdit::AsTyped(const QString &pasted, Typing from) {
    typing_ = std::move(from);
    QString result;
    bool refused = false;
    for (const QChar c : pasted) {
        replacement_.reset();
        // Typed, a control character edits or does nothing; it never becomes text.
        if (c.category() == QChar::Other_Control || !EvChar(c)) {
            refused = true;
            break;
        }
        // EvChar may have chosen another character through InsertInstead; both the copy and the
        // result get that one.
        const QChar typed = replacement_.value_or(c);
        result += typed;
        Typing &t = *typing_;
        // The first character replaces the selection; with selected at 0 afterwards, later ones
        // remove nothing.
        t.text.remove(t.start, t.selected);
        t.selected = 0;
        // A full copy stops growing as the edit would, though the remaining characters are still
        // tested.
        if (t.text.size() < maxLength())
            t.text.insert(t.start++, typed);
    }
    // Reached after a refusal too, so the Typing functions answer for the real text again.
    replacement_.reset();
    typing_.reset();
    if (refused)
        return std::nullopt;
    return result;
}

void TFilteredEdit::InsertAsTyped(const QString &pasted) {
    const auto typed = AsTyped(pasted, Typing{text(), TypingStart(), selectionLength()});
    if (!typed) {
        QApplication::beep();
        return;
    }
    // An empty insert still removes a selection; with neither text nor selection there is nothing
    // to do.
    if (!typed->isEmpty() || hasSelectedText())
        insert(*typed);   // within the text limit, over any selection
}

void TFilteredEdit::SelectFaulty(int start, int end) {
    setFocus(Qt::OtherFocusReason);
    // The range may reach past the text: for "1/" a failed date check gives 0 to 8, and 2
    // characters are selected.
    const int last = std::min(end, static_cast<int>(text().size()));
    setSelection(start, std::max(0, last - start));
}

bool TNameEdit::EvChar(QChar c) { return NameEditAccepts(c); }

bool TNumEdit::EvChar(QChar c) { return NumEditAccepts(c); }

TPlusNumEdit::TPlusNumEdit(ui::Dialog *parent, int resourceId, int textLimit, bool allowPlus)
    : TFilteredEdit(parent, resourceId, textLimit), allowPlus_(allowPlus) {}

bool TPlusNumEdit::EvChar(QChar c) { return PlusNumEditAccepts(c, allowPlus_); }

// During a paste of "12:30" the colon is judged against "12", not against the edit's old contents.
bool TimeEdit::EvChar(QChar c) { return TimeEditAccepts(c, TypingText()); }

int TimeEdit::GetMinutes() {
    const TimeCheck check = CheckTime(text());
    // Rewritten before the selection is made, because setText would drop it and the faulty range
    // counts in the corrected text.
    if (check.text != text())
        setText(check.text);
    if (check.minutes < 0)
        SelectFaulty(check.faulty.start, check.faulty.end);
    return check.minutes;
}

TDateEdit::TDateEdit(ui::Dialog *parent, int resourceId, int textLimit)
    : TFilteredEdit(parent, resourceId, textLimit), maxLength_(textLimit - 1) {}

bool TDateEdit::EvChar(QChar c) {
    return DateEditAccepts(c, TypingText(), TypingStart(), maxLength_);
}

bool TDateEdit::IsValid() {
    const DateCheck check = CheckDate(text(), maxLength_);
    if (check.text != text())
        setText(check.text);
    if (!check.valid)
        SelectFaulty(check.faulty.start, check.faulty.end);
    return check.valid;
}

// These read fixed positions of the current text, so "1/5" has to be padded by IsValid first.
int TDateEdit::GetMonth() const { return TwoDigitsAt(text(), 0); }
int TDateEdit::GetDay() const { return TwoDigitsAt(text(), 3); }
// A date without a year answers 0, the same as year 00.
int TDateEdit::GetYear() const { return TwoDigitsAt(text(), 6); }

TMultiLineEdit::TMultiLineEdit(ui::Dialog *parent, int resourceId, int textLimit)
    : maxLength_(textLimit > 0 ? textLimit - 1 : 0) {
    setTabChangesFocus(true);
    // Checking after each change covers typing and pasting alike, at the cost of cutting the text
    // afterwards instead of refusing it.
    connect(this, &QPlainTextEdit::textChanged, this, &TMultiLineEdit::keepWithinLimit);
    if (parent)
        parent->adoptControl(resourceId, this);
}

void TMultiLineEdit::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Inside a dialog Enter would press the default button; here it breaks the line.
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// The edit holds no more than its limit, whether typed or pasted.
void TMultiLineEdit::keepWithinLimit() {
    const QString text = toPlainText();
    if (maxLength_ <= 0 || text.size() <= maxLength_)
        return;
    // Keeps setPlainText from emitting textChanged, which would call this function again from
    // within itself.
    QSignalBlocker blocker(this);
    setPlainText(text.left(maxLength_));
    // setPlainText leaves the cursor at the start; at the end the user can go on from the cut.
    moveCursor(QTextCursor::End);
}

} // namespace orvessa
