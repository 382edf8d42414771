// The columns of a report list window: made, measured and kept filling the window's width.
#include "custlib/list_box_wind.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

namespace orvessa {

namespace {

constexpr int NarrowestColumnFallback = 5;
constexpr int TitleMargin = 12;
constexpr int CellMargin = 8;
constexpr int TitleReadLength = 100;

} // namespace

int TListBoxWind::GetColumnCount() const { return model_->columns(); }

int TListBoxWind::InsertColumn(int index, const QString &title, int width, int alignment) {
    index = std::clamp(index, 0, GetColumnCount());
    // A new column is no change of width: the others stay as they are.
    fitting_ = true;
    model_->insertColumn(index, {title, alignment});
    header()->resizeSection(index, width);
    fitting_ = false;
    lastColumnFill_ = 0;
    return index;
}

bool TListBoxWind::DeleteColumn(int index) {
    lastColumnFill_ = 0;
    return model_->removeColumn(index);
}

bool TListBoxWind::InsertColumns(int n) {
    for (int column = 0; column < n; ++column)
        InsertColumn(column, QString(), NewColumnWidth, AlignLeft);
    return true;
}

int TListBoxWind::GetColumnTitleWidth(int column) const {
    if (column < 0 || column >= GetColumnCount())
        return 0;
    return header()->fontMetrics().horizontalAdvance(model_->column(column).title.left(TitleReadLength));
}

int TListBoxWind::GetColumnAlignment(int column) const {
    if (column < 0 || column >= GetColumnCount())
        return AlignLeft;
    return model_->column(column).alignment;
}

std::vector<int> TListBoxWind::GetColumnWidths() const {
    std::vector<int> widths;
    for (int column = 0; column < GetColumnCount(); ++column)
        widths.push_back(columnWidth(column));
    return widths;
}

int TListBoxWind::TotalColumnWidth() const {
    int total = 0;
    for (int column = 0; column < GetColumnCount(); ++column)
        total += columnWidth(column);
    return total;
}

void TListBoxWind::SetColumnWidths(const std::vector<int> &widths) {
    const int widest = fontMetrics().maxWidth();
    const int lower = widest > 0 ? widest : NarrowestColumnFallback;
    const int upper = widthAttribute_ > 0 ? widthAttribute_ : width();
    for (int column = 0; column < std::min<int>(GetColumnCount(), static_cast<int>(widths.size())); ++column) {
        const int w = widths[static_cast<std::size_t>(column)];
        if (w >= 0)
            setColumnWidth(column, w < lower ? lower : w > upper ? upper / 2 : w);
    }
}

// Column 0 once a first field has been measured: as wide as the widest of them, or its title.
int TListBoxWind::FirstColumnWidth() const {
    return std::max(widestFirstField_, GetColumnTitleWidth(0) + TitleMargin);
}

// As wide as the widest cell text (with its two blanks and margin) and the title.
// Rows with their own text are measured in place, without a copy of each cell.
int TListBoxWind::ContentWidth(int column) const {
    int widest = 0;
    const bool inPlace = CellsAreOwnFields();
    for (int row = 0; row < GetCount(); ++row)
        widest = std::max(widest, inPlace && model_->hasOwnText(row)
                                      ? charWidths_.Width(FieldOf(model_->ownText(row), column))
                                      : CellTextWidth(row, column));
    return FittedWidth(column, widest);
}

// The same widths as ContentWidth column by column; a row's own text is split once for all.
std::vector<int> TListBoxWind::ContentWidths(int first) const {
    const int columns = GetColumnCount();
    std::vector<int> widest(static_cast<std::size_t>(std::max(columns, 0)), 0);
    const bool inPlace = CellsAreOwnFields();
    for (int row = 0; row < GetCount(); ++row) {
        if (!(inPlace && model_->hasOwnText(row))) {
            for (int column = first; column < columns; ++column)
                widest[column] = std::max(widest[column], CellTextWidth(row, column));
            continue;
        }
        const QStringView text = model_->ownText(row);
        qsizetype from = 0;
        for (int column = 0; column < columns; ++column) {
            const qsizetype at = text.indexOf(separator_, from);
            if (column >= first)
                widest[column] = std::max(widest[column], charWidths_.Width(text.mid(from, at < 0 ? -1 : at - from)));
            if (at < 0)
                break; // the fields past the last are empty
            from = at + separator_.size();
        }
    }
    for (int column = first; column < columns; ++column)
        widest[column] = FittedWidth(column, widest[column]);
    return widest;
}

int TListBoxWind::CellTextWidth(int row, int column) const {
    const QString text = GetItemText(row, column);
    return charWidths_.Width(column == 0 ? FieldOf(text, 0) : QStringView(text));
}

int TListBoxWind::FittedWidth(int column, int widestText) const {
    return std::max(widestText + charWidths_.Width(u"  ") + CellMargin, GetColumnTitleWidth(column) + TitleMargin);
}

void TListBoxWind::AutoSizeColumns(int column) {
    SetRedraw(false);
    if (column < 0) {
        const bool firstMeasured = widestFirstField_ > 0;
        const std::vector<int> widths = ContentWidths(firstMeasured ? 1 : 0);
        for (int c = 0; c < GetColumnCount(); ++c)
            setColumnWidth(c, c == 0 && firstMeasured ? FirstColumnWidth() : widths[c]);
    } else if (column < GetColumnCount()) {
        setColumnWidth(column, column == 0 && widestFirstField_ > 0 ? FirstColumnWidth() : ContentWidth(column));
    }
    SetRedraw(true);
}

// The divider right of a column double-clicked: column 0 takes its measured width, any other
// column fits its contents.
void TListBoxWind::DividerDoubleClicked(int column) {
    if (column == 0 && widestFirstField_ > 0)
        setColumnWidth(0, FirstColumnWidth());
    else
        AutoSizeColumns(column);
}

// A width set from outside is the column's own; what fitting added comes on top of it.
void TListBoxWind::SectionResized(int column) {
    if (fitting_)
        return;
    if (column == GetColumnCount() - 1)
        lastColumnFill_ = 0;
    EvHeaderItemChanging(column);
}

// With the new width in place, a shortfall against the client width goes to the last column
// (to the changing one when it is the last).
void TListBoxWind::EvHeaderItemChanging(int) { FitLastColumn(); }

// The last column fills what the others leave of the client width; it gives back what it was
// given when the window narrows, never more.
void TListBoxWind::FitLastColumn() {
    const int count = GetColumnCount();
    if (count == 0)
        return;
    const int own = columnWidth(count - 1) - lastColumnFill_;
    const int shortfall = viewport()->width() - (TotalColumnWidth() - lastColumnFill_);
    lastColumnFill_ = std::max(shortfall, 0);
    fitting_ = true;
    setColumnWidth(count - 1, own + lastColumnFill_);
    fitting_ = false;
}

void TListBoxWind::resizeEvent(QResizeEvent *event) {
    QTableView::resizeEvent(event);
    if (GetColumnCount() > 0)
        EvHeaderItemChanging(GetColumnCount() - 1);
}

} // namespace orvessa
