#pragma once
// The rows and columns behind a report list window. A row is one text whose fields the window
// shows in its columns, with a value the owner may attach (item data). A row inserted for its
// value alone has no text of its own: the window is asked for its texts when they are needed.
// The model keeps nothing per cell, so tens of thousands of rows cost one text each.
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace orvessa {

class TListBoxWind;

// One row: its own text (unless it was inserted for its value alone) and its item data.
struct ListBoxWindRow {
    QString text;
    std::intptr_t data = 0;
    bool ownText = true;
};

} // namespace orvessa

// Rows move in memory as plain bytes, so a row leaving a long list is one block move.
Q_DECLARE_TYPEINFO(orvessa::ListBoxWindRow, Q_RELOCATABLE_TYPE);

namespace orvessa {

// The rows as the view's (hidden) row header sees them: none. The window places its rows by
// arithmetic; a header with a section per row walks all of them for each row that joins or leaves.
class ListBoxWindRowCount : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex & = {}) const override { return 0; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &, int) const override { return {}; }
};

class ListBoxWindModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString title;
        int alignment = 0; // 0 left, 1 right, 2 centred
    };

    explicit ListBoxWindModel(TListBoxWind &owner);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int size() const { return static_cast<int>(rows_.size()); }
    // Rows with their own text, from row on (0..size) in one insertion; the texts move into
    // the rows.
    void insertTexts(int row, QStringList &&texts);
    // One row whose texts are asked of the window.
    void insertDataRow(int row, std::intptr_t data);
    bool removeRow(int row);
    void clear();

    bool hasOwnText(int row) const { return rows_[row].ownText; }
    const QString &ownText(int row) const { return rows_[row].text; }
    std::intptr_t rowData(int row) const { return rows_[row].data; }
    void setRowData(int row, std::intptr_t data) { rows_[row].data = data; }

    // The columns given; the view always has one, the rows' own, even before any is given.
    int columns() const { return static_cast<int>(columns_.size()); }
    void insertColumn(int at, const Column &column);
    bool removeColumn(int at);
    const Column &column(int at) const { return columns_[static_cast<std::size_t>(at)]; }

    // What the view's row header is given.
    ListBoxWindRowCount &rowCountModel() { return rowCount_; }

private:
    using Row = ListBoxWindRow;

    TListBoxWind &owner_;
    QList<Row> rows_;
    std::vector<Column> columns_;
    ListBoxWindRowCount rowCount_;
};

} // namespace orvessa
