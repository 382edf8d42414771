#pragma once
// TListBoxWind: the row list of the configuration programs' list dialogs and editors. A report
// list view that offers what a list box offers (add, insert, delete, find and select rows by
// text) while it shows each row in columns: a row is one text, fields separated by the
// separator (a tab unless set otherwise), column n showing field n. It draws its rows itself,
// in four colours (0 background, 1 text, 2 selected background, 3 selected text), two blanks
// before each cell and "..." where a field does not fit, and it keeps its columns filling its
// width.
//
// Rows hold at most 259 characters. The texts of the columns are made from the row's text when
// they are drawn or asked for; nothing is kept per cell.
//
// A flat table view of rows of one height, placed by arithmetic: the view's (hidden) row header
// holds no section per row, so adding or removing a row costs no pass over the other rows (a
// header walks and re-adds every section on each change, a tree view lays out every row again),
// and a list of tens of thousands of rows takes one move after another.
//
// TNStringListBoxWind: rows that carry a string object (not owned: it must outlive its row);
// every column shows a field of the object's text.
#include "custlib/list_box_wind_model.h"

#include <QAbstractItemDelegate>
#include <QColor>
#include <QHeaderView>
#include <QTableView>
#include <array>
#include <cstdint>
#include <vector>

class nstring;

namespace orvessa {

namespace ui {
class Dialog;
}

class TListBoxWind;

// Widths of the characters of the window's font, read once per font: measuring a row's text
// takes no allocation and no shaping.
class CharWidthTable {
public:
    void SetFont(const QFont &font);
    int Width(QChar c) const;
    int Width(QStringView text) const;

private:
    QFont font_;
    std::array<int, 256> latin1_{};
};

// Draws one cell as DrawRow says: opaque from the cell's left edge to the row's right edge,
// the text left, right or centred, or its beginning and "..." when it does not fit.
class ListBoxWindDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    explicit ListBoxWindDelegate(TListBoxWind &window);

    // What a cell shows in a column of that width: the text as drawn (its beginning and "..."
    // when it does not fit) and where it starts, from the cell's left edge.
    struct Shown {
        QString text;
        int x = 0;
    };
    Shown LayOut(QStringView cellText, int columnWidth, int alignment) const;
    // cellText begins with the two blanks.
    void DrawCell(QPainter &dc, const QRect &cell, int rowRight, QStringView cellText, int alignment) const;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TListBoxWind &window_;
};

class TListBoxWind : public QTableView {
    Q_OBJECT
public:
    static constexpr int MaxRowText = 259;
    static constexpr int SeparatorLength = 19;
    static constexpr int HorizontalExtent = 600;
    static constexpr int NewColumnWidth = 100;
    enum Alignment { AlignLeft = 0, AlignRight = 1, AlignCentre = 2 };
    enum Colour { Background = 0, Text = 1, SelectedBackground = 2, SelectedText = 3 };

    // What the drawing operations get of a row.
    struct DrawItem {
        int row = -1;
        QRect rect; // the whole row, all columns
        bool selected = false;
        bool focused = false;
    };

    explicit TListBoxWind(int id);
    TListBoxWind(QWidget *parent, int id, int x, int y, int width, int height);
    // Takes the place of the dialog's control with that id; the resource's placeholder style
    // may ask for several selections (StyleMultiSelect) or sorted rows (StyleSorted).
    TListBoxWind(ui::Dialog *parent, int resourceId);
    ~TListBoxWind() override;

    virtual void ODADrawEntire(QPainter &dc, const DrawItem &item);
    virtual void ODAFocus(QPainter &dc, const DrawItem &item);
    virtual void ODASelect(QPainter &dc, const DrawItem &item);

    virtual int AddString(const QString &text);
    // As AddString for each text, in one insertion where the rows are not sorted.
    int AddStrings(const QStringList &texts);
    // The same; the texts move into the rows.
    int AddStrings(QStringList &&texts);
    virtual void ClearList();
    // The row count left, or -1 when nothing was deleted.
    virtual int DeleteString(int row);
    // A hook for derived windows: -1.
    virtual int FindData(std::intptr_t data, int start) const;
    // The first row after start whose whole text is the text (any case), wrapping round.
    virtual int FindString(const QString &text, int start) const;
    virtual int GetCount() const;
    int GetHorizontalExtent() const { return HorizontalExtent; }
    // 0 when the row cannot be read.
    virtual std::intptr_t GetItemData(int row) const;
    // -1 when none is selected or the window takes several selections.
    virtual int GetSelIndex() const;
    // The selected row's text in that column, at most size - 1 bytes and a terminator; -1 when
    // none is selected or the window takes several selections.
    virtual int GetSelString(char *buffer, int size, int column) const;
    // The row's whole text into a buffer of MaxRowText + 1; -1 for a row that does not exist.
    virtual int GetString(char *buffer, int row) const;
    virtual QString GetString(int row) const;
    // Its index (-1: at the end), or -2 when the text is longer than MaxRowText.
    virtual int InsertString(const QString &text, int row);
    virtual int SetItemData(int row, std::intptr_t data);
    // Single selection: selects, focuses and shows the row; 1, or -1.
    virtual int SetSelIndex(int row);
    // A row whose texts the window asks for (EvGetDispInfo); outside 0..count it goes last.
    virtual int InsertData(std::intptr_t data, int row);
    // n columns with an empty title, 100 wide, left aligned, at 0..n-1.
    virtual bool InsertColumns(int n);
    // One column, or all for a negative one.
    virtual void AutoSizeColumns(int column);
    // Runs SetupWindow once (showing the window does it too).
    virtual void Create();
    virtual void DrawRow(const DrawItem &item, QPainter &dc);
    virtual int GetColumnTitleWidth(int column) const;
    virtual int GetColumnAlignment(int column) const;
    virtual std::vector<int> GetColumnWidths() const;
    virtual int TotalColumnWidth() const;
    virtual void Init();
    // The text of a cell that has none of its own: column n above 0 is field n of the row's
    // text; column 0 is left to derived windows.
    virtual void EvGetDispInfo(int row, int column, QString &out) const;
    // A negative width leaves its column; below the widest character sets that; above the
    // window's width sets half of it.
    virtual void SetColumnWidths(const std::vector<int> &widths);
    virtual bool SetColor(const QColor &colour, int index);
    virtual void SetTextColor(const QColor &colour);
    virtual void SetBkColor(const QColor &colour);
    // Nested: every SetRedraw(false) needs its SetRedraw(true) before the window draws again.
    virtual void SetRedraw(bool on);
    // Single selection: the first row after start that begins with the text (any case), no
    // wrap; its index, or -1.
    virtual int SetSelString(const QString &text, int start);
    // 1 to 19 characters; false, and no change, otherwise.
    virtual bool SetSeparator(const QString &separator);
    // Field n of the text (nullptr: the text of the previous call); false, out empty, when the
    // text has no field n.
    virtual bool GetField(const QString *text, int n, QString &out);
    virtual void FitLastColumn();
    // A column's width changes: the columns keep filling the window.
    virtual void EvHeaderItemChanging(int column);
    virtual bool HitTest(const QPoint &point) const;
    virtual int GetColumnCount() const;

    // The list view's own column and cell operations.
    int InsertColumn(int index, const QString &title, int width, int alignment = AlignLeft);
    bool DeleteColumn(int index);
    // The text the cell holds: the row's own text for column 0, else what EvGetDispInfo gives.
    QString GetItemText(int row, int column) const;
    // What DrawRow draws in the cell before any shortening: two blanks, then field 0 of the
    // row's text in column 0 and the cell's own text in the others.
    QString CellText(int row, int column) const;

    // The column header.
    QHeaderView *header() const { return horizontalHeader(); }

    // Where the rows lie: every row as high as RowHeight, the first at the top.
    QModelIndex indexAt(const QPoint &point) const override;
    QRect visualRect(const QModelIndex &index) const override;
    // Shown as the table view shows a cell: the same hints, the same horizontal adjustment.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    // The row under a viewport height, or -1 above the first and below the last.
    int rowAt(int y) const;
    // A row's top in the viewport.
    int rowViewportPosition(int row) const;
    int RowHeight() const;

    // Several selections.
    bool IsSingleSelection() const { return selectionMode() == SingleSelection; }
    int GetSelCount() const;
    std::vector<int> GetSelIndexes() const;
    int SetSel(int row, bool select);

    const QColor &Color(int index) const { return colours_[static_cast<std::size_t>(index)]; }
    const QString &Separator() const { return separator_; }
    int WidestFirstField() const { return widestFirstField_; }
    int RedrawDepth() const { return redrawDepth_; }
    const CharWidthTable &CharWidths() const { return charWidths_; }
    // Field n of a text, without a copy; empty when there is none.
    QStringView FieldOf(QStringView text, int n, bool *exists = nullptr) const;

signals:
    void columnClicked(int column);

protected:
    virtual void SetupWindow();
    // Each row in view as DrawRow draws it, the space below the rows in the background colour.
    void paintEvent(QPaintEvent *event) override;
    void drawRow(QPainter *painter, const QRect &rect, int row) const;
    // Home and End go to the first and last row; Left and Right scroll the columns; Up, Down,
    // PageUp and PageDown move by a row or a page.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int verticalOffset() const override;
    // The headers and scroll ranges as the table view lays them out, with the rows' height in
    // place of the row header's length.
    void updateGeometries() override;
    // A press or a drag over rows: every row from the one under the rectangle's top to the one
    // under its bottom, whole; nothing when a corner is off the rows.
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void rowsInserted(const QModelIndex &parent, int first, int last) override;
    void reset() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int first, int last) override;
    ListBoxWindModel &Model() const { return *model_; }
    // True while a row with its own text shows field n of that text in column n (the base
    // EvGetDispInfo); a window whose EvGetDispInfo shows other texts answers false.
    virtual bool CellsAreOwnFields() const { return true; }
    int SortedPosition(const QString &text) const;

private:
    void Build();
    void NoteFirstField(QStringView text);
    int FirstColumnWidth() const;
    void SetRowHeight();
    int ContentWidth(int column) const;
    // ContentWidth of the columns from first on, the rows walked once.
    std::vector<int> ContentWidths(int first) const;
    int CellTextWidth(int row, int column) const;
    int FittedWidth(int column, int widestText) const;
    void DividerDoubleClicked(int column);
    void SectionResized(int column);
    // The row count changed: the scroll ranges follow, the rows below the change move.
    void RowsChanged();

    ListBoxWindModel *model_;
    ListBoxWindDelegate *delegate_;
    CharWidthTable charWidths_;
    std::array<QColor, 4> colours_;
    QString separator_;
    QString splitText_;     // the text GetField splits
    int widestFirstField_ = 0;
    int redrawDepth_ = 0;
    int widthAttribute_ = 0; // the width it was made with
    bool sorted_ = false;
    bool created_ = false;
    bool fitting_ = false;  // the columns are being refitted
    int lastColumnFill_ = 0; // what fitting added to the last column
    bool laying_ = false;    // updateGeometries is running
};

class TNStringListBoxWind : public TListBoxWind {
    Q_OBJECT
public:
    TNStringListBoxWind(QWidget *parent, int id, int x, int y, int width, int height);
    TNStringListBoxWind(ui::Dialog *parent, int resourceId);

    // The row showing that object; wraps round only when start is -1.
    int FindData(std::intptr_t data, int start) const override;
    int GetString(char *buffer, int row) const override;
    QString GetString(int row) const override;
    // Every column, column 0 too: field n of the object's text.
    void EvGetDispInfo(int row, int column, QString &out) const override;

    // The row's object (item data), or null.
    const nstring *Object(int row) const;

protected:
    bool CellsAreOwnFields() const override { return false; }
};

} // namespace orvessa
