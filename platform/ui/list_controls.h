#pragma once
// List and combo boxes with the operations the suite's dialogs use on them: add (in order
// when the box sorts), insert, delete, find and select by text, read the selection. Indexes
// count from 0; ListError answers a refused operation or "none".
//
// Sorting and searching ignore letter case, as the list box styles do: a sorted box places
// each added text after the texts that compare equal or lower; a prefix search takes the first
// entry that begins with the text, starting after the given index and wrapping round.
//
// Only what the user does notifies (the selection signals); the operations below notify
// nobody, as a box's own messages do not.
//
// Deleting the selected line leaves no line selected, however the line goes; a line deleted
// above it moves the selection up with its line.
#include "platform/ui/list_model.h"

#include <QComboBox>
#include <QListView>
#include <QStringList>
#include <vector>

namespace orvessa::ui {

class Dialog;

inline constexpr int ListError = -1;

// Copies text into a caller's buffer of size bytes as UTF-8, cut at a character boundary so
// it never overflows; answers the bytes written (without the terminator), ListError when the
// buffer has no room at all.
int copyToBuffer(const QString &text, char *buffer, int size);

// Qt's views hand the current line, and in single selection the selection, to a neighbour when
// that line is removed; an operator would then act on a line never picked. A view calls this
// from its rowsAboutToBeRemoved before its base class does, which then finds nothing to move.
void dropCurrentLineIfRemoved(QAbstractItemView &view, const QModelIndex &parent, int first, int last);

class ListBox : public QListView {
    Q_OBJECT
public:
    explicit ListBox(QWidget *parent = nullptr);
    // Takes the place of the dialog's list box with that id, keeping its sorting, selection
    // mode and size.
    ListBox(Dialog *dialog, int resourceId);

    ListModel &Lines() const { return *lines_; }
    void SetSorted(bool sorted) { sorted_ = sorted; }
    bool IsSorted() const { return sorted_; }
    bool IsMultipleSelection() const;

    // The index the text got.
    int AddString(const QString &text);
    // Adds in one step what AddString would add one by one; answers the count added.
    int AddStrings(const QStringList &texts);
    // At the index (-1 or the count: at the end), never sorted; the index, or ListError.
    int InsertString(const QString &text, int index);
    // The count left, or ListError.
    int DeleteString(int index);
    void ClearList();
    int GetCount() const { return lines_->size(); }
    // Empty for an index outside the list.
    QString GetString(int index) const;
    int GetStringLen(int index) const;

    // Single selection: the selected index, or ListError. Multiple selection: the focused line.
    int GetSelIndex() const;
    // Single selection only: selects the line (an index outside the list clears the
    // selection); answers the index, or ListError.
    int SetSelIndex(int index);
    QString GetSelString() const;
    int GetSelString(char *buffer, int size) const;
    // Single selection only: selects the first line after start that begins with the text;
    // its index, or ListError with the selection unchanged.
    int SetSelString(const QString &prefix, int start = -1);
    int FindString(const QString &prefix, int start = -1) const;
    int FindExactString(const QString &text, int start = -1) const;

    // Multiple selection.
    int GetSelCount() const;
    std::vector<int> GetSelIndexes() const;
    int SetSel(int index, bool select);

    // The width in pixels the lines' text can be scrolled across (0: the lines' own width).
    void SetHorizontalExtent(int pixels);
    int GetHorizontalExtent() const { return extent_; }
    // One tab stop, in dialog units from the line's left (0: none): a line's text after its
    // first tab is drawn from there on, out of sight when the stop lies past the box's edge.
    void SetTabStop(int dialogUnits);
    int TabStopPixels() const;

signals:
    // The user changed the selection, or double-clicked a line.
    void selChanged();
    void lineDoubleClicked(int index);

protected:
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int first, int last) override;

private:
    int sortedPosition(const QString &text) const;
    ListModel *lines_;
    bool sorted_ = false;
    int extent_ = 0;
    int tabStopUnits_ = 0;
};

class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget *parent = nullptr);
    // Takes the place of the dialog's combo box with that id, keeping its kind (editable or
    // drop-down list), sorting, edit limit and size.
    ComboBox(Dialog *dialog, int resourceId);

    ListModel &Lines() const { return *lines_; }
    void SetSorted(bool sorted) { sorted_ = sorted; }
    bool IsSorted() const { return sorted_; }
    // Characters the user may type into the edit field (0: no limit). A longer line chosen
    // from the list still shows whole, as the platform's boxes show it.
    void LimitText(int characters);
    int TextLimit() const;

    int AddString(const QString &text);
    int AddStrings(const QStringList &texts);
    int InsertString(const QString &text, int index);
    // Deleting the selected line selects none and empties the edit field.
    int DeleteString(int index);
    // Empties the list and the edit field.
    void ClearList();
    int GetCount() const { return lines_->size(); }
    QString GetString(int index) const;
    int GetStringLen(int index) const;

    int GetSelIndex() const { return currentIndex(); }
    int SetSelIndex(int index);
    // The selected line's text.
    QString GetSelString() const;
    int GetSelString(char *buffer, int size) const;
    int SetSelString(const QString &prefix, int start = -1);
    int FindString(const QString &prefix, int start = -1) const;
    int FindExactString(const QString &text, int start = -1) const;

    // The edit field (editable boxes) or the selected text.
    QString GetText() const { return currentText(); }
    void SetText(const QString &text);

    // Wide enough for eight characters and an icon, whatever the lines (the dialog gives the
    // width); a long list is never measured.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QSize contentsLengthSize() const;
    // Qt makes the drop-down list when it is first needed (shown, or asked for).
    bool popupMade() const;
    int sortedPosition(const QString &text) const;
    // The edit shows the selected line whole, past the typing limit if need be.
    void showWholeLine();
    // Once the user's editing brings the text within the limit, the limit holds again.
    void restoreTypingLimit();
    // Inserts without selecting: a box whose list was empty selects nothing and keeps its text.
    void insertQuietly(int index, const QStringList &texts);
    // A combo box would select a neighbour of a removed selected line; this one selects none.
    void dropSelectionIfRemoved(const QModelIndex &parent, int first, int last);
    ListModel *lines_;
    bool sorted_ = false;
    int limit_ = 0;
    struct Measured {
        QSize size, icon;
        int length = 0;
    };
    mutable Measured hint_;
    mutable QSize minimumHint_;
};

} // namespace orvessa::ui
