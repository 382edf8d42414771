/*
 * Keeps a box's lines as two parallel lists, texts and values; the value list stays empty until a
 * first value is stored and from then on must hold one entry per text. Changes of the line count
 * run between the begin and end calls Qt requires, so attached views adjust in step. The searches
 * and the sorted position hand a line reader to the shared templates, which do the index
 * arithmetic.
 */
#include "platform/ui/list_model.h"

#include "platform/ui/list_search.h"


namespace orvessa::ui {

bool ListModel::valid(const QModelIndex &index) const {
    return index.isValid() && !index.parent().isValid() && index.column() == 0 && index.row() >= 0 &&
           index.row() < size();
}

int ListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : size(); }

QVariant ListModel::data(const QModelIndex &index, int role) const {
    if (!valid(index))
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return texts_[index.row()];
    // With no value stored yet, the user role answers an invalid variant instead of reading past
    // the empty list.
    if (role == Qt::UserRole && !values_.isEmpty())
        return values_[index.row()];
    return {};
}

bool ListModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!valid(index))
        return false;
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        texts_[index.row()] = value.toString();
    } else if (role == Qt::UserRole) {
        // The first value brings the list to one entry per line; the other lines hold invalid
        // variants.
        if (values_.isEmpty())
            values_.resize(texts_.size());
        values_[index.row()] = value;
    } else {
        return false;
    }
    emit dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags ListModel::flags(const QModelIndex &index) const {
    if (!valid(index))
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

bool ListModel::insertRows(int row, int count, const QModelIndex &parent) {
    if (parent.isValid() || row < 0 || row > size() || count <= 0)
        return false;
    // Qt counts the last row in: 3 rows inserted at row 2 are announced as 2 to 4.
    beginInsertRows({}, row, row + count - 1);
    texts_.insert(row, count, QString());
    if (!values_.isEmpty())
        values_.insert(row, count, QVariant());
    endInsertRows();
    return true;
}

bool ListModel::removeRows(int row, int count, const QModelIndex &parent) {
    if (parent.isValid() || row < 0 || count <= 0 || row + count > size())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    texts_.remove(row, count);
    if (!values_.isEmpty())
        values_.remove(row, count);
    endRemoveRows();
    return true;
}

void ListModel::insertTexts(int row, QStringList texts) {
    if (texts.isEmpty() || row < 0 || row > size())
        return;
    // Read before the texts may be moved from below.
    const qsizetype count = texts.size();
    beginInsertRows({}, row, row + static_cast<int>(count) - 1);
    // A batch for the middle is joined from three pieces, so the tail is not shifted once per
    // line.
    if (texts_.isEmpty())
        texts_ = std::move(texts);
    else if (row == size())
        texts_.append(texts);
    else if (texts.size() == 1)
        texts_.insert(row, texts.front());
    else
        texts_ = texts_.mid(0, row) + texts + texts_.mid(row);
    if (!values_.isEmpty())
        values_.insert(row, count, QVariant());
    endInsertRows();
}

// A row outside the list yields an invalid index, which setData refuses, so the call then changes
// nothing.
void ListModel::setText(int row, const QString &text) { setData(index(row), text, Qt::EditRole); }

void ListModel::clear() {
    if (texts_.isEmpty())
        return;
    beginResetModel();
    texts_.clear();
    values_.clear();
    endResetModel();
}

bool ListModel::lessIgnoringCase(const QString &a, const QString &b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// The start line itself is tried last: with 5 lines and start 2 the order is 3, 4, 0, 1, 2.
int ListModel::findPrefix(const QString &prefix, int start) const {
    return searchLines(size(), start, SearchWrap::Round, [this](int i) -> const QString & { return texts_[i]; },
                       [&](const QString &t) { return beginsWithIgnoringCase(t, prefix); });
}

int ListModel::findExact(const QString &text, int start) const {
    return searchLines(size(), start, SearchWrap::Round, [this](int i) -> const QString & { return texts_[i]; },
                       [&](const QString &t) { return sameTextIgnoringCase(t, text); });
}

// A binary search, so the lines must already be in this order. For "b" among "a", "B", "c" it
// answers 2, after the equal line.
int ListModel::sortedPosition(const QString &text) const {
    return sortedLinePosition(size(), [this](int i) -> const QString & { return texts_[i]; }, text);
}

} // namespace orvessa::ui
