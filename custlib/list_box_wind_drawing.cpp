// How a report list window places and draws its rows: rows of one height placed by arithmetic;
// the whole row in the normal colours, then again in the selection colours when it is
// selected, then the focus rectangle.
#include "custlib/list_box_wind.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace orvessa {

namespace {

constexpr QStringView Ellipsis = u"...";
// FittedWidth in the columns file adds a margin of the same size. With text 40 wide and blanks 6
// wide it gives 40 + 6 + 8 = 54, exactly what a right-aligned cell needs in LayOut. Raise this one
// alone and freshly fitted columns would start to shorten their texts.
constexpr int CellMargin = 8;  // kept free right of a shortened or right-aligned text
constexpr int RowPadding = 2;

} // namespace

// ---- character widths ----

void CharWidthTable::SetFont(const QFont &font) {
    // The font is kept beside the table because characters from 256 up are still measured with it.
    // A change of font needs a new call, or the stored widths go stale.
    font_ = font;
    const QFontMetrics metrics(font_);
    for (int c = 0; c < 256; ++c)
        latin1_[static_cast<std::size_t>(c)] = metrics.horizontalAdvance(QChar(c));
}

int CharWidthTable::Width(QChar c) const {
    if (c.unicode() < 256)
        return latin1_[c.unicode()];
    return QFontMetrics(font_).horizontalAdvance(c);
}

// The table read in the loop itself: a fit measures every character of tens of thousands of rows.
int CharWidthTable::Width(QStringView text) const {
    // The sum adds up single advances, so kerning between neighbours isn't counted. Fitting and
    // shortening both measure this way and so agree with each other.
    int width = 0;
    for (QChar c : text)
        width += c.unicode() < 256 ? latin1_[c.unicode()] : Width(c);
    return width;
}

// ---- cells ----

ListBoxWindDelegate::ListBoxWindDelegate(TListBoxWind &window) : QAbstractItemDelegate(&window), window_(window) {}

// Gives the text to draw and its x offset inside the cell. Only right alignment reserves the
// margin when testing the fit; a left-aligned or centred text may fill the column to its last
// pixel.
ListBoxWindDelegate::Shown ListBoxWindDelegate::LayOut(QStringView cellText, int columnWidth, int alignment) const {
    const CharWidthTable &widths = window_.CharWidths();
    const int textWidth = widths.Width(cellText);
    const int needed = textWidth + (alignment == TListBoxWind::AlignRight ? CellMargin : 0);
    if (columnWidth < needed) {
        // The longest beginning that leaves room for "..." and the margin; never the whole text.
        const int room = columnWidth - widths.Width(Ellipsis) - CellMargin;
        // With a column of 60, dots 9 wide and characters 10 wide, room is 60 - 9 - 8 = 43 and
        // four characters stay. In a very narrow column room is negative, nothing is kept and the
        // dots stand alone.
        int kept = 0, keptWidth = 0;
        while (kept < cellText.size() - 1 && keptWidth + widths.Width(cellText[kept]) < room)
            keptWidth += widths.Width(cellText[kept++]);
        QString text = cellText.left(kept).toString();
        text.append(Ellipsis);
        // A shortened text starts at the left edge whatever the alignment.
        return {text, 0};
    }
    // A text 40 wide in a column of 100 starts at 100 - 8 - 40 = 52.
    if (alignment == TListBoxWind::AlignRight)
        return {cellText.toString(), columnWidth - CellMargin - textWidth};
    if (alignment == TListBoxWind::AlignCentre)
        return {cellText.toString(), (columnWidth - textWidth) / 2};
    return {cellText.toString(), 0};
}

// rowRight is exclusive, hence the - 1 for the clip's inclusive right edge. The clip and the
// background fill reach past the cell's own width to rowRight, so cells must be drawn from left to
// right, or a later one would wipe out its right-hand neighbours.
void ListBoxWindDelegate::DrawCell(QPainter &dc, const QRect &cell, int rowRight, QStringView cellText,
                                   int alignment) const {
    const Shown shown = LayOut(cellText, cell.width(), alignment);
    const QRect clip(QPoint(cell.left(), cell.top()), QPoint(std::max(cell.left(), rowRight - 1), cell.bottom()));
    dc.setClipRect(clip);
    dc.fillRect(clip, dc.background());
    // drawText takes the baseline, not the top, so the ascent is added to put the text's upper
    // edge at the cell's top.
    dc.drawText(QPoint(cell.left() + shown.x, cell.top() + dc.fontMetrics().ascent()), shown.text);
}

// Draws one cell by itself. Passing the cell's own right edge as rowRight confines the fill to
// that cell, unlike DrawRow, which passes the end of the row. The save and restore also undo the
// clip DrawCell leaves set.
void ListBoxWindDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setPen(window_.Color(selected ? TListBoxWind::SelectedText : TListBoxWind::Text));
    painter->setBackground(window_.Color(selected ? TListBoxWind::SelectedBackground : TListBoxWind::Background));
    DrawCell(*painter, option.rect, option.rect.right() + 1, window_.CellText(index.row(), index.column()),
             window_.GetColumnAlignment(index.column()));
    painter->restore();
}

QSize ListBoxWindDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const {
    return QSize(window_.columnWidth(index.column()), window_.fontMetrics().height() + RowPadding);
}

// ---- rows ----

void TListBoxWind::paintEvent(QPaintEvent *event) {
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, palette().brush(QPalette::Base));
    const int count = GetCount();
    if (count == 0 || GetColumnCount() == 0)
        return;
    // A negative y could give -1 and be taken for an area below the rows, so the top is held at 0.
    const int first = rowAt(std::max(area.top(), 0));
    if (first < 0) // all below the last row
        return;
    // -1 here means the area reaches below the last row, so drawing runs to the end of the list.
    int last = rowAt(area.bottom());
    if (last < 0)
        last = count - 1;
    for (int row = first; row <= last; ++row)
        drawRow(&painter, QRect(0, rowViewportPosition(row), viewport()->width(), RowHeight()), row);
}

void TListBoxWind::drawRow(QPainter *painter, const QRect &rect, int row) const {
    DrawItem item;
    item.row = row;
    item.rect = rect;
    // setLeft moves the left edge and leaves the right one, which alters the width; setWidth must
    // therefore come second. The negative offset shifts the row along with the horizontally
    // scrolled header.
    item.rect.setLeft(-header()->offset());
    item.rect.setWidth(header()->length());
    // Column 0 answers for the whole row, which fits setSelection, where rows are selected across
    // all columns.
    item.selected = selectionModel()->isSelected(model_->index(row, 0));
    item.focused = hasFocus() && currentIndex().row() == row;
    painter->save();
    painter->setFont(font());
    // Drawing an item is what the window does when asked; it changes nothing of the window.
    const_cast<TListBoxWind *>(this)->ODADrawEntire(*painter, item);
    painter->restore();
}

// The cursor moves by rows: a newly chosen index is in column 0, while left and right scroll the
// view and keep the current index. Actions without a branch of their own end on the current row.
QModelIndex TListBoxWind::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int count = GetCount();
    switch (action) {
    case MoveHome:
        return count > 0 ? model_->index(0, 0) : QModelIndex();
    case MoveEnd:
        return count > 0 ? model_->index(count - 1, 0) : QModelIndex();
    case MoveLeft:
    case MoveRight: {
        QScrollBar *bar = horizontalScrollBar();
        bar->setValue(bar->value() + (action == MoveLeft ? -bar->singleStep() : bar->singleStep()));
        return currentIndex();
    }
    default:
        break;
    }
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model_->index(0, 0);
    const int row = current.row();
    int to = row;
    if (action == MoveUp)
        to = std::max(row - 1, 0);
    else if (action == MoveDown)
        to = std::min(row + 1, count - 1);
    else if (action == MovePageUp) {
        // With rows of 20, a viewport of 100 and row 10 at its top (offset 200), this asks for y =
        // 0 + 19 - 100 = -81, content position 119, which is row 5. Page down asks for y = 100,
        // position 300, which is row 15.
        to = rowAt(rowViewportPosition(row) + RowHeight() - 1 - viewport()->height());
        if (to < 0)
            to = 0;
    } else if (action == MovePageDown) {
        to = rowAt(rowViewportPosition(row) + viewport()->height());
        if (to < 0)
            to = count - 1;
    }
    return model_->index(to, 0);
}

// ---- where the rows lie ----

int TListBoxWind::RowHeight() const { return verticalHeader()->defaultSectionSize(); }

// Scroll values are pixels, not row numbers; updateGeometries sets the range to match. This and
// rowAt are inverses and must keep the same unit.
int TListBoxWind::rowViewportPosition(int row) const { return row * RowHeight() - verticalOffset(); }

int TListBoxWind::rowAt(int y) const {
    const int at = y + verticalOffset(), height = RowHeight();
    // Tested before dividing, because integer division rounds toward zero and would turn a
    // position just above the list into row 0.
    if (at < 0 || height <= 0)
        return -1;
    const int row = at / height;
    return row < GetCount() ? row : -1;
}

int TListBoxWind::verticalOffset() const { return verticalScrollBar()->value(); }

QModelIndex TListBoxWind::indexAt(const QPoint &point) const {
    const int row = rowAt(point.y()), column = columnAt(point.x());
    return row < 0 || column < 0 ? QModelIndex() : model_->index(row, column);
}

QRect TListBoxWind::visualRect(const QModelIndex &index) const {
    if (!index.isValid() || index.row() >= GetCount())
        return {};
    return {columnViewportPosition(index.column()), rowViewportPosition(index.row()), columnWidth(index.column()),
            RowHeight()};
}

// Scrolls horizontally first, then vertically. Unless centring is asked for, the horizontal bar
// moves only when the cell isn't fully in view, and a cell wider than the viewport is aligned by
// its left edge.
void TListBoxWind::scrollTo(const QModelIndex &index, ScrollHint hint) {
    if (!index.isValid() || index.row() >= GetCount() || index.column() >= model_->columnCount())
        return;
    const int viewportWidth = viewport()->width(), left = header()->sectionPosition(index.column());
    const int cellWidth = columnWidth(index.column()), shownLeft = left - header()->offset();
    if (hint == PositionAtCenter)
        horizontalScrollBar()->setValue(left - (viewportWidth - cellWidth) / 2);
    else if (shownLeft < 0 || cellWidth > viewportWidth)
        horizontalScrollBar()->setValue(left);
    else if (shownLeft + cellWidth > viewportWidth)
        horizontalScrollBar()->setValue(left - viewportWidth + cellWidth);

    const int viewportHeight = viewport()->height(), height = RowHeight();
    const int top = index.row() * height, shownTop = top - verticalOffset();
    // EnsureVisible becomes top or bottom only when the row is cut off; otherwise the hint stays
    // and no vertical branch below applies. Row 30 of height 20 in a viewport of 100 at offset 0
    // becomes bottom: 600 - 100 + 20 = 520, leaving the row at 80 to 99.
    if (hint == EnsureVisible) {
        if (shownTop < 0 || height > viewportHeight)
            hint = PositionAtTop;
        else if (shownTop + height > viewportHeight)
            hint = PositionAtBottom;
    }
    if (hint == PositionAtTop)
        verticalScrollBar()->setValue(top);
    else if (hint == PositionAtBottom)
        verticalScrollBar()->setValue(top - viewportHeight + height);
    else if (hint == PositionAtCenter)
        verticalScrollBar()->setValue(top - (viewportHeight - height) / 2);
    update(index);
}

void TListBoxWind::updateGeometries() {
    // Changing margins and scroll ranges can resize the viewport and lead back here; the flag
    // stops that recursion.
    if (laying_)
        return;
    laying_ = true;
    int top = 0;
    if (!header()->isHidden())
        top = std::min(std::max(header()->minimumHeight(), header()->sizeHint().height()), header()->maximumHeight());
    setViewportMargins(0, top, 0, 0);
    const QRect area = viewport()->geometry();
    // The vertical header takes no width, yet its default section size still sets the row height.
    verticalHeader()->setGeometry(area.left(), area.top(), 0, area.height());
    header()->setGeometry(area.left(), area.top() - top, area.width(), top);

    const int length = GetCount() * RowHeight(), width = header()->length();
    QSize shown = viewport()->size();
    const QSize most = maximumViewportSize();
    // When everything fits the viewport as it would be without scroll bars, that size is used.
    // Otherwise each bar could take the space that makes the other one necessary.
    if (most.width() >= width && most.height() >= length)
        shown = most;
    int columnsShown = 0;
    // Counts the visible columns, from the last one backwards, that fit in full. Two columns in a
    // width of 300 give a single step of 300 / 3 = 100.
    for (int column = GetColumnCount() - 1, sum = 0; column >= 0; --column) {
        if (isColumnHidden(column))
            continue;
        sum += columnWidth(column);
        if (sum > shown.width())
            break;
        ++columnsShown;
    }
    horizontalScrollBar()->setPageStep(shown.width());
    horizontalScrollBar()->setRange(0, width - shown.width());
    horizontalScrollBar()->setSingleStep(std::max(shown.width() / (std::max(columnsShown, 1) + 1), 2));
    // The upper bound is at least 1 so that the clamp stays valid for an empty list.
    const int rowsShown = RowHeight() > 0 ? std::clamp(shown.height() / RowHeight(), 1, std::max(GetCount(), 1)) : 1;
    verticalScrollBar()->setPageStep(shown.height());
    verticalScrollBar()->setRange(0, length - shown.height());
    verticalScrollBar()->setSingleStep(std::max(shown.height() / (rowsShown + 1), 2));
    laying_ = false;
    // Goes past QTableView's own version, which would lay out the headers and set the scroll bars
    // in its own way.
    QAbstractItemView::updateGeometries();
}

// Widens the rectangle to whole rows. It is normalized first since a drag may run up or left; if
// either corner lies on no cell, the selection stays unchanged.
void TListBoxWind::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) {
    const QRect area = rect.normalized();
    const QModelIndex from = indexAt(area.topLeft()), to = indexAt(area.bottomRight());
    if (!from.isValid() || !to.isValid())
        return;
    const int last = std::max(model_->columnCount() - 1, 0);
    selectionModel()->select(QItemSelection(model_->index(std::min(from.row(), to.row()), 0),
                                            model_->index(std::max(from.row(), to.row()), last)),
                             command);
}

QRegion TListBoxWind::visualRegionForSelection(const QItemSelection &selection) const {
    QRegion region;
    const QRect shown = viewport()->rect();
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid())
            continue;
        const int left = columnViewportPosition(range.left());
        const int right = columnViewportPosition(range.right()) + columnWidth(range.right());
        const QRect rows(QPoint(left, rowViewportPosition(range.top())),
                         QPoint(right - 1, rowViewportPosition(range.bottom()) + RowHeight() - 1));
        region += rows.intersected(shown);
    }
    return region;
}

void TListBoxWind::rowsInserted(const QModelIndex &parent, int first, int last) {
    // The base class goes first; then the scroll ranges, which depend on the row count, are
    // computed anew.
    QTableView::rowsInserted(parent, first, last);
    RowsChanged();
}

void TListBoxWind::reset() {
    QTableView::reset();
    RowsChanged();
}

void TListBoxWind::RowsChanged() {
    updateGeometries();
    viewport()->update();
}

void TListBoxWind::ODADrawEntire(QPainter &dc, const DrawItem &item) {
    dc.setPen(colours_[Text]);
    dc.setBackground(colours_[Background]);
    // The order matters: each DrawRow fills its cells' backgrounds, so the selected pass covers
    // the normal one, and a focus rectangle drawn any earlier would be painted over.
    DrawRow(item, dc);
    if (item.selected)
        ODASelect(dc, item);
    if (item.focused)
        ODAFocus(dc, item);
}

void TListBoxWind::ODASelect(QPainter &dc, const DrawItem &item) {
    dc.setPen(colours_[item.selected ? SelectedText : Text]);
    dc.setBackground(colours_[item.selected ? SelectedBackground : Background]);
    DrawRow(item, dc);
}

// The dotted rectangle that inverts what lies under it.
void TListBoxWind::ODAFocus(QPainter &dc, const DrawItem &item) {
    dc.save();
    dc.setClipping(false);
    // Since the rectangle is XORed, drawing it twice on the same pixels would remove it; it relies
    // on the row having just been repainted.
    dc.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    dc.setPen(QPen(Qt::white, 1, Qt::DotLine));
    dc.setBrush(Qt::NoBrush);
    dc.drawRect(item.rect.adjusted(0, 0, -1, -1));
    dc.restore();
}

// Each cell from its column's left edge to the row's right edge; the next cell paints over the
// rest, so a text never runs into its neighbour.
void TListBoxWind::DrawRow(const DrawItem &item, QPainter &dc) {
    // With columns of 100, 50 and 80 scrolled by 30, the cells start at -30, 70 and 120 and the
    // row ends at 200.
    const int rowRight = item.rect.left() + TotalColumnWidth();
    int left = item.rect.left();
    for (int column = 0; column < GetColumnCount(); ++column) {
        const int width = columnWidth(column);
        const QRect cell(left, item.rect.top(), width, item.rect.height());
        delegate_->DrawCell(dc, cell, rowRight, CellText(item.row, column), GetColumnAlignment(column));
        left += width;
    }
    // Lifts the last cell's clip, which would otherwise limit whatever is drawn next with this
    // painter.
    dc.setClipping(false);
}

// The two leading blanks are part of the drawn text, and FittedWidth allows for them. Column 0
// shows only the first field of its item text, just as CellTextWidth measures it.
QString TListBoxWind::CellText(int row, int column) const {
    const QString text = GetItemText(row, column);
    QString cell = QStringLiteral("  ");
    cell.append(column == 0 ? FieldOf(text, 0) : QStringView(text));
    return cell;
}

} // namespace orvessa
