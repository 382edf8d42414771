#include "custlib/list_wind_box.h"

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_layout.h"
#include "platform/ui/list_controls.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <algorithm>

namespace orvessa {

namespace {

const ListWindModel::Cells ColumnTitles{"Network", "APM", "Point", "Action", "Date/Time", "Information"};
constexpr int ColumnWidth = 100;
constexpr int NarrowestColumnFallback = 5;

} // namespace

// ---- ListWindModel ----

int ListWindModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ListWindModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : Columns; }

QVariant ListWindModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.parent().isValid() || role != Qt::DisplayRole)
        return {};
    return cell(index.row(), index.column());
}

QVariant ListWindModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= Columns)
        return {};
    if (role == Qt::DisplayRole)
        return titles_[static_cast<std::size_t>(section)];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags ListWindModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

void ListWindModel::setTitles(const Cells &titles) {
    titles_ = titles;
    emit headerDataChanged(Qt::Horizontal, 0, Columns - 1);
}

bool ListWindModel::insertLine(int row) {
    if (row < 0 || row > rowCount())
        return false;
    beginInsertRows({}, row, row);
    rows_.insert(row, Cells{});
    endInsertRows();
    return true;
}

bool ListWindModel::removeLine(int row) {
    if (row < 0 || row >= rowCount())
        return false;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
    return true;
}

bool ListWindModel::setCell(int row, int column, const QString &text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= Columns)
        return false;
    // A line break or a character another font may draw can make a line taller.
    if (plain_)
        plain_ = std::all_of(text.begin(), text.end(), [](QChar c) {
            return (c.unicode() >= 0x20 && c.unicode() < 0x7F) || (c.unicode() >= 0xA0 && c.unicode() <= 0xFF);
        });
    rows_[row][static_cast<std::size_t>(column)] = text;
    emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole});
    return true;
}

bool ListWindModel::takeLine(int row, int from) {
    if (row < 0 || row >= rowCount() || from < 0 || from >= rowCount() || row == from)
        return false;
    rows_[row] = rows_[from];
    emit dataChanged(index(row, 0), index(row, Columns - 1), {Qt::DisplayRole});
    return removeLine(from);
}

// ---- TListWindBox ----

TListWindBox::TListWindBox(QWidget *parent, int id, int x, int y, int width, int height)
    : QTreeView(parent), model_(new ListWindModel(this)), widthAttribute_(width) {
    setProperty(ui::ControlIdProperty, id);
    setGeometry(x, y, width, height);
    build();
}

TListWindBox::TListWindBox(ui::Dialog *parent, int resourceId) : model_(new ListWindModel(this)) {
    build();
    parent->adoptControl(resourceId, this);
}

// The report view's styles: single selection shown always, lines drawn by the box, a header
// that does not sort.
void TListWindBox::build() {
    setModel(model_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    setSortingEnabled(false);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(1); // the box keeps its own minimum
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Init();
}

void TListWindBox::Init() {
    cells_ = {};
    const QPalette system = QApplication::palette();
    colours_ = {system.color(QPalette::Base), system.color(QPalette::Text), system.color(QPalette::Highlight),
                system.color(QPalette::HighlightedText)};
    SetDelimiter(QStringLiteral("\t"));
}

void TListWindBox::Create() {
    if (created_)
        return;
    created_ = true;
    SetupWindow();
}

void TListWindBox::showEvent(QShowEvent *event) {
    Create();
    QTreeView::showEvent(event);
}

void TListWindBox::SetupWindow() {
    model_->setTitles(ColumnTitles);
    for (int column = 0; column < ListWindModel::Columns; ++column)
        header()->resizeSection(column, ColumnWidth);
}

int TListWindBox::GetCount() const { return model_->rowCount(); }

int TListWindBox::SplitText(const QString &text) {
    cells_ = {};
    int filled = 0;
    qsizetype from = 0;
    for (qsizetype at; filled < ListWindModel::Columns && (at = text.indexOf(delimiter_, from)) >= 0;) {
        cells_[static_cast<std::size_t>(filled++)] = text.mid(from, at - from).left(CellLength);
        from = at + delimiter_.size();
    }
    // What no delimiter follows is the last cell; cells beyond the sixth are cut off.
    if (filled < ListWindModel::Columns && from < text.size())
        cells_[static_cast<std::size_t>(filled++)] = text.mid(from).left(CellLength);
    return filled;
}

int TListWindBox::InsertString(const QString &text, int index) {
    if (index < 0)
        return -1;
    SplitText(text);
    // The line lands at the end when the index is past it; its cells go where it landed.
    const int row = std::min(index, GetCount());
    if (!model_->insertLine(row))
        return -1;
    for (int column = 0; column < ListWindModel::Columns; ++column)
        model_->setCell(row, column, cells_[static_cast<std::size_t>(column)]);
    return row;
}

int TListWindBox::DeleteString(int index) { return model_->removeLine(index) ? GetCount() : -1; }

// The selection moves off the line before it goes, so it is never cleared. Done as it reads,
// the move makes the view lay out the lines inserted since its last layout there and then (to
// repaint the two lines and scroll to the new one); a list taking a line at its top and losing
// its selected bottom one for each event would lay out once per event. Where the scroll would
// change nothing, the selected line takes its neighbour's cells and the neighbour goes instead:
// the same lines, texts and selection, and the selection never moves.
int TListWindBox::DeleteSelectedString(int index) {
    const int count = GetCount();
    if (index < 0 || index >= count)
        return -1;
    if (count == 1 || GetSelIndex() != index)
        return DeleteString(index);
    const int next = index == count - 1 ? index - 1 : index + 1;
    const QModelIndex current = currentIndex();
    if (current.row() == index && current.column() == 0 && ScrollToKeepsView(next))
        return model_->takeLine(index, next) ? GetCount() : -1;
    SetSelIndex(next);
    return DeleteString(index);
}

// One scroll step a line, lines of one height, no scroll bar coming or going and nothing that
// sizes the view changed since the last layout: the pending layout leaves the page and the top
// line as they are (the top only lowered to the last full page), so the line's place is known.
bool TListWindBox::ScrollToKeepsView(int row) const {
    if (!laidOut_ || !isVisible() || !updatesEnabled() || !hasAutoScroll() || verticalScrollMode() != ScrollPerItem ||
        !uniformRowHeights() || !model_->PlainLines() || QAccessible::isActive() ||
        viewport()->size() != laidViewport_ || header()->length() != laidHeaderLength_ ||
        horizontalScrollBar()->value() != 0)
        return false;
    const QScrollBar *bar = verticalScrollBar();
    const int page = bar->pageStep(), count = GetCount();
    if (page <= 0 || (bar->maximum() > 0) != (count > page))
        return false;
    const int top = std::min(bar->value(), std::max(0, count - page));
    return row >= top && row < top + page;
}

void TListWindBox::NoteLayout() {
    laidOut_ = true;
    laidViewport_ = viewport()->size();
    laidHeaderLength_ = header()->length();
}

void TListWindBox::doItemsLayout() {
    QTreeView::doItemsLayout();
    NoteLayout();
}

void TListWindBox::updateGeometries() {
    QTreeView::updateGeometries();
    NoteLayout();
}

void TListWindBox::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        laidOut_ = false;
    QTreeView::changeEvent(event);
}

void TListWindBox::rowsAboutToBeRemoved(const QModelIndex &parent, int first, int last) {
    ui::dropCurrentLineIfRemoved(*this, parent, first, last);
    QTreeView::rowsAboutToBeRemoved(parent, first, last);
}

int TListWindBox::GetSelIndex() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

int TListWindBox::SetSelIndex(int index) {
    if (index < 0 || index >= GetCount())
        return -1;
    setCurrentIndex(model_->index(index, 0));
    return 1;
}

QString TListWindBox::GetCellText(int index, int column) const {
    if (index < 0 || index >= GetCount() || column < 0 || column >= ListWindModel::Columns)
        return {};
    return model_->cell(index, column);
}

bool TListWindBox::GetColumnWidths(std::array<int, 6> &widths) const {
    for (int column = 0; column < ListWindModel::Columns; ++column)
        widths[static_cast<std::size_t>(column)] = header()->sectionSize(column);
    return true;
}

bool TListWindBox::SetColumnWidths(const std::array<int, 6> &widths) {
    const int widest = fontMetrics().maxWidth();
    const int minimum = widest > 0 ? widest : NarrowestColumnFallback;
    const int maximum = widthAttribute_ > 0 ? widthAttribute_ : width();
    for (int column = 0; column < ListWindModel::Columns; ++column) {
        const int w = widths[static_cast<std::size_t>(column)];
        if (w < 0)
            continue;
        header()->resizeSection(column, w < minimum ? minimum : w > maximum ? maximum / 2 : w);
    }
    return true;
}

bool TListWindBox::SetColor(const QColor &colour, int index) {
    if (index < 0 || index >= static_cast<int>(colours_.size()))
        return false;
    colours_[static_cast<std::size_t>(index)] = colour;
    return true;
}

bool TListWindBox::SetItemTextColor(const QColor &colour) {
    SetColor(colour, 1);
    QPalette p = palette();
    p.setColor(QPalette::Text, colour);
    setPalette(p);
    return true;
}

bool TListWindBox::SetItemBkColor(const QColor &colour) {
    SetColor(colour, 0);
    QPalette p = palette();
    p.setColor(QPalette::Base, colour);
    setPalette(p);
    return true;
}

bool TListWindBox::SetDelimiter(const QString &delimiter) {
    // An empty delimiter would split nothing; a long one does not fit.
    if (delimiter.isEmpty() || delimiter.size() > DelimiterLength)
        return false;
    delimiter_ = delimiter;
    return true;
}

// ---- drawing ----

// Each cell from its column's start to the line's right edge, opaque in the current colours,
// two blanks before the text; the next cell paints over the rest.
void TListWindBox::DrawItemText(QPainter &dc, const QRect &item, int row) const {
    const int right = item.left() + header()->length();
    const QColor text = dc.pen().color(), background = dc.background().color();
    for (int column = 0; column < ListWindModel::Columns; ++column) {
        const int start = item.left() + header()->sectionPosition(column);
        const QRect cell(QPoint(start, item.top()), QPoint(std::max(start, right - 1), item.bottom()));
        dc.fillRect(cell, background);
        dc.setPen(text);
        dc.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    QStringLiteral("  ") + GetCellText(row, column));
    }
}

void TListWindBox::ODADrawEntire(QPainter &dc, const QRect &item, int row, bool selected, bool focused) const {
    dc.setPen(colours_[1]);
    dc.setBackground(colours_[0]);
    DrawItemText(dc, item, row);
    if (selected)
        ODASelect(dc, item, row, true);
    if (focused)
        ODAFocus(dc, item);
}

void TListWindBox::ODASelect(QPainter &dc, const QRect &item, int row, bool selected) const {
    dc.setPen(colours_[selected ? 3 : 1]);
    dc.setBackground(colours_[selected ? 2 : 0]);
    DrawItemText(dc, item, row);
}

// The inverting dotted focus rectangle.
void TListWindBox::ODAFocus(QPainter &dc, const QRect &item) const {
    dc.save();
    dc.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen dotted(Qt::white, 1, Qt::DotLine);
    dc.setPen(dotted);
    dc.setBrush(Qt::NoBrush);
    const int right = item.left() + header()->length() - 1;
    dc.drawRect(QRect(item.topLeft(), QPoint(right, item.bottom())).adjusted(0, 0, -1, -1));
    dc.restore();
}

void TListWindBox::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QRect item = option.rect;
    item.setLeft(-header()->offset());
    const bool selected = selectionModel()->isSelected(index);
    const bool focused = hasFocus() && currentIndex().row() == index.row();
    painter->save();
    ODADrawEntire(*painter, item, index.row(), selected, focused);
    painter->restore();
}

} // namespace orvessa
