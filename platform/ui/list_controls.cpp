#include "platform/ui/list_controls.h"

#include "platform/ui/dialog.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QtMath>
#include <algorithm>
#include <cstring>

namespace orvessa::ui {

int copyToBuffer(const QString &text, char *buffer, int size) {
    if (!buffer || size <= 0)
        return ListError;
    const QByteArray utf8 = text.toUtf8();
    int n = std::min<int>(utf8.size(), size - 1);
    // Never end inside a multi-byte character: back up over continuation bytes.
    while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, utf8.constData(), static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return n;
}

void dropCurrentLineIfRemoved(QAbstractItemView &view, const QModelIndex &parent, int first, int last) {
    QItemSelectionModel *selection = view.selectionModel();
    const QModelIndex current = selection ? selection->currentIndex() : QModelIndex();
    if (!current.isValid() || current.parent() != parent || current.row() < first || current.row() > last)
        return;
    // Single selection: cleared before the current line goes, so whoever hears of the change
    // already reads "none". Several selections: the other lines keep theirs (the ticks of a
    // check list box); the line's own goes with it.
    const bool single = view.selectionMode() == QAbstractItemView::SingleSelection;
    selection->setCurrentIndex(QModelIndex(), single ? QItemSelectionModel::Clear : QItemSelectionModel::NoUpdate);
}

// ---- ListBox ----

namespace {

// Makes every line at least as wide as the box's horizontal extent of text, so the view's
// scroll range reaches the end of the longest line (the lines are of uniform size, measured
// on the first).
// With a tab stop, a line's text after its first tab starts at the stop (cut off by the box's
// edge), as a list box with tab stops draws it.
class ExtentDelegate : public QStyledItemDelegate {
public:
    ExtentDelegate(ListBox *box) : QStyledItemDelegate(box), box_(box) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QString text = index.data().toString();
        const int margins = size.width() - option.fontMetrics.horizontalAdvance(text);
        if (box_->TabStopPixels() > 0 && text.contains(u'\t'))
            size.setWidth(option.fontMetrics.horizontalAdvance(text.left(text.indexOf(u'\t'))) + std::max(margins, 0));
        size.setWidth(std::max(size.width(), box_->GetHorizontalExtent() + std::max(margins, 0)));
        return size;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const qsizetype tab = item.text.indexOf(u'\t');
        if (box_->TabStopPixels() <= 0 || tab < 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QString text = item.text;
        item.text.clear();
        QStyle *style = item.widget ? item.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
        painter->save();
        painter->setClipRect(option.rect);
        painter->setPen(item.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                 : QPalette::Text));
        painter->setFont(item.font);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text.left(tab));
        painter->drawText(area.adjusted(box_->TabStopPixels(), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          text.mid(tab + 1));
        painter->restore();
    }

private:
    ListBox *box_;
};

} // namespace

ListBox::ListBox(QWidget *parent) : QListView(parent), lines_(new ListModel(this)) {
    setModel(lines_);
    setUniformItemSizes(true); // every line is one text line: long lists stay fast
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { emit lineDoubleClicked(index.row()); });
}

ListBox::ListBox(Dialog *dialog, int resourceId) : ListBox(nullptr) {
    if (auto *old = qobject_cast<ListBox *>(dialog->control(resourceId))) {
        setSelectionMode(old->selectionMode());
        sorted_ = old->IsSorted();
    }
    dialog->adoptControl(resourceId, this);
}

void ListBox::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) {
    QListView::selectionChanged(selected, deselected);
    emit selChanged();
}

void ListBox::rowsAboutToBeRemoved(const QModelIndex &parent, int first, int last) {
    dropCurrentLineIfRemoved(*this, parent, first, last);
    QListView::rowsAboutToBeRemoved(parent, first, last);
}

bool ListBox::IsMultipleSelection() const {
    return selectionMode() == MultiSelection || selectionMode() == ExtendedSelection;
}

int ListBox::sortedPosition(const QString &text) const { return lines_->sortedPosition(text); }

int ListBox::AddString(const QString &text) {
    const int index = sorted_ ? sortedPosition(text) : GetCount();
    const QSignalBlocker quiet(this);
    lines_->insertTexts(index, {text});
    return index;
}

int ListBox::AddStrings(const QStringList &texts) {
    const QSignalBlocker quiet(this);
    if (!sorted_) {
        lines_->insertTexts(GetCount(), texts);
    } else if (GetCount() == 0) {
        QStringList ordered = texts;
        std::stable_sort(ordered.begin(), ordered.end(), ListModel::lessIgnoringCase);
        lines_->insertTexts(0, ordered);
    } else {
        for (const QString &t : texts)
            lines_->insertTexts(sortedPosition(t), {t});
    }
    return static_cast<int>(texts.size());
}

int ListBox::InsertString(const QString &text, int index) {
    if (index == -1)
        index = GetCount();
    if (index < 0 || index > GetCount())
        return ListError;
    const QSignalBlocker quiet(this);
    lines_->insertTexts(index, {text});
    return index;
}

int ListBox::DeleteString(int index) {
    if (index < 0 || index >= GetCount())
        return ListError;
    const QSignalBlocker quiet(this);
    lines_->removeRows(index, 1);
    return GetCount();
}

void ListBox::ClearList() {
    const QSignalBlocker quiet(this);
    lines_->clear();
}

QString ListBox::GetString(int index) const {
    return (index >= 0 && index < GetCount()) ? lines_->text(index) : QString();
}

int ListBox::GetStringLen(int index) const {
    return (index >= 0 && index < GetCount()) ? static_cast<int>(lines_->text(index).size()) : ListError;
}

int ListBox::GetSelIndex() const {
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return ListError;
    return (IsMultipleSelection() || selectionModel()->isSelected(current)) ? current.row() : ListError;
}

int ListBox::SetSelIndex(int index) {
    if (IsMultipleSelection())
        return ListError;
    const QSignalBlocker quiet(this);
    if (index < 0 || index >= GetCount()) {
        selectionModel()->clear();
        return ListError;
    }
    setCurrentIndex(lines_->index(index));
    return index;
}

QString ListBox::GetSelString() const { return GetString(GetSelIndex()); }

int ListBox::GetSelString(char *buffer, int size) const {
    const int index = GetSelIndex();
    if (index < 0)
        return ListError;
    return copyToBuffer(GetString(index), buffer, size);
}

int ListBox::SetSelString(const QString &prefix, int start) {
    if (IsMultipleSelection())
        return ListError;
    const int index = FindString(prefix, start);
    return index < 0 ? ListError : SetSelIndex(index);
}

int ListBox::FindString(const QString &prefix, int start) const { return lines_->findPrefix(prefix, start); }

int ListBox::FindExactString(const QString &text, int start) const { return lines_->findExact(text, start); }

int ListBox::GetSelCount() const {
    if (!IsMultipleSelection())
        return GetSelIndex() < 0 ? 0 : 1;
    return static_cast<int>(selectionModel()->selectedRows().size());
}

std::vector<int> ListBox::GetSelIndexes() const {
    std::vector<int> rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ListBox::SetSel(int index, bool select) {
    if (!IsMultipleSelection() || index < -1 || index >= GetCount() || GetCount() == 0)
        return ListError;
    const QSignalBlocker quiet(this);
    const auto command = select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
    if (index == -1)
        selectionModel()->select(QItemSelection(lines_->index(0), lines_->index(GetCount() - 1)), command);
    else
        selectionModel()->select(lines_->index(index), command);
    return 0;
}

void ListBox::SetHorizontalExtent(int pixels) {
    pixels = std::max(pixels, 0);
    if (pixels == extent_)
        return;
    extent_ = pixels;
    if (!dynamic_cast<ExtentDelegate *>(itemDelegate()))
        setItemDelegate(new ExtentDelegate(this));
    scheduleDelayedItemsLayout();
}

void ListBox::SetTabStop(int dialogUnits) {
    tabStopUnits_ = std::max(dialogUnits, 0);
    if (!dynamic_cast<ExtentDelegate *>(itemDelegate()))
        setItemDelegate(new ExtentDelegate(this));
    scheduleDelayedItemsLayout();
    viewport()->update();
}

// Dialog units across are quarters of the font's average character width.
int ListBox::TabStopPixels() const { return tabStopUnits_ * fontMetrics().averageCharWidth() / 4; }

// ---- ComboBox ----

ComboBox::ComboBox(QWidget *parent) : QComboBox(parent), lines_(new ListModel(this)) {
    // Connected before the combo's own handlers, so they find no selected line to move.
    connect(lines_, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ComboBox::dropSelectionIfRemoved);
    setModel(lines_);
    // Typed text is a value, not a new line of the list.
    setInsertPolicy(NoInsert);
    // The dialog gives the width; measuring every line of a long list would stall its showing.
    // The size is that of AdjustToMinimumContentsLengthWithIcon (sizeHint below): setting that
    // policy would make the drop-down list at once, and a dialog's boxes are mostly never opened.
    setMinimumContentsLength(8);
    connect(this, &QComboBox::currentIndexChanged, this, &ComboBox::showWholeLine);
}

ComboBox::ComboBox(Dialog *dialog, int resourceId) : ComboBox(nullptr) {
    if (auto *old = qobject_cast<QComboBox *>(dialog->control(resourceId))) {
        setEditable(old->isEditable());
        if (auto *oldBox = qobject_cast<ComboBox *>(old)) {
            sorted_ = oldBox->IsSorted();
            LimitText(oldBox->TextLimit());
        }
    }
    dialog->adoptControl(resourceId, this);
}

void ComboBox::LimitText(int characters) {
    limit_ = std::max(characters, 0);
    if (QLineEdit *edit = lineEdit()) {
        edit->setMaxLength(limit_ > 0 ? limit_ : 32767);
        connect(edit, &QLineEdit::textEdited, this, &ComboBox::restoreTypingLimit, Qt::UniqueConnection);
    }
}

// The line edit cuts whatever it is given to its maximum length, so a line longer than the
// limit is given room first; otherwise a selected name would read back cut.
void ComboBox::showWholeLine() {
    QLineEdit *edit = lineEdit();
    const int index = currentIndex();
    if (!edit || limit_ <= 0 || index < 0)
        return;
    const QString &line = lines_->text(index);
    edit->setMaxLength(std::max(limit_, static_cast<int>(line.size())));
    if (edit->text() != line)
        edit->setText(line);
}

void ComboBox::restoreTypingLimit() {
    QLineEdit *edit = lineEdit();
    if (edit && limit_ > 0 && edit->text().size() <= limit_)
        edit->setMaxLength(limit_);
}

int ComboBox::TextLimit() const { return limit_; }

int ComboBox::sortedPosition(const QString &text) const { return lines_->sortedPosition(text); }

void ComboBox::insertQuietly(int index, const QStringList &texts) {
    const QSignalBlocker quiet(this);
    const int before = currentIndex();
    const QString edit = currentText();
    lines_->insertTexts(index, texts);
    if (before < 0 && currentIndex() >= 0) {
        setCurrentIndex(-1);
        if (isEditable())
            setEditText(edit);
    }
}

void ComboBox::dropSelectionIfRemoved(const QModelIndex &parent, int first, int last) {
    const int current = currentIndex();
    if (parent.isValid() || current < first || current > last)
        return;
    const QSignalBlocker quiet(this);
    setCurrentIndex(-1); // also empties the edit field
    // An open drop-down list would otherwise highlight a neighbour, for Enter to pick.
    if (popupMade())
        dropCurrentLineIfRemoved(*view(), parent, first, last);
}

bool ComboBox::popupMade() const {
    for (const QObject *child : children())
        if (child->isWidgetType() && static_cast<const QWidget *>(child)->isWindow())
            return true;
    return false;
}

// What QComboBox answers under AdjustToMinimumContentsLengthWithIcon, for both hints: the
// minimum contents length in 'X's plus an icon, the placeholder text, a line of the font, and
// the style's frame and arrow around them.
QSize ComboBox::contentsLengthSize() const {
    const QFontMetrics metrics = fontMetrics();
    const QSize icon = iconSize();
    QSize size;
    if (minimumContentsLength() > 0)
        size.setWidth(std::max(size.width(), minimumContentsLength() * metrics.horizontalAdvance(QLatin1Char('X')) +
                                                 icon.width() + 4));
    if (!placeholderText().isEmpty())
        size.setWidth(std::max(size.width(), metrics.boundingRect(placeholderText()).width()));
    size.setHeight(std::max(qCeil(QFontMetricsF(metrics).height()), 14) + 2);
    size.setHeight(std::max(size.height(), icon.height() + 2));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, size, this);
}

// Kept as QComboBox keeps its own: the size hint until the icon size, the contents length, the
// font or the style changes; the minimum until the style changes.
QSize ComboBox::sizeHint() const {
    const QSize icon = iconSize();
    if (!hint_.size.isValid() || hint_.icon != icon || hint_.length != minimumContentsLength())
        hint_ = {contentsLengthSize(), icon, minimumContentsLength()};
    return hint_.size;
}

QSize ComboBox::minimumSizeHint() const {
    if (!minimumHint_.isValid())
        minimumHint_ = contentsLengthSize();
    return minimumHint_;
}

void ComboBox::changeEvent(QEvent *event) {
    if (event->type() == QEvent::StyleChange)
        hint_.size = minimumHint_ = QSize();
    else if (event->type() == QEvent::FontChange)
        hint_.size = QSize();
    QComboBox::changeEvent(event);
}

// QComboBox measures its lines at its first showing unless its policy says otherwise; this
// box's size never follows its lines, so its showing is a plain widget's.
void ComboBox::showEvent(QShowEvent *event) { QWidget::showEvent(event); }

int ComboBox::AddString(const QString &text) { return InsertString(text, sorted_ ? sortedPosition(text) : -1); }

int ComboBox::AddStrings(const QStringList &texts) {
    if (sorted_ && GetCount() > 0) {
        for (const QString &t : texts)
            AddString(t);
    } else if (sorted_) {
        QStringList ordered = texts;
        std::stable_sort(ordered.begin(), ordered.end(), ListModel::lessIgnoringCase);
        insertQuietly(0, ordered);
    } else {
        insertQuietly(GetCount(), texts);
    }
    return static_cast<int>(texts.size());
}

int ComboBox::InsertString(const QString &text, int index) {
    if (index == -1)
        index = GetCount();
    if (index < 0 || index > GetCount())
        return ListError;
    insertQuietly(index, {text});
    return index;
}

int ComboBox::DeleteString(int index) {
    if (index < 0 || index >= GetCount())
        return ListError;
    const QSignalBlocker quiet(this);
    lines_->removeRows(index, 1);
    return GetCount();
}

void ComboBox::ClearList() {
    const QSignalBlocker quiet(this);
    lines_->clear();
    setCurrentIndex(-1);
    clearEditText();
}

QString ComboBox::GetString(int index) const {
    return (index >= 0 && index < GetCount()) ? lines_->text(index) : QString();
}

int ComboBox::GetStringLen(int index) const {
    return (index >= 0 && index < GetCount()) ? static_cast<int>(lines_->text(index).size()) : ListError;
}

int ComboBox::SetSelIndex(int index) {
    const QSignalBlocker quiet(this);
    if (index < 0 || index >= GetCount()) {
        setCurrentIndex(-1);
        return ListError;
    }
    setCurrentIndex(index);
    showWholeLine();
    return index;
}

QString ComboBox::GetSelString() const { return GetString(currentIndex()); }

int ComboBox::GetSelString(char *buffer, int size) const {
    if (currentIndex() < 0)
        return ListError;
    return copyToBuffer(GetSelString(), buffer, size);
}

int ComboBox::SetSelString(const QString &prefix, int start) {
    const int index = FindString(prefix, start);
    return index < 0 ? ListError : SetSelIndex(index);
}

int ComboBox::FindString(const QString &prefix, int start) const { return lines_->findPrefix(prefix, start); }

int ComboBox::FindExactString(const QString &text, int start) const { return lines_->findExact(text, start); }

void ComboBox::SetText(const QString &text) {
    if (isEditable())
        setEditText(limit_ > 0 ? text.left(limit_) : text);
    else
        SetSelIndex(FindExactString(text));
}

} // namespace orvessa::ui
