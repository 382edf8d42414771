#pragma once
// The lines of a list or combo box: texts with an optional value each, in one flat list.
// Lighter than a general item model, so a box of tens of thousands of lines fills in one
// step: a batch of lines is one insertion for the views.
#include <QAbstractListModel>
#include <QStringList>
#include <QVariant>

namespace orvessa::ui {

class ListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The text (display and edit roles) and the line's value (user role).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    // Direct access for the boxes: one insertion or removal per call.
    int size() const { return static_cast<int>(texts_.size()); }
    const QString &text(int row) const { return texts_[row]; }
    // Taken by value: a whole list given to an empty model is shared, not copied line by line.
    void insertTexts(int row, QStringList texts);
    void setText(int row, const QString &text);
    void clear();

    // The searches and order of the boxes, all without regard to case. A search starts after
    // `start` and wraps round (a start outside the list searches from the top); it answers the
    // line, or -1 when none passes.
    int findPrefix(const QString &prefix, int start) const;
    int findExact(const QString &text, int start) const;
    // Where a sorted box puts a text: after every line that is not greater.
    int sortedPosition(const QString &text) const;
    // The order of a sorted box.
    static bool lessIgnoringCase(const QString &a, const QString &b);

private:
    bool valid(const QModelIndex &index) const;
    QStringList texts_;
    QList<QVariant> values_; // empty until a line is given a value, then one per line
};

} // namespace orvessa::ui
