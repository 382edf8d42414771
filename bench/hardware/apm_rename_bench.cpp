// Renaming a 4420e with 500 rows in each of the eight tables that name it ("point", "accesspt",
// "inputpt", "outputpt", "ptgroup", "ptgptype", "apmzone", "interlck" on both of its sides),
// beside ten other APMs of the same network with as many rows each, through the editor's rename
// against plain SQLite: per table file, one transaction with one UPDATE per name field under
// the same network condition. Each run renames the APM back and forth.
#include "bench/support/bench_site.h"
#include "bench/support/engine_load.h"
#include "bench/support/ratio_main.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "hardware/apm/apm_rename.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// The Site fills eight tables for eleven APMs and notes for each table its file and the columns
// that hold an APM's name. RenameApmInTables is given only the network and the two names, while
// the baseline walks the noted files and builds its UPDATEs from them. nextRename() hands both the
// APM's present name and its next one, so a run starts from what the run before left and always
// has rows to change. This state is kept in the Site, not in the tables, and must follow every
// rename.
constexpr int kRows = 500, kOtherApms = 10;
constexpr const char *kNetwork = "Net1";

// APM 0 is the one renamed and starts as "E1"; the others are "Other 1" to "Other 10" and so never
// clash with "E1" or "E2".
std::string apmName(int apm) { return apm == 0 ? "E1" : "Other " + std::to_string(apm); }

// A table file and its APM-name columns, each with the column of its network (1-based).
struct NameFields {
    std::string path;
    std::vector<std::pair<int, int>> columns;
};

// The manager must be there before the tables are created, and the tables before fill() loads
// them. With 500 rows per APM each table ends up with 5,500, of which a rename touches 500.
struct Site {
    Site() {
        dir = makeBenchSite();
        manager = std::make_unique<pxManager>("Hardware Setup");
        createTables();
        for (int apm = 0; apm <= kOtherApms; ++apm)
            fill(apmName(apm));
    }
    ~Site() {
        manager.reset();
        std::filesystem::remove_all(dir);
    }

    // Creates the table and records its file for the baseline. The pairs are given 0-based, as APM
    // field and network field, and stored 1-based to fit the SQL column names: {2, 1} becomes c3
    // and c2.
    template <typename Table> void table(std::initializer_list<std::pair<int, int>> fields) {
        Table t;
        t.Create();
        NameFields f{t.FullPath(), {}};
        for (const auto &[name, network] : fields)
            f.columns.emplace_back(name + 1, network + 1);
        files.push_back(f);
    }
    // These pairs must agree with the fields fill() writes. An UPDATE that matches no row still
    // ends with SQLITE_DONE, so a wrong pair would make the baseline do less work without an
    // error.
    void createTables() {
        table<pxPoint>({{2, 1}});
        table<pxAccessPoint>({{2, 1}});
        table<pxInputPoint>({{2, 1}});
        table<pxOutputPoint>({{2, 1}});
        table<pxPointGroup>({{2, 3}});
        table<pxPointGroupType>({{4, 3}});
        table<pxAPMZone>({{0, 1}});
        // The only table with two pairs, one for each side of the interlock: c2 with c3, and c6
        // with c7.
        table<pxPointInterlock>({{1, 2}, {5, 6}});
    }

    // Name, network and APM in the first three fields.
    static void loadPoints(const std::string &path, const std::string &apm) {
        loadThroughEngine(path, kRows, [&](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, ("Point " + std::to_string(n)).c_str());
            c.putText(r, 2, kNetwork);
            c.putText(r, 3, apm.c_str());
        });
    }
    // Loads kRows rows into each of the eight tables for one APM. Point names repeat from APM to
    // APM, so a point is told apart only together with its network and APM.
    void fill(const std::string &apm) {
        for (const std::string &path :
             {pxPoint().FullPath(), pxAccessPoint().FullPath(), pxInputPoint().FullPath(), pxOutputPoint().FullPath()})
            loadPoints(path, apm);
        loadThroughEngine(pxPointGroup().FullPath(), kRows, [&](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, ("Group " + std::to_string(n % 4)).c_str());
            c.putText(r, 2, ("Point " + std::to_string(n)).c_str());
            c.putText(r, 3, apm.c_str());
            c.putText(r, 4, kNetwork);
            c.putText(r, 5, "Input");
        });
        loadThroughEngine(pxPointGroupType().FullPath(), kRows,
                          [&](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
                              // The APM's name is also part of the group's name, but only field 5
                              // is among the renamed columns, so "E1 group 0" keeps its name after
                              // a rename.
                              c.putText(r, 1, (apm + " group " + std::to_string(n)).c_str());
                              c.putText(r, 4, kNetwork);
                              c.putText(r, 5, apm.c_str());
                          });
        loadThroughEngine(pxAPMZone().FullPath(), kRows, [&](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, apm.c_str());
            c.putText(r, 2, kNetwork);
            // Two characters number the rows without a repeat: n = 499 gives 499 / 26 = 19 and '0'
            // + 19 = 'C', then 499 % 26 = 5 and 'F'. Quotients from 10 up run past the digits into
            // the characters that follow them.
            c.putText(r, 3, std::string(1, static_cast<char>('0' + n / 26)).c_str());
            c.putText(r, 4, std::string(1, static_cast<char>('A' + n % 26)).c_str());
        });
        loadThroughEngine(pxPointInterlock().FullPath(), kRows,
                          [&](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
                              c.putText(r, 1, ("Output " + std::to_string(n)).c_str());
                              c.putText(r, 2, apm.c_str());
                              c.putText(r, 3, kNetwork);
                              c.putText(r, 5, ("Input " + std::to_string(n)).c_str());
                              c.putText(r, 6, apm.c_str());
                              c.putText(r, 7, kNetwork);
                          });
    }

    // The name the APM has now, and the one the next run gives it.
    std::pair<std::string, std::string> nextRename() {
        std::pair<std::string, std::string> names{current, current == "E1" ? "E2" : "E1"};
        current = names.second;
        return names;
    }

    std::filesystem::path dir;
    std::unique_ptr<pxManager> manager;
    std::vector<NameFields> files;
    std::string current = "E1";
};

Site &site() {
    return benchsupport::keptForRun<Site>();
}

void ApmRename_ours(benchmark::State &state) {
    auto &s = site();
    for (auto _ : state) {
        const auto [from, to] = s.nextRename();
        // The result lists the tables where the rename failed; an empty list is success.
        const std::vector<std::string> left = orvessa::RenameApmInTables(kNetwork, from, to);
        if (!left.empty())
            state.SkipWithError(("the rename failed in " + left.front()).c_str());
    }
    // Counts rows, 500 in each of 8 tables or 4,000 a run. An interlock row counts once although
    // two of its fields change. The baseline uses the same figure, so the rates can be compared.
    state.SetItemsProcessed(state.iterations() * kRows * 8);
}

void ApmRename_baseline(benchmark::State &state) {
    auto &s = site();
    for (auto _ : state) {
        const auto [from, to] = s.nextRename();
        for (const NameFields &file : s.files) {
            sqlite3 *db = nullptr;
            sqlite3_open_v2(file.path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_busy_timeout(db, 5000);
            // IMMEDIATE takes the write lock at the start, not at the first UPDATE; the busy
            // timeout set above lets it wait up to 5 seconds for another connection.
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            for (const auto &[name, network] : file.columns) {
                // Column names cannot be bound as parameters, so they are put into the text. For
                // the point table this gives "UPDATE rows SET c3 = ?1 WHERE c3 = ?2 AND c2 = ?3".
                const std::string c = "c" + std::to_string(name), n = "c" + std::to_string(network);
                sqlite3_stmt *update = nullptr;
                sqlite3_prepare_v2(db, ("UPDATE rows SET " + c + " = ?1 WHERE " + c + " = ?2 AND " + n + " = ?3").c_str(),
                                   -1, &update, nullptr);
                sqlite3_bind_text(update, 1, to.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(update, 2, from.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(update, 3, kNetwork, -1, SQLITE_TRANSIENT);
                if (sqlite3_step(update) != SQLITE_DONE)
                    state.SkipWithError(sqlite3_errmsg(db));
                // Every statement is finalized before the COMMIT and the close, as an open one
                // would keep sqlite3_close from closing the file.
                sqlite3_finalize(update);
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows * 8);
}

} // namespace

BENCHMARK(ApmRename_ours)->Name("ApmRename/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ApmRename_baseline)->Name("ApmRename/baseline")->Unit(benchmark::kMillisecond);
