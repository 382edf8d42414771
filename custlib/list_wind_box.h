#pragma once
// TListWindBox: a report-style list view with six fixed columns that offers the operations of
// a list box (count, insert at a position, delete, read and set the selection). A line is one
// text whose cells are separated by a delimiter (a tab unless set otherwise); the box splits
// it into the columns. Lines are drawn by the box itself in four colours the caller may
// change: 0 background, 1 text, 2 selection background, 3 selection text.
//
// Limits: six cells of at most 39 characters each (longer cells and further cells are cut
// off), a delimiter of 1 to 19 characters.
#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QTreeView>
#include <array>
#include <vector>

namespace orvessa {

namespace ui {
class Dialog;
}

// The lines of the box: six texts each.
class ListWindModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int Columns = 6;
    using Cells = std::array<QString, Columns>;

    explicit ListWindModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setTitles(const Cells &titles);
    // Inserts an empty line at row (0..count); false outside that range.
    bool insertLine(int row);
    bool removeLine(int row);
    bool setCell(int row, int column, const QString &text);
    const QString &cell(int row, int column) const { return rows_[row][static_cast<std::size_t>(column)]; }
    // The line at row takes the cells of the line at from, which goes.
    bool takeLine(int row, int from);
    // Every cell ever written is one line of printable Latin-1 text: every line is of one height.
    bool PlainLines() const { return plain_; }

private:
    QList<Cells> rows_; // keeps room at its front, so a line inserted at the top moves no others
    Cells titles_;
    bool plain_ = true;
};

class TListWindBox : public QTreeView {
    Q_OBJECT
public:
    static constexpr int CellLength = 39;
    static constexpr int DelimiterLength = 19;
    static constexpr int HorizontalExtent = 600;

    // A box placed by the caller.
    TListWindBox(QWidget *parent, int id, int x, int y, int width, int height);
    // Takes the place of the dialog's control with that id.
    TListWindBox(ui::Dialog *parent, int resourceId);

    // Runs SetupWindow once; showing the box does it too.
    void Create();

    int GetCount() const;
    // Inserts a line at the index (0..count; a larger index appends); the index it got, or -1.
    int InsertString(const QString &text, int index);
    // The count after the deletion, or -1.
    int DeleteString(int index);
    // As selecting the line that takes its place (the next, or the one above for the last) and
    // then deleting it; a line that is not selected, or the only one, is deleted as DeleteString.
    int DeleteSelectedString(int index);
    int GetSelIndex() const;
    // Selects and focuses the line: 1, or -1 for an index outside the list.
    int SetSelIndex(int index);
    int GetHorizontalExtent() const { return HorizontalExtent; }
    void SetHorizontalExtent(int) {}
    bool GetColumnWidths(std::array<int, 6> &widths) const;
    // A negative width leaves its column; below the widest character sets that; above the
    // box's width sets half the box's width.
    bool SetColumnWidths(const std::array<int, 6> &widths);
    bool SetColor(const QColor &colour, int index);
    const QColor &Color(int index) const { return colours_[static_cast<std::size_t>(index)]; }
    bool SetItemTextColor(const QColor &colour);
    bool SetItemBkColor(const QColor &colour);
    bool SetDelimiter(const QString &delimiter);
    const QString &Delimiter() const { return delimiter_; }
    // Fills the cells from the text; answers the number of cells filled.
    int SplitText(const QString &text);
    const ListWindModel::Cells &Cells() const { return cells_; }
    // The text of a cell of a line, as the box holds it.
    QString GetCellText(int index, int column) const;

    // Owner drawing of one line.
    void DrawItemText(QPainter &dc, const QRect &item, int row) const;
    void ODADrawEntire(QPainter &dc, const QRect &item, int row, bool selected, bool focused) const;
    void ODASelect(QPainter &dc, const QRect &item, int row, bool selected) const;
    void ODAFocus(QPainter &dc, const QRect &item) const;

    void doItemsLayout() override;

protected:
    virtual void SetupWindow();
    virtual void Init();
    void showEvent(QShowEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Deleting the selected line leaves none selected, as the list view does.
    void rowsAboutToBeRemoved(const QModelIndex &parent, int first, int last) override;
    void updateGeometries() override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    void NoteLayout();
    // Whether scrolling to the line would leave the view as it is, told from the last layout
    // without running a pending one.
    bool ScrollToKeepsView(int row) const;

    ListWindModel *model_;
    ListWindModel::Cells cells_;
    QString delimiter_;
    std::array<QColor, 4> colours_;
    int widthAttribute_ = 0; // the width given at construction (0: taken from a dialog)
    bool created_ = false;
    // The view's measures at its last layout: a font or style change since makes them stale.
    bool laidOut_ = false;
    QSize laidViewport_;
    int laidHeaderLength_ = 0;
};

} // namespace orvessa
