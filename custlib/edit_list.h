#pragma once
// TEditList: a list box whose lines the user edits in place. A double-click lays a one-line
// edit (TEditListBoxLine) exactly over the selected line; when the edit loses the focus its
// text replaces the line and the dialog hears "changed" from the list, once per edit. There
// is no cancel: whatever takes the focus away commits, and so does Enter before the dialog
// acts on it, so a dialog closed with Enter keeps the edit.
//
// The edit can protect the first characters of every line (a label such as "Template 00 : "):
// the caret and the selection stay behind them, Backspace cannot reach into them, nothing
// the user types, pastes or drops changes them, and the edit has no context menu.
#include "platform/ui/list_controls.h"

#include <QLineEdit>
#include <utility>

namespace orvessa {

class TEditList;

class TEditListBoxLine : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int ControlId = 1234;

    TEditListBoxLine(TEditList *list, QWidget *parent);

    void SetProtectedRange(int start, int end);
    int ProtectedStart() const { return protectedStart_; }
    int ProtectedEnd() const { return protectedEnd_; }
    // The list goes before its line; a line without a list commits nothing.
    void Detach() { list_ = nullptr; }

    // Moves (anchor, caret) out of the protected range: a protected end goes to the first
    // editable position. Answers the new pair.
    static std::pair<int, int> ClampSelection(int anchor, int caret, int protectedStart, int protectedEnd);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The end of the selection that stays put while the caret moves.
    void UpdateAnchor();
    void FixSelection();
    int SelectionStart() const;
    // Puts the text back when an edit reached into the protected characters.
    void KeepProtectedText(const QString &before, int caretBefore);

    TEditList *list_;
    int anchor_ = 0; // Qt keeps the anchor; this is it as last read
    int protectedStart_ = 0;
    int protectedEnd_ = 0;
};

class TEditList : public ui::ListBox {
    Q_OBJECT
public:
    // Takes the place of the dialog's list box with that id.
    TEditList(ui::Dialog *parent, int resourceId);
    // A list placed by the caller.
    TEditList(QWidget *parent, int id, int x, int y, int width, int height);
    ~TEditList() override;

    // Characters at the start of every line that the edit does not let the user change.
    void SetProtectedLength(int length);
    TEditListBoxLine &EditLine() const { return *line_; }
    bool IsEditing() const { return editing_; }

    void StartEdit();
    void EndEdit();

signals:
    // One per completed edit (also sent to the dialog as the list's "changed").
    void edited();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void SetupWindow();

    TEditListBoxLine *line_;
    bool editing_ = false;
};

} // namespace orvessa
