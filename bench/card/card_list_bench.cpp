// The card list over 100,000 cards: opened to its complete sorted list (CardListOpen), and
// refilled for the pattern "A*" with the card range "20000-60000" (CardListSearch), each
// against a QTreeView over a QStandardItemModel filled from one prepared SELECT of the same
// cells of the "cardnum" file (the search as LIKE 'A%' with case_sensitive_like on, plus the
// range), in the same run.
#include "bench/support/card_site.h"
#include "bench/support/ratio_main.h"
#include "card/cards/token_dialog.h"
#include "common/pxmanager.h"
#include "custlib/list_box_wind.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

using namespace orvessa;

namespace {

// Fills three card tables once and times two ways of showing them as a list, both with and without
// a search. Ours and Baseline each serve two benchmarks, with a flag that turns the search on.
// Both build their window from nothing on each pass and publish the number of rows shown, so a
// difference in what the two sides select would appear in the counters.
constexpr int kCards = 100000;
struct Site : BenchApplication, CardProgramSite {
    Site() : BenchApplication("bench_card") { LoadCards(); }

    static void LoadCards() {
        pxCard cards;
        pxCardByNumber numbers;
        pxCardByName names;
        for (_pxClass *t : std::initializer_list<_pxClass *>{&cards, &numbers, &names}) {
            t->Create();
            t->BeginChanges();
        }
        for (int i = 0; i < kCards; ++i) {
            // insertBenchCard returns the holder's name, which is stored again in the by-name
            // table. Card numbers start at 1, so the last one is 100000.
            const std::string holder = insertBenchCard(cards, numbers, i);
            pxCardByNameRecord byName;
            byName.SetText("Name", holder);
            byName.SetText("Number", std::to_string(i + 1));
            names.Insert(byName);
        }
        for (_pxClass *t : std::initializer_list<_pxClass *>{&cards, &numbers, &names})
            t->EndChanges();
    }
};

Site &TheSite() { return benchsupport::keptForRun<Site>(); }

void Ours(benchmark::State &state, bool search) {
    TheSite();
    pxCard cards;
    int rows = 0;
    for (auto _ : state) {
        // A new dialog for each pass means that search settings and loaded rows do not carry over,
        // and that creating and closing it are timed.
        TokenDialog list(nullptr, cards);
        list.create();
        // The search has to be set before LoadList for the load to use it.
        if (search) {
            list.Search().namePattern = "A*";
            list.Search().cardRange = "20000-60000";
            list.Search().filterOn = true;
        }
        list.LoadList();
        rows = list.List()->GetCount();
        list.closeWindow(2);
    }
    state.counters["rows"] = rows;
}

void Baseline(benchmark::State &state, bool search) {
    TheSite();
    const std::string file = pxCardByNumber().FullPath();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // SQLite's LIKE ignores ASCII case by default, so 'A%' would also take names that begin with
    // "a". The setting belongs to this connection.
    sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
    // BETWEEN includes both ends, so the range alone admits 40,001 card numbers before the name
    // pattern narrows them.
    const char *sql = search ? "SELECT c3, c2 FROM rows WHERE c3 LIKE 'A%' AND c1 BETWEEN 20000 AND 60000 ORDER BY c3"
                             : "SELECT c3, c2 FROM rows ORDER BY c3";
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &select, nullptr);
    int rows = 0;
    for (auto _ : state) {
        QTreeView view;
        QStandardItemModel model(0, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Number")});
        // Rewinds the statement that the previous pass ran to its end; it is prepared only once,
        // outside the timing.
        sqlite3_reset(select);
        while (sqlite3_step(select) == SQLITE_ROW) {
            QList<QStandardItem *> cells{
                new QStandardItem(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, 0)))),
                new QStandardItem(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, 1))))};
            // The model takes ownership of the items, so they are freed with it at the end of the
            // pass.
            model.appendRow(cells);
        }
        // The view gets the model after it is filled, so it does not react to each appended row.
        // Processing events then brings the pending show and paint work into the measured time.
        view.setModel(&model);
        view.show();
        QApplication::processEvents();
        rows = model.rowCount();
    }
    state.counters["rows"] = rows;
    sqlite3_finalize(select);
    sqlite3_close(db);
}

// The benchmark macro takes a function of the state alone, so these wrappers supply the search
// flag.
void CardListOpen_ours(benchmark::State &state) { Ours(state, false); }
void CardListOpen_baseline(benchmark::State &state) { Baseline(state, false); }
void CardListSearch_ours(benchmark::State &state) { Ours(state, true); }
void CardListSearch_baseline(benchmark::State &state) { Baseline(state, true); }

} // namespace

BENCHMARK(CardListOpen_ours)->Name("CardListOpen/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(CardListOpen_baseline)->Name("CardListOpen/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(CardListSearch_ours)->Name("CardListSearch/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(CardListSearch_baseline)->Name("CardListSearch/baseline")->Unit(benchmark::kMillisecond);
