/*
 * Holds the rows and columns of a report list and tells the attached view of each insertion and
 * removal. Display text is asked of the owning window, not read from rows_, so rows with and
 * without their own text take the same path through data(). Changes to rows_ run between Qt's
 * begin and end calls. Gaining the first column or losing the last one is only a header change,
 * because the view counts one column either way.
 */
#include "custlib/list_box_wind_model.h"

#include "custlib/list_box_wind.h"

#include <algorithm>
#include <utility>

namespace orvessa {

ListBoxWindModel::ListBoxWindModel(TListBoxWind &owner) : QAbstractTableModel(&owner), owner_(owner) {}

int ListBoxWindModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : size(); }

int ListBoxWindModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : std::max(columns(), 1);
}

QVariant ListBoxWindModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.parent().isValid() || index.row() >= size() || index.column() >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return owner_.GetItemText(index.row(), index.column());
    // With no column given, the view still asks about column 0; the check keeps column() from
    // reading an empty vector.
    if (role == Qt::TextAlignmentRole && index.column() < columns()) {
        const int a = column(index.column()).alignment;
        return QVariant::fromValue((a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
    }
    return {};
}

QVariant ListBoxWindModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns())
        return {};
    if (role == Qt::DisplayRole)
        return column(section).title;
    if (role == Qt::TextAlignmentRole) {
        const int a = column(section).alignment;
        return QVariant::fromValue((a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags ListBoxWindModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

void ListBoxWindModel::insertTexts(int row, QStringList &&texts) {
    if (texts.isEmpty() || row < 0 || row > size())
        return;
    // Qt takes the last row inclusively: three texts at row 5 announce rows 5 to 7.
    beginInsertRows({}, row, row + static_cast<int>(texts.size()) - 1);
    if (row == size()) {
        // Room for the batch, growing by at least half again: a list filled batch after batch
        // must not copy all its rows for each one.
        const qsizetype needed = size() + texts.size();
        // With 1000 rows in a full list, a batch of 10 needs 1010 and reserves 1500. A single text
        // leaves growth to append.
        if (texts.size() > 1 && rows_.capacity() < needed)
            rows_.reserve(std::max<qsizetype>(needed, size() + size() / 2));
        for (QString &text : texts)
            rows_.append(Row{std::move(text), 0, true});
    } else {
        QList<Row> added;
        added.reserve(texts.size());
        for (QString &text : texts)
            added.append(Row{std::move(text), 0, true});
        // Opens the whole gap with blank rows, then moves the batch in, so the rows behind shift
        // once and not once per text.
        rows_.insert(row, added.size(), Row{});
        std::move(added.begin(), added.end(), rows_.begin() + row);
    }
    endInsertRows();
}

void ListBoxWindModel::insertDataRow(int row, std::intptr_t data) {
    if (row < 0 || row > size())
        return;
    beginInsertRows({}, row, row);
    rows_.insert(row, Row{QString(), data, false});
    endInsertRows();
}

bool ListBoxWindModel::removeRow(int row) {
    if (row < 0 || row >= size())
        return false;
    beginRemoveRows({}, row, row);
    rows_.remove(row);
    endRemoveRows();
    return true;
}

void ListBoxWindModel::clear() {
    if (rows_.isEmpty())
        return;
    beginResetModel();
    rows_.clear();
    endResetModel();
}

// The first column given takes the place of the rows' own column.
void ListBoxWindModel::insertColumn(int at, const Column &added) {
    // With three columns, 9 becomes 3 and appends; a negative position becomes 0.
    at = std::clamp(at, 0, columns());
    if (columns_.empty()) {
        columns_.push_back(added);
        // columnCount() was 1 and stays 1, so announcing an inserted column would contradict it.
        emit headerDataChanged(Qt::Horizontal, 0, 0);
        return;
    }
    beginInsertColumns({}, at, at);
    columns_.insert(columns_.begin() + at, added);
    endInsertColumns();
}

bool ListBoxWindModel::removeColumn(int at) {
    if (at < 0 || at >= columns())
        return false;
    // The rows stay and columnCount() remains 1, so only the header is told.
    if (columns_.size() == 1) {
        columns_.clear();
        emit headerDataChanged(Qt::Horizontal, 0, 0);
        return true;
    }
    beginRemoveColumns({}, at, at);
    columns_.erase(columns_.begin() + at);
    endRemoveColumns();
    return true;
}

} // namespace orvessa
