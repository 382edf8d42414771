// The list dialogs' report list window: filled from a table of 50,000 rows (read through the
// table layer) and scrolled from top to bottom a page at a time, each page drawn; against a
// QTreeView over a QStandardItemModel of the same cells, built from the strings in memory. A
// second pair shows rows of three columns.
#include "bench/controls/bench_table.h"
#include "custlib/list_box_wind.h"
#include "custlib/pxbox.h"
#include "platform/ui/dialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <benchmark/benchmark.h>

namespace {

constexpr int kListId = 500;
constexpr QSize kViewSize(420, 300);

// The placeholder takes its size from kViewSize, which the baseline views are resized to as well,
// so both sides draw a similar area.
const orvessa::ui::DialogResource kResource{
    7301, "Bench", {{kListId, orvessa::ui::ControlKind::Placeholder, "", 0, 0, kViewSize.width(), kViewSize.height()}}};

// Every page drawn once, from the first row to the last (the rows laid out first).
void scrollEndToEnd(benchmark::State &state, QAbstractItemView &view) {
    // Pending layout work runs first, so that the scroll bar's range covers the rows before
    // maximum() is read.
    QApplication::processEvents();
    QScrollBar *bar = view.verticalScrollBar();
    if (bar->maximum() < bench::kRows / 2)
        state.SkipWithError("the rows are not laid out for scrolling");
    // The position is clamped, so the last page is drawn even when the maximum is no multiple of
    // the page step. With a maximum of 100 and a step of 30 it draws at 0, 30, 60, 90 and 100,
    // then stops. The loop counts on a page step above zero.
    for (int value = 0;; value += bar->pageStep()) {
        bar->setValue(std::min(value, bar->maximum()));
        // repaint() draws at once, where update() would let Qt merge several pages into one paint.
        // It needs a visible view, so callers show theirs first.
        view.viewport()->repaint();
        if (value >= bar->maximum())
            break;
    }
}

// Joins the three cells of a row with tabs; index 300 gives its name, "44" (300 % 256) and
// "Network 12" (300 % 16).
QStringList threeColumnRows(const QStringList &names) {
    QStringList rows;
    rows.reserve(names.size());
    for (int i = 0; i < names.size(); ++i)
        rows.append(names[i] + QLatin1Char('\t') + QString::number(i % 256) + QLatin1Char('\t') +
                    QStringLiteral("Network %1").arg(i % 16));
    return rows;
}

void ListBoxWindScroll_ours(benchmark::State &state) {
    auto &s = bench::site();
    for (auto _ : state) {
        // The dialog is made and destroyed inside the loop with no pause, so window setup and
        // teardown count along with the fill and the scroll.
        orvessa::ui::Dialog dialog(nullptr, kResource);
        auto *list = new orvessa::TpxBox<orvessa::TListBoxWind, StringList>(&dialog, kListId, *s.points);
        list->Create();
        list->InsertColumn(0, QStringLiteral("Name"), 200);
        dialog.show();
        list->FillAll();
        scrollEndToEnd(state, *list);
        if (list->GetCount() != bench::kRows)
            state.SkipWithError("the window does not hold every row");
    }
}

void ListBoxWindScroll_baseline(benchmark::State &state) {
    auto &s = bench::site();
    for (auto _ : state) {
        // The model is declared before the view, so the view, which does not own it, is destroyed
        // first.
        QStandardItemModel model(0, 1);
        for (const QString &name : s.names)
            model.appendRow(new QStandardItem(name));
        QTreeView view;
        // With uniform heights the view measures one row and applies that height to the rest,
        // instead of asking for each row's size.
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(false);
        view.setModel(&model);
        view.resize(kViewSize);
        view.show();
        view.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        scrollEndToEnd(state, view);
    }
}

void ListBoxWindColumns_ours(benchmark::State &state) {
    // The strings are joined before the loop, so building them is not timed.
    const QStringList rows = threeColumnRows(bench::site().names);
    for (auto _ : state) {
        orvessa::ui::Dialog dialog(nullptr, kResource);
        auto *list = new orvessa::TListBoxWind(&dialog, kListId);
        list->Create();
        list->InsertColumns(3);
        dialog.show();
        list->AddStrings(rows);
        list->SetSelIndex(0);
        scrollEndToEnd(state, *list);
    }
}

void ListBoxWindColumns_baseline(benchmark::State &state) {
    const QStringList rows = threeColumnRows(bench::site().names);
    for (auto _ : state) {
        QStandardItemModel model(0, 3);
        for (const QString &row : rows) {
            QList<QStandardItem *> cells;
            // Splitting is timed, since both sides start from the same tab-joined strings.
            // appendRow takes ownership of the items, and the model deletes them.
            for (const QString &cell : row.split(QLatin1Char('\t')))
                cells.append(new QStandardItem(cell));
            model.appendRow(cells);
        }
        QTreeView view;
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(false);
        view.setModel(&model);
        view.resize(kViewSize);
        view.show();
        // Makes the first row current and selected, the counterpart of SetSelIndex(0) on the other
        // side.
        view.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        scrollEndToEnd(state, view);
    }
}

} // namespace

BENCHMARK(ListBoxWindScroll_ours)->Name("ListBoxWindScroll/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ListBoxWindScroll_baseline)->Name("ListBoxWindScroll/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(ListBoxWindColumns_ours)->Name("ListBoxWindColumns/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ListBoxWindColumns_baseline)->Name("ListBoxWindColumns/baseline")->Unit(benchmark::kMillisecond);
