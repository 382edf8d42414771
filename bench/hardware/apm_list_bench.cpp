// The APMs command's list opened on a network of 2,000 APMs (another network holds 2,000
// more): the dialog made, its network chosen and its rows read through the table layer and
// shown; against a QTreeView over a QStandardItemModel of the same three columns filled by one
// plain SQLite query on the same table file.
#include "bench/support/bench_site.h"
#include "bench/support/ratio_main.h"
#include "bench/support/engine_load.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "hardware/apm/apm_dialog.h"
#include "programs/tarvik/resources/tarvik_resources.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace {

// The Site loads one APM table with two networks, and each benchmark must end up with exactly the
// rows of "North", which shows that the other network was filtered out. Both build everything anew
// in each run, from the table objects or the model to the visible list, and let Qt handle its
// pending events before counting. Their making and their destruction at the end of the run are
// therefore part of the time.
constexpr int kApms = 2000;

struct Site {
    Site() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_apm_list";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        // The dialog is never told a network by the benchmark; this setting names the one last
        // viewed, and the count check relies on the list showing "North".
        dir = makeBenchSite("[Database Prefs]\nLast Network Viewed=North\n");
        orvessa::RegisterTarvikResources();
        manager = std::make_unique<pxManager>("Hardware Setup");
        pxAPM().Create();
        pxNetwork().Create();
        for (const char *network : {"North", "South"}) {
            // The network rows go in through the record layer one by one, as there are only two;
            // the APMs take the bulk loader.
            pxNetworkRecord row;
            row.SetText("Name", network);
            row.SetText("Protocol", "4410/4420");
            pxNetwork().Insert(row);
        }
        fill("North");
        fill("South");
    }
    ~Site() {
        manager.reset();
        std::filesystem::remove_all(dir);
    }
    // Adds kApms rows for one network, so the two calls make 4,000 in the table. The network is
    // part of the name, which keeps names distinct across both: "North APM 7" and "South APM 7".
    static void fill(const std::string &network) {
        loadThroughEngine(pxAPM().FullPath(), kApms, [&](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, (network + " APM " + std::to_string(n)).c_str());
            c.putText(r, 2, network.c_str());
            c.putText(r, 3, std::to_string(n % 99 + 1).c_str());
            c.putText(r, 4, "4420");
            c.putText(r, 5, "N");
        });
    }

    std::unique_ptr<QApplication> app;
    std::filesystem::path dir;
    std::unique_ptr<pxManager> manager;
};

Site &site() {
    return benchsupport::keptForRun<Site>();
}

// site() comes first, since the dialog needs the application and the tables to exist.
void ApmListFill_ours(benchmark::State &state) {
    site();
    for (auto _ : state) {
        orvessa::APMTables tables;
        orvessa::APMDialog dialog(nullptr, tables);
        dialog.create();
        QApplication::processEvents();
        if (dialog.List()->GetCount() != kApms)
            state.SkipWithError("the list does not hold the network's APMs");
    }
}

void ApmListFill_baseline(benchmark::State &state) {
    site(); // first: the table's path is the site's, once its manager is made
    const std::string path = pxAPM().FullPath();
    for (auto _ : state) {
        QStandardItemModel model(0, 3);
        model.setHorizontalHeaderLabels({"Network", "Name", "Address"});
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *query = nullptr;
        // The columns are asked for in the order of the headers: network (c2), name (c1), address
        // (c3), so the result column is also the model's column.
        sqlite3_prepare_v2(db, "SELECT c2, c1, c3 FROM rows WHERE c2 = ?1", -1, &query, nullptr);
        sqlite3_bind_text(query, 1, "North", -1, SQLITE_STATIC);
        while (sqlite3_step(query) == SQLITE_ROW) {
            QList<QStandardItem *> cells;
            // The text from sqlite3_column_text lasts only until the next step, so it is copied
            // into a QString here. The model takes over the items with appendRow and deletes them.
            for (int column = 0; column < 3; ++column)
                cells.append(new QStandardItem(
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, column)))));
            model.appendRow(cells);
        }
        sqlite3_finalize(query);
        sqlite3_close(db);
        // Declared after the model, so the view is destroyed first and never outlives the model it
        // shows.
        QTreeView view;
        // With uniform heights the view need not measure each of the 2,000 rows.
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(false);
        view.setModel(&model);
        view.show();
        // The selection model exists only once setModel has been called, so this must follow it.
        // It makes the first row current.
        view.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        QApplication::processEvents();
        if (model.rowCount() != kApms)
            state.SkipWithError("the view does not hold the network's APMs");
    }
}

} // namespace

BENCHMARK(ApmListFill_ours)->Name("ApmListFill/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ApmListFill_baseline)->Name("ApmListFill/baseline")->Unit(benchmark::kMillisecond);
