// The Output Points command on one APM while "point" holds 49,800 rows of 300 APMs (two doors,
// 99 inputs and 65 outputs each): each round switches the list to the APM (its outputs, its
// capacity from the APM and model rows and its doors) and opens the new-point editor on it (the
// free numbers from the APM's points, the schedules, graphics, responses and scripts); against
// the same selects as plain SQLite queries with the same conditions on the same table files,
// the lines built as texts.
#include "bench/support/bench_site.h"
#include "bench/support/ratio_main.h"
#include "bench/support/engine_load.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "hardware/outputs/output_dialog.h"
#include "platform/ui/list_controls.h"

#include <QApplication>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int kNetworks = 3, kApmsPerNetwork = 100, kInputs = 99, kOutputs = 65;
// 2 + 99 + 65 = 166 points for each of 300 APMs, which gives the 49,800 rows.
constexpr int kPointsPerApm = 2 + kInputs + kOutputs;
constexpr int kApms = kNetworks * kApmsPerNetwork;
// Four outputs and four more per module: 4 + 4 * 16 = 68. It must agree with the "16" loaded into
// the model rows.
constexpr int kHighest = 68; // sixteen output modules

std::string networkName(int n) { return "Net" + std::to_string(n); }
std::string apmName(int n) { return "APM " + std::to_string(n); }
std::string networkOf(int apm) { return networkName(apm / kApmsPerNetwork); }

// Outputs 2 and 4-67: the doors keep 1 and 3, 68 stays free.
int outputNumber(int k) { return k == 0 ? 2 : k + 3; }

// Sets up Qt, the site directory, the manager and the tables behind both the list and the editor.
// The benchmarks leave the rows as loaded, since both expect output 68 to be free in each pass.
struct Site {
    Site() {
        // Set before the application is constructed, as Qt chooses its platform then. A value from
        // the environment wins because of the final 0.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // The application refers to these for as long as it lives, hence static.
        static int argc = 1;
        static char name[] = "bench_outputs";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        dir = makeBenchSite("[Database Prefs]\nLast Network Viewed=Net0\n");
        manager = std::make_unique<pxManager>("Hardware Setup");
        pxNetwork().Create();
        pxAPM().Create();
        pxAPM4420p().Create();
        pxAPM4420k().Create();
        pxAccessPoint().Create();
        pxOutputPoint().Create();
        pxPoint().Create();
        pxTimeSchedule().Create();
        // This table and the two after it supply names to the editor's lists. The switch of the
        // APM alone doesn't need them.
        pxGraphic().Create();
        pxException().Create();
        pxScript().Create();
        loadThroughEngine(pxNetwork().FullPath(), kNetworks, [](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, networkName(n).c_str());
        });
        loadThroughEngine(pxAPM().FullPath(), kApms, [](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, apmName(n).c_str());
            c.putText(r, 2, networkOf(n).c_str());
            c.putText(r, 4, "4420p");
            c.putText(r, 5, "Y");
        });
        // The column is looked up by field name at compile time, plus 1 because putText counts
        // from 1. As a constexpr value it can be used in the lambda below without a capture.
        constexpr int modules = pxAPM4420pRecord::Index("Output Modules") + 1;
        loadThroughEngine(pxAPM4420p().FullPath(), kApms, [](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, apmName(n).c_str());
            c.putText(r, 2, networkOf(n).c_str());
            c.putText(r, modules, "16");
        });
        // Two doors per APM: doors 0 and 1 belong to APM 0. They lower its capacity by two.
        loadThroughEngine(pxAccessPoint().FullPath(), kApms * 2, [](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, ("Door " + std::to_string(n)).c_str());
            c.putText(r, 2, networkOf(n / 2).c_str());
            c.putText(r, 3, apmName(n / 2).c_str());
        });
        loadThroughEngine(pxPoint().FullPath(), kApms * kPointsPerApm,
                          [](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
                              // Of the 166 positions in an APM, 0 and 1 are doors, 2 to 100 inputs
                              // and 101 to 165 outputs.
                              const int apm = n / kPointsPerApm, k = n % kPointsPerApm;
                              const bool door = k < 2, input = !door && k < 2 + kInputs;
                              // Doors get 20 and 21, inputs 101 to 199, outputs 300 plus their
                              // number. The first output, k = 101, gets 302 and the last, k = 165,
                              // gets 367.
                              const int address = door ? 20 + k : input ? 99 + k : 300 + outputNumber(k - 2 - kInputs);
                              c.putText(r, 1, ("P" + std::to_string(n)).c_str());
                              c.putText(r, 2, networkOf(apm).c_str());
                              c.putText(r, 3, apmName(apm).c_str());
                              c.putText(r, 4, std::to_string(address).c_str());
                              c.putText(r, 5, door ? "Access" : input ? "Input" : "Output");
                          });
        // Field 2 runs through 0 to 4, so each value has ten schedules. The baseline asks for
        // these five values and so finds all 50.
        loadThroughEngine(pxTimeSchedule().FullPath(), 50, [](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, ("Schedule " + std::to_string(n)).c_str());
            c.putText(r, 2, std::to_string(n % 5).c_str());
        });
        for (const std::string &path : {pxGraphic().FullPath(), pxException().FullPath(), pxScript().FullPath()})
            loadThroughEngine(path, 50, [](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
                c.putText(r, 1, ("Row " + std::to_string(n)).c_str());
            });
    }
    ~Site() {
        // Has to happen before the directory is removed, and members are destroyed only after this
        // body.
        manager.reset();
        std::filesystem::remove_all(dir);
    }

    // First member, so last to be destroyed: the manager goes before the application.
    std::unique_ptr<QApplication> app;
    std::filesystem::path dir;
    std::unique_ptr<pxManager> manager;
};

Site &site() {
    // Loading is far too slow to repeat for each call of a benchmark function, so both benchmarks
    // get their tables from here.
    return benchsupport::keptForRun<Site>();
}

void OutputListAndEditor_ours(benchmark::State &state) {
    site();
    orvessa::OutputTables tables;
    orvessa::OutputPointDialog dialog(nullptr, tables);
    dialog.create();
    // Handles what creating the window has queued before the timing begins.
    QApplication::processEvents();
    auto *apms = dialog.control<orvessa::ui::ComboBox>(orvessa::ApmPointList::ApmListId);
    int next = 0;
    for (auto _ : state) {
        // Steps through the APMs and starts again at the end. An empty list would make the divisor
        // zero.
        apms->SetSelIndex(next++ % apms->GetCount());
        dialog.ApmChanged();
        if (dialog.List()->GetCount() != kOutputs)
            state.SkipWithError("the list does not hold the APM's outputs");
        // The editor part of the round. It starts after ApmChanged, so the editor is opened on the
        // APM just selected, and PrepareEdit comes before CreateEditor with the same name and
        // mode.
        dialog.PrepareEdit("", orvessa::EditDialog::ModeNew);
        dialog.CreateEditor("", orvessa::EditDialog::ModeNew);
        // The cast is unchecked and relies on this dialog's editor being an OutputPointEdit.
        auto *editor = static_cast<orvessa::OutputPointEdit *>(dialog.Editor());
        // The controls are looked up after create(), which is timed because opening the editor is
        // part of the round.
        editor->create();
        auto *numbers = editor->control<orvessa::ui::ComboBox>(orvessa::OutputPointEdit::NumberId);
        // The APM has 2 and 4 to 67 in use and the doors hold 1 and 3, so 68 is the one number
        // left to offer.
        if (numbers->GetCount() != 1 || numbers->GetString(0) != QString::number(kHighest))
            state.SkipWithError("the editor does not offer the free output");
        // Closed with Cancel, as a saved point would take 68 and the check would fail when the
        // loop comes back to this APM.
        editor->closeWindow(orvessa::ui::IdCancel);
    }
}

// One connection on the point table with seven more files attached, and the statements for the
// list and the editor prepared ahead of the timed loop.
struct Queries {
    Queries() {
        sqlite3_open_v2(pxPoint().FullPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        // The database names are quoted because "except" is an SQL keyword. Attaching must come
        // before the preparing below, which resolves these names.
        for (const auto &[table, path] :
             {std::pair{"apm", pxAPM().FullPath()}, std::pair{"apm4420p", pxAPM4420p().FullPath()},
              std::pair{"accesspt", pxAccessPoint().FullPath()}, std::pair{"timesch", pxTimeSchedule().FullPath()},
              std::pair{"graphic", pxGraphic().FullPath()}, std::pair{"except", pxException().FullPath()},
              std::pair{"script", pxScript().FullPath()}})
            sqlite3_exec(db, ("ATTACH '" + path + "' AS \"" + table + "\"").c_str(), nullptr, nullptr, nullptr);
        // Uses the same field lookup as the load, so both stay on the same column if the record's
        // layout changes.
        const std::string modules = "c" + std::to_string(pxAPM4420pRecord::Index("Output Modules") + 1);
        prepare(outputs, "SELECT c2, c3, c1, c4 FROM main.rows WHERE c3 = ?1 COLLATE RTRIM AND c2 = ?2 COLLATE RTRIM AND "
                         "c5 = 'Output' COLLATE RTRIM ORDER BY c1, c2, c3");
        // Takes the points of all types, since both outputs and doors use up output numbers. The
        // list's query above takes the outputs only.
        prepare(points, "SELECT c5, c4 FROM main.rows WHERE c2 = ?2 COLLATE RTRIM AND c3 = ?1 COLLATE RTRIM");
        prepare(apm, "SELECT c4, c5 FROM apm.rows WHERE c1 = ?1 AND c2 = ?2");
        prepare(model, ("SELECT " + modules + " FROM apm4420p.rows WHERE c1 = ?1 AND c2 = ?2").c_str());
        prepare(doors, "SELECT c1 FROM accesspt.rows WHERE c2 = ?2 COLLATE RTRIM AND c3 = ?1 COLLATE RTRIM");
        // The single parameter is the count in column 2, so this statement is bound by hand and
        // not through bound().
        prepare(schedules, "SELECT c1 FROM timesch.rows WHERE c2 = ?1 COLLATE RTRIM ORDER BY c1");
        for (const char *table : {"graphic", "except", "script"}) {
            sqlite3_stmt *s = nullptr;
            prepare(s, (std::string("SELECT c1 FROM \"") + table + "\".rows ORDER BY c1").c_str());
            // Stored after preparing, because prepare() fills the pointer through a reference to
            // the local variable.
            names.push_back(s);
        }
    }
    // Writes the new statement into the pointer passed in. The -1 reads the text up to its end,
    // and SQLite doesn't need it after the call, so a temporary string will do.
    void prepare(sqlite3_stmt *&s, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Queries() {
        // All the statements, the ones in names included, have to be finalized for the close to
        // succeed.
        for (sqlite3_stmt *s : {outputs, points, apm, model, doors, schedules})
            sqlite3_finalize(s);
        for (sqlite3_stmt *s : names)
            sqlite3_finalize(s);
        sqlite3_close(db);
    }
    // What is returned belongs to the statement and lasts until its next step or reset, so each
    // caller copies or converts it on the spot.
    static const char *text(sqlite3_stmt *s, int column) {
        return reinterpret_cast<const char *>(sqlite3_column_text(s, column));
    }
    // Makes a statement ready for another run with the APM as ?1 and the network as ?2. The reset
    // comes first, as SQLite rejects bindings on a statement still being stepped, and the texts
    // are copied.
    sqlite3_stmt *bound(sqlite3_stmt *s, const std::string &apmName, const std::string &network) {
        sqlite3_reset(s);
        sqlite3_bind_text(s, 1, apmName.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, network.c_str(), -1, SQLITE_TRANSIENT);
        return s;
    }
    // The APM's highest output number: its "apm" row, then its model row.
    int highest(const std::string &apmName, const std::string &network) {
        // Without an APM row, or without a model row, the four basic outputs remain. Sixteen
        // modules give 4 + 64 = 68, which is also the limit, so the result fits the 69 entries of
        // taken in the baseline.
        if (sqlite3_step(bound(apm, apmName, network)) != SQLITE_ROW)
            return 4;
        sqlite3_stmt *m = bound(model, apmName, network);
        return sqlite3_step(m) == SQLITE_ROW ? std::min(4 + 4 * std::atoi(text(m, 0)), 68) : 4;
    }
    sqlite3 *db = nullptr;
    sqlite3_stmt *outputs = nullptr, *points = nullptr, *apm = nullptr, *model = nullptr, *doors = nullptr,
                 *schedules = nullptr;
    std::vector<sqlite3_stmt *> names;
};

void OutputListAndEditor_baseline(benchmark::State &state) {
    site();
    Queries q;
    int next = 0;
    for (auto _ : state) {
        // Takes APM 0 to APM 99, all in Net0, the network named in the site's preferences.
        const int n = next++ % kApmsPerNetwork;
        const std::string apm = apmName(n), network = networkOf(n);
        QStringList lines;
        // Builds a line of network, APM, name and number, separated by tabs. The number is the
        // address less 300, so 302 is shown as 2.
        for (sqlite3_stmt *s = q.bound(q.outputs, apm, network); sqlite3_step(s) == SQLITE_ROW;)
            lines << QString::fromUtf8(Queries::text(s, 0)) + '\t' + QString::fromUtf8(Queries::text(s, 1)) + '\t' +
                         QString::fromUtf8(Queries::text(s, 2)) + '\t' +
                         QString::number(std::atoi(Queries::text(s, 3)) - 300);
        int doors = 0;
        for (sqlite3_stmt *d = q.bound(q.doors, apm, network); sqlite3_step(d) == SQLITE_ROW;)
            ++doors;
        // Each door costs one output here: 68 - 2 = 66, one more than the 65 outputs in the list.
        const int capacity = q.highest(apm, network) - doors;
        // The editor: the free numbers, then its lists.
        std::vector<bool> taken(69, false);
        // Entry k of taken stands for output k, with entry 0 unused. The pass goes over all 166
        // points of the APM.
        for (sqlite3_stmt *p = q.bound(q.points, apm, network); sqlite3_step(p) == SQLITE_ROW;) {
            const std::string type = Queries::text(p, 0);
            const int address = std::atoi(Queries::text(p, 1));
            // A door at address 20 holds output 1 and any other door output 3. Outputs count only
            // from 301 to 368, which keeps the index within 1 to 68.
            if (type == "Access")
                taken[address == 20 ? 1 : 3] = true;
            else if (type == "Output" && address > 300 && address <= 368)
                taken[static_cast<std::size_t>(address - 300)] = true;
        }
        std::vector<int> free;
        // Looks up the highest number a second time, for the editor, and that cost is timed too.
        // With this data only k = 68 is left.
        for (int k = 1, top = q.highest(apm, network); k <= top; ++k)
            if (!taken[static_cast<std::size_t>(k)])
                free.push_back(k);
        QStringList entries;
        // One run per count, each sorted by name, so the schedules come grouped by count. The
        // number is bound as text because the column holds text.
        for (int count = 0; count <= 4; ++count) {
            sqlite3_reset(q.schedules);
            sqlite3_bind_text(q.schedules, 1, std::to_string(count).c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(q.schedules) == SQLITE_ROW)
                entries << QString::fromUtf8(Queries::text(q.schedules, 0));
        }
        // These statements have no parameters, so a reset is enough to run them again. With the
        // schedules, entries ends up with 50 + 3 * 50 = 200 names.
        for (sqlite3_stmt *s : q.names) {
            sqlite3_reset(s);
            while (sqlite3_step(s) == SQLITE_ROW)
                entries << QString::fromUtf8(Queries::text(s, 0));
        }
        // Checks the number of lines, the capacity of 66 and the single free output, so a query
        // that found nothing can't pass for a fast one.
        if (lines.size() != kOutputs || capacity != kHighest - 2 || free != std::vector<int>{kHighest})
            state.SkipWithError("the queries do not find the APM's outputs");
    }
}

} // namespace

BENCHMARK(OutputListAndEditor_ours)->Name("OutputListAndEditor/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(OutputListAndEditor_baseline)->Name("OutputListAndEditor/baseline")->Unit(benchmark::kMillisecond);
