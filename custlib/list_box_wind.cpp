/*
 * Gives a table view the calls of a list box: rows are added, found and selected by text or item
 * data. Constructors run Build, which wires model, delegate and headers and then calls Init for
 * colours, separator and font; showing the window runs SetupWindow once through Create. Texts go
 * into the model whole and are split by FieldOf on request, so GetItemText and EvGetDispInfo work
 * as a pair: the first returns a row's own text, the second supplies the rest. TNStringListBoxWind
 * replaces that source with the text of an object whose pointer is the row's item data.
 */
#include "custlib/list_box_wind.h"

#include "common/nstring.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_layout.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/list_search.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>
#include <utility>

namespace orvessa {

namespace {

// Pixels added to the measured text of a first field; an empty field therefore counts as 8 wide.
constexpr int FirstFieldMargin = 8;

} // namespace

TListBoxWind::TListBoxWind(int id) : TListBoxWind(nullptr, id, 0, 0, 0, 0) {}

TListBoxWind::TListBoxWind(QWidget *parent, int id, int x, int y, int width, int height)
    : QTableView(parent), model_(new ListBoxWindModel(*this)), delegate_(new ListBoxWindDelegate(*this)),
      widthAttribute_(width) {
    setProperty(ui::ControlIdProperty, id);
    setGeometry(x, y, width, height);
    Build();
}

TListBoxWind::TListBoxWind(ui::Dialog *parent, int resourceId)
    : model_(new ListBoxWindModel(*this)), delegate_(new ListBoxWindDelegate(*this)) {
    Build();
    // The old control's style and width are read before adoptControl puts this window in its
    // place. Without such a control the list stays single-selection and unsorted, with width 0.
    if (QWidget *old = parent->control(resourceId)) {
        const unsigned style = old->property(ui::ControlStyleProperty).toUInt();
        if (style & ui::StyleMultiSelect)
            setSelectionMode(ExtendedSelection);
        sorted_ = style & ui::StyleSorted;
        widthAttribute_ = old->minimumWidth();
    }
    parent->adoptControl(resourceId, this);
}

TListBoxWind::~TListBoxWind() = default;

// The report view: rows drawn by the window, the selection always shown, the header's clicks
// and divider double-clicks reported, nothing sorted by the header.
void TListBoxWind::Build() {
    setModel(model_);
    // Has to follow setModel, which hands the table's model to both headers and would undo this.
    verticalHeader()->setModel(&model_->rowCountModel());
    setItemDelegate(delegate_);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    setSortingEnabled(false);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    verticalHeader()->hide();
    // The corner button over the row header goes with it, as the table view's own layout
    // hides it; the window's layout never shows it.
    for (QAbstractButton *corner : findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
        corner->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setHighlightSections(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(1);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The divider's double click is the window's own, not the view's fit to contents.
    disconnect(header(), &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
    // Must come after the disconnect, which drops whatever connections this signal has to the
    // window.
    connect(header(), &QHeaderView::sectionHandleDoubleClicked, this, &TListBoxWind::DividerDoubleClicked);
    connect(header(), &QHeaderView::sectionClicked, this, &TListBoxWind::columnClicked);
    connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int) { SectionResized(column); });
    // Qt's item view has a virtual for rows inserted and for rows about to be removed, but none
    // for rows already gone, so that moment is taken from the model's signal.
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { RowsChanged(); });
    // Init is virtual, but during construction the call reaches this class's version, not a
    // derived one.
    Init();
}

void TListBoxWind::Init() {
    const QPalette system = QApplication::palette();
    // The order must match the Colour enum, whose values index this array: background, text,
    // selected background, selected text.
    colours_ = {system.color(QPalette::Base), system.color(QPalette::Text), system.color(QPalette::Highlight),
                system.color(QPalette::HighlightedText)};
    widestFirstField_ = 0;
    redrawDepth_ = 0;
    separator_ = QStringLiteral("\t");
    // Widths are sums of character widths; kerning would draw texts a little narrower.
    QFont unkerned = font();
    unkerned.setKerning(false);
    setFont(unkerned);
    // Done here as well as in changeEvent, because setFont need not send a font change when the
    // font is already unkerned.
    charWidths_.SetFont(unkerned);
    SetRowHeight();
}

// Every row as high as the font and its padding.
void TListBoxWind::SetRowHeight() {
    // One height serves the whole list, so the hint is asked for with an empty option and index.
    verticalHeader()->setDefaultSectionSize(delegate_->sizeHint({}, {}).height());
}

void TListBoxWind::changeEvent(QEvent *event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The table still holds the old font's widths and must be read again before more text is
        // measured.
        charWidths_.SetFont(font());
        SetRowHeight();
    }
}

void TListBoxWind::Create() {
    if (created_)
        return;
    // Set before the call, so a SetupWindow that leads back here, for example by showing the
    // window, does not run twice.
    created_ = true;
    SetupWindow();
}

void TListBoxWind::SetupWindow() {
    // IsSingleSelection tests for exactly this mode, so whatever is not extended selection is
    // brought back to it.
    if (selectionMode() != ExtendedSelection)
        setSelectionMode(SingleSelection);
}

void TListBoxWind::showEvent(QShowEvent *event) {
    // SetupWindow has to be done before the base class handles the show, so the window first
    // appears fully set up.
    Create();
    QTableView::showEvent(event);
}

// ---- rows ----

int TListBoxWind::GetCount() const { return model_->size(); }

int TListBoxWind::AddString(const QString &text) { return InsertString(text, GetCount()); }

// Passes on a copy, so the caller's list keeps its texts.
int TListBoxWind::AddStrings(const QStringList &texts) { return AddStrings(QStringList(texts)); }

int TListBoxWind::AddStrings(QStringList &&texts) {
    // In a sorted list a text's place depends on the rows already there, so texts go in one by
    // one; those refused as too long are not counted.
    if (sorted_) {
        int added = 0;
        for (const QString &text : std::as_const(texts))
            added += AddString(text) >= 0;
        return added;
    }
    // Overlong texts are dropped without an error: of three texts, one of them 260 characters
    // long, two are added and 2 is returned.
    texts.removeIf([](const QString &text) { return text.size() > MaxRowText; });
    for (const QString &text : std::as_const(texts))
        NoteFirstField(text);
    // Measuring and counting come before the move, after which texts may no longer hold them.
    const int added = static_cast<int>(texts.size());
    model_->insertTexts(GetCount(), std::move(texts));
    return added;
}

int TListBoxWind::InsertString(const QString &text, int row) {
    // The length counts UTF-16 units, so a character outside the basic plane takes two of the 259.
    if (text.size() > MaxRowText)
        return -2;
    // A sorted list ignores the row asked for; the returned index tells where the text went.
    if (sorted_)
        row = SortedPosition(text);
    else if (row < 0 || row > GetCount())
        row = GetCount();
    model_->insertTexts(row, {text});
    NoteFirstField(text);
    return row;
}

// The position asked for holds even in a sorted list, and no text is measured here.
int TListBoxWind::InsertData(std::intptr_t data, int row) {
    if (row < 0 || row > GetCount())
        row = GetCount();
    model_->insertDataRow(row, data);
    return row;
}

int TListBoxWind::SortedPosition(const QString &text) const {
    return ui::sortedLinePosition(GetCount(), [this](int i) { return GetItemText(i, 0); }, text);
}

void TListBoxWind::NoteFirstField(QStringView text) {
    // A running maximum: a field 40 wide makes it 48, a later one of 30 leaves it there. Deleting
    // a row does not lower it; ClearList starts again from 0.
    widestFirstField_ = std::max(widestFirstField_, charWidths_.Width(FieldOf(text, 0)) + FirstFieldMargin);
}

void TListBoxWind::ClearList() {
    model_->clear();
    widestFirstField_ = 0;
}

// Deleting the last remaining row returns 0, so callers must test for -1 rather than for zero.
int TListBoxWind::DeleteString(int row) { return model_->removeRow(row) ? GetCount() : -1; }

void TListBoxWind::rowsAboutToBeRemoved(const QModelIndex &parent, int first, int last) {
    // Comes before the base class, which in single selection would move the current row to a
    // neighbour and select that one.
    ui::dropCurrentLineIfRemoved(*this, parent, first, last);
    QTableView::rowsAboutToBeRemoved(parent, first, last);
}

std::intptr_t TListBoxWind::GetItemData(int row) const {
    // 0 is also a valid item data value, so it does not prove that the row is missing.
    return row >= 0 && row < GetCount() ? model_->rowData(row) : 0;
}

int TListBoxWind::SetItemData(int row, std::intptr_t data) {
    if (row < 0 || row >= GetCount())
        return -1;
    model_->setRowData(row, data);
    return 1;
}

QString TListBoxWind::GetItemText(int row, int column) const {
    if (row < 0 || row >= GetCount() || column < 0)
        return {};
    // Column 0 gives the whole row text with its separators, not just field 0.
    if (column == 0 && model_->hasOwnText(row))
        return model_->ownText(row);
    QString out;
    EvGetDispInfo(row, column, out);
    return out;
}

void TListBoxWind::EvGetDispInfo(int row, int column, QString &out) const {
    // Ends the recursion: for a row without its own text, GetItemText(row, 0) calls back here with
    // column 0 and gets an empty text. A derived window that fills in column 0 thereby feeds the
    // other columns too.
    if (column <= 0)
        return;
    // FieldOf returns a view into the temporary row text; toString copies it before that text is
    // gone.
    out = FieldOf(GetItemText(row, 0), column).toString();
}

QString TListBoxWind::GetString(int row) const { return GetItemText(row, 0); }

int TListBoxWind::GetString(char *buffer, int row) const {
    // Checked here because GetString(row) gives an empty text for a missing row, just as for an
    // empty one.
    if (row < 0 || row >= GetCount())
        return -1;
    return ui::copyToBuffer(GetString(row), buffer, MaxRowText + 1);
}

// ---- fields ----

QStringView TListBoxWind::FieldOf(QStringView text, int n, bool *exists) const {
    if (exists)
        *exists = false;
    if (n < 0)
        return {};
    // In "a", tab, "b", tab, "c", field 1 starts at 2 and ends before the separator at 3, giving
    // "b"; field 3 finds no third separator and does not exist. A text ending in a separator has
    // one more field, which is empty but exists. The result points into text and lives no longer
    // than it does.
    qsizetype from = 0;
    for (int field = 0; field < n; ++field) {
        const qsizetype at = text.indexOf(separator_, from);
        if (at < 0)
            return {};
        from = at + separator_.size();
    }
    const qsizetype end = text.indexOf(separator_, from);
    if (exists)
        *exists = true;
    return text.mid(from, end < 0 ? -1 : end - from);
}

bool TListBoxWind::GetField(const QString *text, int n, QString &out) {
    // The text is copied, so the caller's string may change between calls. With nullptr before any
    // text was given, field 0 exists and is empty.
    if (text)
        splitText_ = *text;
    bool exists = false;
    out = FieldOf(splitText_, n, &exists).toString();
    return exists;
}

bool TListBoxWind::SetSeparator(const QString &separator) {
    // An empty separator would never move on to the next field.
    if (separator.isEmpty() || separator.size() > SeparatorLength)
        return false;
    // Rows are split when read, so the new separator also applies to rows already in the list.
    separator_ = separator;
    return true;
}

// ---- searching and selecting ----

int TListBoxWind::FindData(std::intptr_t, int) const { return -1; }

int TListBoxWind::FindString(const QString &text, int start) const {
    // GetString is virtual, so in TNStringListBoxWind the search compares the objects' texts.
    return ui::searchLines(
        GetCount(), start, ui::SearchWrap::Round, [this](int i) { return GetString(i); },
        [&](const QString &line) { return ui::sameTextIgnoringCase(line, text); });
}

int TListBoxWind::SetSelString(const QString &text, int start) {
    if (!IsSingleSelection())
        return -1;
    const int row = ui::searchLines(
        GetCount(), start, ui::SearchWrap::ToEnd, [this](int i) { return GetString(i); },
        [&](const QString &line) { return ui::beginsWithIgnoringCase(line, text); });
    // Without a match the present selection stays as it is.
    if (row >= 0)
        SetSelIndex(row);
    return row;
}

int TListBoxWind::GetSelIndex() const {
    if (!IsSingleSelection())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

int TListBoxWind::SetSelIndex(int row) {
    if (!IsSingleSelection() || row < 0 || row >= GetCount())
        return -1;
    const QModelIndex index = model_->index(row, 0);
    // The Rows flag selects the full row, which GetSelIndex relies on: selectedRows leaves out
    // rows selected in part.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
    return 1;
}

int TListBoxWind::GetSelString(char *buffer, int size, int column) const {
    const int row = GetSelIndex();
    if (row < 0)
        return -1;
    return ui::copyToBuffer(GetItemText(row, column), buffer, size);
}

int TListBoxWind::GetSelCount() const { return static_cast<int>(selectionModel()->selectedRows().size()); }

std::vector<int> TListBoxWind::GetSelIndexes() const {
    std::vector<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model promises no order. A caller deleting these rows should go from the back:
    // once row 2 is gone, the former row 5 is row 4.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TListBoxWind::SetSel(int row, bool select) {
    if (row < 0 || row >= GetCount())
        return -1;
    // Adds or removes just this row; the rest of the selection and the current row stay.
    selectionModel()->select(model_->index(row, 0), (select ? QItemSelectionModel::Select
                                                            : QItemSelectionModel::Deselect) |
                                                        QItemSelectionModel::Rows);
    return 1;
}

// ---- mouse ----

bool TListBoxWind::HitTest(const QPoint &point) const { return indexAt(point).isValid(); }

// A click on empty space neither clears the selection nor moves the focus.
void TListBoxWind::mousePressEvent(QMouseEvent *event) {
    if (HitTest(event->position().toPoint()))
        QTableView::mousePressEvent(event);
    else
        event->accept();
}

void TListBoxWind::mouseDoubleClickEvent(QMouseEvent *event) {
    // An accepted event does not go on to the parent widget.
    if (HitTest(event->position().toPoint()))
        QTableView::mouseDoubleClickEvent(event);
    else
        event->accept();
}

// ---- redraw ----

void TListBoxWind::SetRedraw(bool on) {
    if (!on) {
        // Off, off, on, on takes the depth through 1, 2, 1, 0: the first call stops updates and
        // the last resumes them.
        if (redrawDepth_++ <= 0)
            setUpdatesEnabled(false);
        return;
    }
    if (--redrawDepth_ > 0)
        return;
    // A surplus SetRedraw(true) brings the depth to -1; back at 0, it cannot cancel the next
    // SetRedraw(false).
    redrawDepth_ = 0;
    setUpdatesEnabled(true);
    viewport()->update();
    header()->viewport()->update();
}

bool TListBoxWind::SetColor(const QColor &colour, int index) {
    if (index < 0 || index >= static_cast<int>(colours_.size()))
        return false;
    colours_[static_cast<std::size_t>(index)] = colour;
    return true;
}

void TListBoxWind::SetTextColor(const QColor &colour) {
    // Kept in two places: Color() answers from the array, while Qt's own parts use the palette.
    SetColor(colour, Text);
    QPalette p = palette();
    p.setColor(QPalette::Text, colour);
    setPalette(p);
}

void TListBoxWind::SetBkColor(const QColor &colour) {
    SetColor(colour, Background);
    QPalette p = palette();
    p.setColor(QPalette::Base, colour);
    setPalette(p);
}

// ---- TNStringListBoxWind ----

TNStringListBoxWind::TNStringListBoxWind(QWidget *parent, int id, int x, int y, int width, int height)
    : TListBoxWind(parent, id, x, y, width, height) {}

TNStringListBoxWind::TNStringListBoxWind(ui::Dialog *parent, int resourceId) : TListBoxWind(parent, resourceId) {}

const nstring *TNStringListBoxWind::Object(int row) const {
    // A missing row has data 0 and so gives null, which GetString shows as an empty text.
    return reinterpret_cast<const nstring *>(GetItemData(row));
}

int TNStringListBoxWind::FindData(std::intptr_t data, int start) const {
    // Compares pointers, not texts: two objects with equal text are different rows.
    return ui::searchLines(
        GetCount(), start, start == -1 ? ui::SearchWrap::Round : ui::SearchWrap::ToEnd,
        [this](int i) { return GetItemData(i); }, [data](std::intptr_t item) { return item == data; });
}

QString TNStringListBoxWind::GetString(int row) const {
    const nstring *object = Object(row);
    // Read from the object on each request, so a changed text appears at the next drawing without
    // touching the row.
    return object ? QString::fromUtf8(object->Text()) : QString();
}

int TNStringListBoxWind::GetString(char *buffer, int row) const {
    if (row < 0 || row >= GetCount())
        return -1;
    return ui::copyToBuffer(GetString(row), buffer, MaxRowText + 1);
}

void TNStringListBoxWind::EvGetDispInfo(int row, int column, QString &out) const {
    // Uses GetString, not GetItemText: for column 0 of a row without its own text, GetItemText
    // would call this method again without end.
    out = FieldOf(GetString(row), column).toString();
}

} // namespace orvessa
