#pragma once
// The baseline the event-list benchmarks hold their lists against: a QStringListModel in a
// shown QListView, each new row put in at row 0.
#include <QApplication>
#include <QListView>
#include <QStringList>
#include <QStringListModel>

struct ShownRows {
    explicit ShownRows(const QStringList &rows = {}) : model(rows) {
        view.setModel(&model);
        view.show();
        QApplication::processEvents();
    }
    void insertAtTop(const QString &row) {
        model.insertRows(0, 1);
        model.setData(model.index(0), row);
    }

    QStringListModel model;
    QListView view;
};
