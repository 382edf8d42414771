#include "custlib/filtered_edits.h"

#include "custlib/edit_rules.h"
#include "platform/ui/dialog.h"

#include <QKeyEvent>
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
        return std::nullopt;
    case Qt::Key_Backspace:
        return QChar(Backspace);
    default:
        break;
    }
    if ((event.modifiers() & Qt::ControlModifier) && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return QChar(static_cast<char16_t>(event.key() - Qt::Key_A + 1));
    if (event.text().isEmpty())
        return std::nullopt;
    return event.text().front();
}

TFilteredEdit::TFilteredEdit(ui::Dialog *parent, int resourceId, int textLimit) {
    if (textLimit > 0)
        setMaxLength(textLimit - 1);
    if (parent)
        parent->adoptControl(resourceId, this);
}

void TFilteredEdit::keyPressEvent(QKeyEvent *event) {
    replacement_.reset();
    if (const auto c = TypedCharacter(*event); c && !EvChar(*c)) {
        event->accept();   // dropped without a sound
        return;
    }
    if (const auto changed = std::exchange(replacement_, std::nullopt)) {
        insert(QString(*changed));   // within the text limit, over any selection
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TFilteredEdit::SelectFaulty(int start, int end) {
    setFocus(Qt::OtherFocusReason);
    const int last = std::min(end, static_cast<int>(text().size()));
    setSelection(start, std::max(0, last - start));
}

bool TNameEdit::EvChar(QChar c) { return NameEditAccepts(c); }

bool TNumEdit::EvChar(QChar c) { return NumEditAccepts(c); }

TPlusNumEdit::TPlusNumEdit(ui::Dialog *parent, int resourceId, int textLimit, bool allowPlus)
    : TFilteredEdit(parent, resourceId, textLimit), allowPlus_(allowPlus) {}

bool TPlusNumEdit::EvChar(QChar c) { return PlusNumEditAccepts(c, allowPlus_); }

bool TimeEdit::EvChar(QChar c) { return TimeEditAccepts(c, text()); }

int TimeEdit::GetMinutes() {
    const TimeCheck check = CheckTime(text());
    if (check.text != text())
        setText(check.text);
    if (check.minutes < 0)
        SelectFaulty(check.faulty.start, check.faulty.end);
    return check.minutes;
}

TDateEdit::TDateEdit(ui::Dialog *parent, int resourceId, int textLimit)
    : TFilteredEdit(parent, resourceId, textLimit), maxLength_(textLimit - 1) {}

bool TDateEdit::EvChar(QChar c) {
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    return DateEditAccepts(c, text(), start, maxLength_);
}

bool TDateEdit::IsValid() {
    const DateCheck check = CheckDate(text(), maxLength_);
    if (check.text != text())
        setText(check.text);
    if (!check.valid)
        SelectFaulty(check.faulty.start, check.faulty.end);
    return check.valid;
}

int TDateEdit::GetMonth() const { return TwoDigitsAt(text(), 0); }
int TDateEdit::GetDay() const { return TwoDigitsAt(text(), 3); }
int TDateEdit::GetYear() const { return TwoDigitsAt(text(), 6); }

TMultiLineEdit::TMultiLineEdit(ui::Dialog *parent, int resourceId, int textLimit)
    : maxLength_(textLimit > 0 ? textLimit - 1 : 0) {
    setTabChangesFocus(true);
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
    QSignalBlocker blocker(this);
    setPlainText(text.left(maxLength_));
    moveCursor(QTextCursor::End);
}

} // namespace orvessa
