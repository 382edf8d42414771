// A 4420p editor opened on a site of 2,000 APMs (50 points each: 100,000 point rows, with their
// door, input and output rows) and 1,000 time schedules: the editor made, its lists filled from
// the APM's rows, the keypad schedules listed by Number, its totals counted, then closed. Against
// the same reads - the APM's point rows and its door, input and output names, the schedules of
// Number "0" to "4" - through plain SQLite prepared statements filling plain Qt combos.
#include "bench/support/bench_site.h"
#include "bench/support/ratio_main.h"
#include "bench/support/engine_load.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "hardware/apm/apm_dialog.h"
#include "hardware/apm/apm_edit_4420p.h"
#include "platform/ui/test_hooks.h"
#include "programs/tarvik/resources/tarvik_resources.h"

#include <QApplication>
#include <QComboBox>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace {

// Both benchmarks work on one prepared Site, which builds the tables under a temporary site
// directory, and both look at the same APM, number 1000 on network "North". The first drives the
// real list and editor: a driver queued beforehand meets the dialog, counts its inputs and cancels
// it, so the data stays as loaded for the next run. The second opens the same table files with
// SQLite directly. Each checks what it read against the numbers that pointPlace() and the loaders
// fix, so changing the site's layout means changing those checks too.
constexpr int kApms = 2000, kPointsPerApm = 50, kSchedules = 1000;
constexpr const char *kNetwork = "North";
constexpr int kOpened = 1000; // the APM the editor opens

std::string apmName(int n) { return "APM " + std::to_string(n); }

// Point k of an APM: a door at 20, inputs 101-130 (the rest on modules), outputs 301-319.
struct PointPlace {
    std::string address;
    const char *type;
};
PointPlace pointPlace(int k) {
    if (k == 0)
        return {"20", "Access"};
    if (k <= 30)
        return {std::to_string(100 + k), "Input"};
    // The first 31 points are the door and the inputs, so outputs count from k = 31: 300 + 31 - 30
    // = 301, up to 319 for k = 49, the highest address of an APM.
    return {std::to_string(300 + k - 30), "Output"};
}

// Holds the Qt application, the site directory and the manager that both benchmarks need. The
// constructor's order matters: application, directory, manager, and only then the tables, whose
// paths depend on the site being set up.
struct Site {
    Site() {
        // Must precede the QApplication, which picks its platform when it is made. The last
        // argument 0 keeps a value already set in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // and not locals of the constructor.
        static int argc = 1;
        static char name[] = "bench_apm4420p_open";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        dir = makeBenchSite("[Database Prefs]\nLast Network Viewed=North\n");
        orvessa::RegisterTarvikResources();
        manager = std::make_unique<pxManager>("Hardware Setup");
        pxNetwork().Create();
        pxNetworkRecord network;
        network.SetText("Name", kNetwork);
        network.SetText("Protocol", "4420");
        network.SetText("In Use", "N");
        pxNetwork().Insert(network);
        // The list holds bare pointers that this loop owns: each object creates its table and is
        // deleted at once. Every table filled below has to be created here first, apart from the
        // network table above.
        for (pxClass *table : std::initializer_list<pxClass *>{new pxAPM, new pxAPM4420p, new pxPoint, new pxAccessPoint,
                                                               new pxInputPoint, new pxOutputPoint, new pxTimeSchedule}) {
            table->Create();
            delete table;
        }
        // Field numbers in the loaders are 1-based and match the columns c1, c2 and so on that the
        // baseline's SQL names. The address repeats after 99 rows: APM 1000 gets 1000 % 99 + 1 =
        // 11.
        loadThroughEngine(pxAPM().FullPath(), kApms, [](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, apmName(n).c_str());
            c.putText(r, 2, kNetwork);
            c.putText(r, 3, std::to_string(n % 99 + 1).c_str());
            c.putText(r, 4, "4420p");
            c.putText(r, 5, "N");
        });
        loadThroughEngine(pxAPM4420p().FullPath(), kApms, [](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, apmName(n).c_str());
            c.putText(r, 2, kNetwork);
            c.putText(r, 5, "100");
            c.putText(r, 6, "0");
            c.putText(r, 15, "3");
            c.putText(r, 16, "1");
        });
        // Returns a row writer for point number n counted over all APMs: n = 50,031 is k = 31 of
        // APM 1000, so "P31 of APM 1000" at 301. The argument only tells null from not null; its
        // text is not read.
        const auto pointRows = [](const char *only) {
            return [only](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
                const int apm = n / kPointsPerApm, k = n % kPointsPerApm;
                const PointPlace place = pointPlace(k);
                c.putText(r, 1, ("P" + std::to_string(k) + " of " + apmName(apm)).c_str());
                c.putText(r, 2, kNetwork);
                c.putText(r, 3, apmName(apm).c_str());
                // Address and type are written for the point table only. The detail rows carry
                // just the point's name, network and APM.
                if (!only) {
                    c.putText(r, 4, place.address.c_str());
                    c.putText(r, 5, place.type);
                }
            };
        };
        loadThroughEngine(pxPoint().FullPath(), kApms * kPointsPerApm, pointRows(nullptr));
        // The detail tables hold the rows of their kind only: every APM's points of that kind.
        for (const auto &[path, first, count] :
             {std::tuple{pxAccessPoint().FullPath(), 0, 1}, std::tuple{pxInputPoint().FullPath(), 1, 30},
              std::tuple{pxOutputPoint().FullPath(), 31, 19}}) {
            const int from = first, per = count;
            // Turns the row number of one kind into the overall point number that pointRows
            // expects. For inputs (from 1, 30 per APM) row 65 is APM 2, k = 1 + 65 % 30 = 6, so 2
            // * 50 + 6 = 106 gives "P6 of APM 2", the same name as in the point table.
            loadThroughEngine(path, kApms * per, [&](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
                pointRows("detail")(c, r, (n / per) * kPointsPerApm + from + n % per);
            });
        }
        // Numbers run from 0 to 7 in turn, so each has 125 schedules and the baseline's "0" to "4"
        // match 625 of the 1,000.
        loadThroughEngine(pxTimeSchedule().FullPath(), kSchedules, [](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, ("Schedule " + std::to_string(n)).c_str());
            c.putText(r, 3, std::to_string(n % 8).c_str());
        });
    }
    // The manager goes before the directory it was working in is deleted.
    ~Site() {
        manager.reset();
        std::filesystem::remove_all(dir);
    }

    // Declared first, so it is destroyed last, after the manager.
    std::unique_ptr<QApplication> app;
    std::filesystem::path dir;
    std::unique_ptr<pxManager> manager;
};

Site &site() {
    return benchsupport::keptForRun<Site>();
}

// The tables object and the list are made once, outside the timed loop, so a run measures only the
// opening, filling and closing of the editor.
void Apm4420pOpen_ours(benchmark::State &state) {
    site();
    orvessa::APMTables tables;
    orvessa::APMDialog list(nullptr, tables);
    list.create();
    QApplication::processEvents();
    // A row is found by its text, network and name parted by a tab: "North\tAPM 1000". The
    // selection decides which record EditRecord opens, and SelectionChanged is called by hand
    // after it is set from code.
    list.List()->SetSelString(QString::fromStdString(std::string(kNetwork) + "\t" + apmName(kOpened)), -1);
    list.SelectionChanged();
    for (auto _ : state) {
        // Stays -1 if the driver never gets to count, so a run in which no editor came up fails
        // the check below.
        int inputs = -1;
        // Has to be queued before EditRecord, since it is what closes the dialog that call opens.
        // The cast is to a reference, so a dialog of another class throws std::bad_cast.
        orvessa::ui::queueDialogDriver([&inputs](orvessa::ui::Dialog &d) {
            auto &editor = dynamic_cast<orvessa::Edit4420pAPM &>(d);
            QApplication::processEvents();
            inputs = editor.PointList(orvessa::EditAPMDialog::InputKind)->GetCount();
            editor.closeWindow(orvessa::ui::IdCancel);
        });
        list.EditRecord(orvessa::EditDialog::ModeEdit);
        if (inputs != 30)
            state.SkipWithError("the editor does not list the APM's inputs");
    }
}

void Apm4420pOpen_baseline(benchmark::State &state) {
    site();
    // Lives outside the loop because the statements bind it with SQLITE_STATIC: SQLite keeps the
    // pointer and makes no copy.
    const std::string name = apmName(kOpened);
    for (auto _ : state) {
        QComboBox doors, inputs, outputs, schedules;
        int highest = 0;
        sqlite3 *db = nullptr;
        sqlite3_open_v2(pxPoint().FullPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *query = nullptr;
        sqlite3_prepare_v2(db, "SELECT c1, c4, c5 FROM rows WHERE c2 = ?1 AND c3 = ?2", -1, &query, nullptr);
        sqlite3_bind_text(query, 1, kNetwork, -1, SQLITE_STATIC);
        sqlite3_bind_text(query, 2, name.c_str(), -1, SQLITE_STATIC);
        // The address is stored as text and sqlite3_column_int converts it, so the comparison is
        // by number. The maximum over the APM's 50 rows stands for the editor's totals.
        while (sqlite3_step(query) == SQLITE_ROW)
            highest = std::max(highest, sqlite3_column_int(query, 1));
        // Finalize comes before close: sqlite3_close refuses with SQLITE_BUSY while a statement of
        // the connection is still open.
        sqlite3_finalize(query);
        sqlite3_close(db);
        // For the opened APM these give 1 door, 30 inputs and 19 outputs.
        for (const auto &[path, box] : {std::pair{pxAccessPoint().FullPath(), &doors},
                                        std::pair{pxInputPoint().FullPath(), &inputs},
                                        std::pair{pxOutputPoint().FullPath(), &outputs}}) {
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_prepare_v2(db, "SELECT c1 FROM rows WHERE c2 = ?1 AND c3 = ?2", -1, &query, nullptr);
            sqlite3_bind_text(query, 1, kNetwork, -1, SQLITE_STATIC);
            sqlite3_bind_text(query, 2, name.c_str(), -1, SQLITE_STATIC);
            while (sqlite3_step(query) == SQLITE_ROW)
                box->addItem(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, 0))));
            sqlite3_finalize(query);
            sqlite3_close(db);
        }
        sqlite3_open_v2(pxTimeSchedule().FullPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(db, "SELECT c1 FROM rows WHERE c3 = ?1", -1, &query, nullptr);
        for (const char *number : {"0", "1", "2", "3", "4"}) {
            sqlite3_bind_text(query, 1, number, -1, SQLITE_STATIC);
            while (sqlite3_step(query) == SQLITE_ROW)
                schedules.addItem(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, 0))));
            // A statement that has been stepped must be reset before a new value can be bound;
            // without this the next number's bind would fail.
            sqlite3_reset(query);
        }
        sqlite3_finalize(query);
        sqlite3_close(db);
        QApplication::processEvents();
        // 30 inputs and the top output address 319 show that both the detail tables and the point
        // table were read for this APM.
        if (inputs.count() != 30 || highest != 319)
            state.SkipWithError("the baseline does not read the APM's points");
    }
}

} // namespace

BENCHMARK(Apm4420pOpen_ours)->Name("Apm4420pOpen/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Apm4420pOpen_baseline)->Name("Apm4420pOpen/baseline")->Unit(benchmark::kMillisecond);
