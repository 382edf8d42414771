#pragma once
// The kit's filtered edits. Each takes the place of an edit of its dialog and drops unwanted
// keystrokes silently as they are typed (rules in edit_rules.h). Pasted or dropped text goes in
// only when each of its characters, typed in turn, would pass; otherwise none of it goes in and
// the edit beeps. Control characters (line breaks, tabs) never go in. The time and date edits
// also check and normalise their text when the dialog asks, and on failure focus themselves and
// select the faulty part, leaving the message to the dialog.
//
// The text limit is the buffer size including the terminator, so the edit holds at most
// textLimit - 1 characters (0: no limit).
#include <QLineEdit>
#include <QPlainTextEdit>
#include <optional>

namespace orvessa {

namespace ui {
class Dialog;
}

// The character a key press would type, as the character message carries it: Ctrl with a
// letter gives its control code; keys the dialog handles (Enter, Escape, Tab) and keys that
// type nothing (arrows, Delete) give none and are never filtered.
std::optional<QChar> TypedCharacter(const QKeyEvent &event);

// Shared by the single-line edits: adopts the dialog control and runs EvChar on each key.
class TFilteredEdit : public QLineEdit {
    Q_OBJECT
public:
    TFilteredEdit(ui::Dialog *parent, int resourceId, int textLimit);

    // True when the character goes on to the control; EvChar may call InsertInstead to have
    // another character typed in its place. A rule that looks at the text reads it through
    // TypingText, TypingStart and TypingSelected, which during a paste answer for the text as
    // the pasted characters before this one have left it.
    virtual bool EvChar(QChar c) = 0;

    // Pastes the clipboard through EvChar (see above). Hides QLineEdit::paste, which would not
    // filter; the paste keys and the context menu's Paste come here too.
    void paste();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    // Within EvChar: the accepted key types c instead of its own character.
    void InsertInstead(QChar c) { replacement_ = c; }
    // Focuses the control and selects characters [start, end).
    void SelectFaulty(int start, int end);

    QString TypingText() const;
    // The caret, or the start of the selection the character is typed over.
    int TypingStart() const;
    int TypingSelected() const;

private:
    struct Typing {
        QString text;
        int start = 0;
        int selected = 0;
    };
    // What goes in when text is typed at the caret character by character; nothing when the
    // edit's rule refuses one of its characters or it holds a control character.
    std::optional<QString> AsTyped(const QString &text, Typing from);
    // Inserts text at the caret as typed, or beeps and leaves the edit as it was.
    void InsertAsTyped(const QString &text);

    std::optional<QChar> replacement_;
    std::optional<Typing> typing_;
};

class TNameEdit : public TFilteredEdit {
    Q_OBJECT
public:
    using TFilteredEdit::TFilteredEdit;
    bool EvChar(QChar c) override;
};

class TNumEdit : public TFilteredEdit {
    Q_OBJECT
public:
    using TFilteredEdit::TFilteredEdit;
    bool EvChar(QChar c) override;
};

class TPlusNumEdit : public TFilteredEdit {
    Q_OBJECT
public:
    TPlusNumEdit(ui::Dialog *parent, int resourceId, int textLimit, bool allowPlus);
    bool EvChar(QChar c) override;

private:
    bool allowPlus_;
};

class TimeEdit : public TFilteredEdit {
    Q_OBJECT
public:
    using TFilteredEdit::TFilteredEdit;
    bool EvChar(QChar c) override;
    // Minutes since midnight, or -1 (focus and selection on the faulty part).
    int GetMinutes();
};

class TDateEdit : public TFilteredEdit {
    Q_OBJECT
public:
    TDateEdit(ui::Dialog *parent, int resourceId, int textLimit);
    bool EvChar(QChar c) override;
    // Normalises the text ("1/5" becomes "01/05"); an empty date is valid.
    bool IsValid();
    // Meaningful after IsValid() returned true for a non-empty text.
    int GetMonth() const;
    int GetDay() const;
    int GetYear() const;

private:
    int maxLength_;
};

// Accepts everything; Enter starts a new line even inside a dialog.
class TMultiLineEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    TMultiLineEdit(ui::Dialog *parent, int resourceId, int textLimit);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void keepWithinLimit();
    int maxLength_;
};

} // namespace orvessa
