// The Input Points command's list switched from APM to APM over 100,000 point rows of 600
// APMs (two doors, 99 inputs and 66 outputs each): each switch fills the list with the APM's
// inputs and works out its capacity (the APM and model rows, its doors, its tamper input among
// the inputs); against the same selects as plain SQLite queries with the same conditions (texts
// compared without trailing blanks, rows in key order) on the same table files, the lines built
// as texts.
#include "bench/support/bench_site.h"
#include "bench/support/ratio_main.h"
#include "bench/support/engine_load.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "hardware/inputs/input_dialog.h"
#include "platform/ui/list_controls.h"

#include <QApplication>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace {

constexpr int kNetworks = 6, kApmsPerNetwork = 100, kInputs = 99, kOutputs = 66;
// Two doors, 99 inputs and 66 outputs make 167 points, and 600 APMs of 167 points give 100,200
// rows.
constexpr int kPointsPerApm = 2 + kInputs + kOutputs;
constexpr int kApms = kNetworks * kApmsPerNetwork;

std::string networkName(int n) { return "Net" + std::to_string(n); }
std::string apmName(int n) { return "APM " + std::to_string(n); }
// APMs are numbered through all the networks, so the number alone tells the network: APM 250 is in
// Net2, as 250 / 100 is 2 in integers.
std::string networkOf(int apm) { return networkName(apm / kApmsPerNetwork); }

// Builds the Qt application, the site directory, the manager and the filled tables that both
// benchmarks read. Neither benchmark writes to the tables, so they can run in either order.
struct Site {
    Site() {
        // Qt picks its platform when the application is constructed, so this has to come first.
        // The final 0 keeps a value already set in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QApplication keeps referring to argc and argv for its whole life, so they are static and
        // not locals of the constructor.
        static int argc = 1;
        static char name[] = "bench_inputs";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        // Net0 as the last viewed network matches the baseline, which queries APM 0 to APM 99, all
        // of them in Net0.
        dir = makeBenchSite("[Database Prefs]\nLast Network Viewed=Net0\n");
        manager = std::make_unique<pxManager>("Hardware Setup");
        pxNetwork().Create();
        pxAPM().Create();
        pxAPM4410().Create();
        pxAPM4420().Create();
        pxAPM4420e().Create();
        pxAPM4420p().Create();
        pxAPM4420k().Create();
        pxAccessPoint().Create();
        pxInputPoint().Create();
        pxPoint().Create();
        pxTimeSchedule().Create();
        loadThroughEngine(pxNetwork().FullPath(), kNetworks, [](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, networkName(n).c_str());
        });
        // Field 4 names the model, and the matching rows go to the pxAPM4420p table below. The
        // other model tables created above stay empty.
        loadThroughEngine(pxAPM().FullPath(), kApms, [](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, apmName(n).c_str());
            c.putText(r, 2, networkOf(n).c_str());
            c.putText(r, 4, "4420p");
            c.putText(r, 5, "Y");
        });
        // Field 3 makes a door take two inputs, and field 15 is the 11 in the expected capacity 8
        // + 8 * 11 - 4.
        loadThroughEngine(pxAPM4420p().FullPath(), kApms, [](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, apmName(n).c_str());
            c.putText(r, 2, networkOf(n).c_str());
            c.putText(r, 3, "Y");
            c.putText(r, 15, "11");
        });
        // Two rows for each APM: Door 0 and Door 1 go to APM 0, Door 2 and Door 3 to APM 1.
        loadThroughEngine(pxAccessPoint().FullPath(), kApms * 2, [](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, ("Door " + std::to_string(n)).c_str());
            c.putText(r, 2, networkOf(n / 2).c_str());
            c.putText(r, 3, apmName(n / 2).c_str());
        });
        loadThroughEngine(pxPoint().FullPath(), kApms * kPointsPerApm,
                          [](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
                              // The position k within an APM decides the type: 0 and 1 are doors,
                              // 2 to 100 inputs, 101 to 166 outputs. Row 170 is APM 1 with k = 3,
                              // an input.
                              const int apm = n / kPointsPerApm, k = n % kPointsPerApm;
                              const bool door = k < 2, input = !door && k < 2 + kInputs;
                              // Doors get the addresses 20 and 21, inputs 101 to 199 and outputs
                              // 301 to 366. The input k = 2 gets 99 + 2 = 101, which the list
                              // shows as 1. No input has the address 9, so no APM here has a
                              // tamper input.
                              const int address = door ? 20 + k : input ? 99 + k : 300 - 1 - kInputs + k;
                              c.putText(r, 1, ("P" + std::to_string(n)).c_str());
                              c.putText(r, 2, networkOf(apm).c_str());
                              c.putText(r, 3, apmName(apm).c_str());
                              c.putText(r, 4, std::to_string(address).c_str());
                              c.putText(r, 5, door ? "Access" : input ? "Input" : "Output");
                          });
    }
    ~Site() {
        // The manager goes before its directory is removed, which member destruction would be too
        // late for.
        manager.reset();
        std::filesystem::remove_all(dir);
    }

    // Declared first so that it is destroyed last, after the manager.
    std::unique_ptr<QApplication> app;
    std::filesystem::path dir;
    std::unique_ptr<pxManager> manager;
};

Site &site() {
    return benchsupport::keptForRun<Site>();
}

void InputListSwitch_ours(benchmark::State &state) {
    site();
    orvessa::InputTables tables;
    orvessa::InputPointDialog dialog(nullptr, tables);
    // The dialog is created and its pending events handled once, before the timed loop, so a pass
    // measures the switch and not the building of the window.
    dialog.create();
    QApplication::processEvents();
    auto *apms = dialog.control<orvessa::ui::ComboBox>(orvessa::ApmPointList::ApmListId);
    int next = 0;
    for (auto _ : state) {
        // Goes round the APMs in the list. The count is the divisor, so the list must hold at
        // least one APM.
        apms->SetSelIndex(next++ % apms->GetCount());
        // Called directly, after the selection is set, so that the list and the capacity checked
        // next belong to the newly selected APM.
        dialog.ApmChanged();
        // The capacity is 8 + 88 = 96 less 4, as each of the two doors takes two inputs, so 92 is
        // expected.
        if (dialog.List()->GetCount() != kInputs || dialog.Capacity() != 8 + 8 * 11 - 4)
            state.SkipWithError("the list does not hold the APM's inputs");
    }
}

// Keeps one connection on the point table with the other three attached. The statements are
// prepared once, outside the timed loop, so the baseline pays only for binding, stepping and
// building the lines.
struct Queries {
    Queries() {
        sqlite3_open_v2(pxPoint().FullPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        // Deduction makes each pair a const char * and a string, so the list has one element type
        // although the literals differ in length. The databases must be attached before the
        // statements that name them are prepared.
        for (const auto &[table, path] : {std::pair{"apm", pxAPM().FullPath()}, std::pair{"apm4420p", pxAPM4420p().FullPath()},
                                          std::pair{"accesspt", pxAccessPoint().FullPath()}})
            sqlite3_exec(db, ("ATTACH '" + path + "' AS " + table).c_str(), nullptr, nullptr, nullptr);
        // The columns come as network, APM, name and address, and the baseline reads them by the
        // positions 0 to 3. RTRIM ignores trailing spaces in the comparison.
        sqlite3_prepare_v2(db, "SELECT c2, c3, c1, c4 FROM main.rows WHERE c3 = ?1 COLLATE RTRIM AND c2 = ?2 COLLATE RTRIM AND "
                           "c5 = 'Input' COLLATE RTRIM ORDER BY c1, c2, c3", -1,
                           &inputs, nullptr);
        sqlite3_prepare_v2(db, "SELECT c4, c5 FROM apm.rows WHERE c1 = ?1 AND c2 = ?2", -1, &apm, nullptr);
        sqlite3_prepare_v2(db, "SELECT c3, c15 FROM apm4420p.rows WHERE c1 = ?1 AND c2 = ?2", -1, &model, nullptr);
        // ?1 stays the APM and ?2 the network although they appear in reverse here, so bound() can
        // serve all four statements.
        sqlite3_prepare_v2(db, "SELECT c1 FROM accesspt.rows WHERE c2 = ?2 COLLATE RTRIM AND c3 = ?1 COLLATE RTRIM", -1, &doors, nullptr);
    }
    ~Queries() {
        // Statements go first, because sqlite3_close fails while one of them is still open.
        for (sqlite3_stmt *s : {inputs, apm, model, doors})
            sqlite3_finalize(s);
        sqlite3_close(db);
    }
    // The pointer is valid only until the statement is stepped, reset or finalized, so callers
    // copy or convert the text at once. They also rely on the column not being NULL.
    static const char *text(sqlite3_stmt *s, int column) {
        return reinterpret_cast<const char *>(sqlite3_column_text(s, column));
    }
    sqlite3_stmt *bound(sqlite3_stmt *s, const std::string &apmName, const std::string &network) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        // SQLITE_TRANSIENT makes it copy the texts, so the caller's strings needn't outlive the
        // call.
        sqlite3_reset(s);
        sqlite3_bind_text(s, 1, apmName.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, network.c_str(), -1, SQLITE_TRANSIENT);
        return s;
    }
    sqlite3 *db = nullptr;
    sqlite3_stmt *inputs = nullptr, *apm = nullptr, *model = nullptr, *doors = nullptr;
};

void InputListSwitch_baseline(benchmark::State &state) {
    site();
    Queries q;
    int next = 0;
    for (auto _ : state) {
        // Stays within the first 100 APMs, which are those of Net0.
        const int n = next++ % kApmsPerNetwork;
        const std::string apm = apmName(n), network = networkOf(n);
        QStringList lines;
        bool tamper = false;
        for (sqlite3_stmt *s = q.bound(q.inputs, apm, network); sqlite3_step(s) == SQLITE_ROW;) {
            // The address 9 is the tamper input and is shown as T. Other addresses lose 100, so
            // 101 becomes 1 and 199 becomes 99.
            const bool isTamper = std::string(Queries::text(s, 3)) == "9";
            tamper = tamper || isTamper;
            lines << QString::fromUtf8(Queries::text(s, 0)) + '\t' + QString::fromUtf8(Queries::text(s, 1)) + '\t' +
                         QString::fromUtf8(Queries::text(s, 2)) + '\t' +
                         (isTamper ? QStringLiteral("T") : QString::number(std::atoi(Queries::text(s, 3)) - 100));
        }
        int capacity = 1;
        // Only the presence of the APM row counts, since its columns aren't read. The model query
        // goes straight to the 4420p table because all the loaded APMs are of that model.
        if (sqlite3_step(q.bound(q.apm, apm, network)) == SQLITE_ROW) {
            sqlite3_stmt *m = q.bound(q.model, apm, network);
            const bool found = sqlite3_step(m) == SQLITE_ROW;
            const bool egress = found && std::string(Queries::text(m, 0)) == "Y";
            // Eight inputs and eight more per unit of column 15, at most 99: 11 gives 96. Without
            // a model row the eight remain.
            capacity = found ? std::min(8 + 8 * std::atoi(Queries::text(m, 1)), 99) : 8;
            int doors = 0;
            for (sqlite3_stmt *d = q.bound(q.doors, apm, network); sqlite3_step(d) == SQLITE_ROW;)
                ++doors;
            // A door takes one input, or two when the model row says Y: 96 - 2 * 2 = 92.
            capacity -= doors * (egress ? 2 : 1);
            // A tamper input is in the list without using up a number, so it raises the capacity
            // by one. With this data nothing is added.
            capacity += tamper ? 1 : 0;
        }
        // The same two conditions as in the dialog's benchmark, so both are held to the same
        // result.
        if (lines.size() != kInputs || capacity != 8 + 8 * 11 - 4)
            state.SkipWithError("the queries do not find the APM's inputs");
    }
}

} // namespace

BENCHMARK(InputListSwitch_ours)->Name("InputListSwitch/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(InputListSwitch_baseline)->Name("InputListSwitch/baseline")->Unit(benchmark::kMillisecond);
