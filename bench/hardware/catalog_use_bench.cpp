// The check before a module or a graphic is renamed or deleted, over 20,000 doors, 50,000
// input points, 30,000 output points and 1,000 responses, for a name nobody uses (every
// naming field is asked): through the catalogs' NameUsers, against plain SQLite asking the same
// table files one query per field.
#include "bench/support/bench_site.h"
#include "bench/support/engine_load.h"
#include "bench/support/ratio_main.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "hardware/catalogs/file_list_setup.h"
#include "hardware/catalogs/name_users.h"
#include "hardware/catalogs/script_setup.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>

using namespace orvessa;

namespace {

// The Site fills four tables and keeps the file path of each under its NamingTable key. The module
// and graphic benchmarks differ only in the list of fields they pass on, and ours() and baseline()
// get the same list, so both answer the same question. As no loaded row holds the name sought, no
// search can stop early at a hit; a run that finds one is reported as an error.
constexpr int kDoors = 20000, kInputs = 50000, kOutputs = 30000, kResponses = 1000;
constexpr const char *kUnused = "Nobody's Name";

std::string numbered(const char *what, int n) { return std::string(what) + " " + std::to_string(n); }

struct Site {
    Site() {
        dir = makeBenchSite();
        manager = std::make_unique<pxManager>("Hardware Setup");
        // The last three arguments are 0-based field numbers: doors have modules in fields 20 to
        // 26 and the graphic in 18, which the SQL calls c21 to c27 and c19.
        paths[NamingTable::Doors] = load<pxAccessPoint>(kDoors, "Door", 20, 27, 18);
        paths[NamingTable::Inputs] = load<pxInputPoint>(kInputs, "Input", 10, 12, 8);
        paths[NamingTable::Outputs] = load<pxOutputPoint>(kOutputs, "Output", 11, 14, 5);
        paths[NamingTable::Responses] = load<pxException>(kResponses, "Response", 10, 11, 7);
    }
    ~Site() {
        manager.reset();
        std::filesystem::remove_all(dir);
    }

    // Rows on 100 networks of 20 APMs, whose module fields [firstModule, endModule) name one of
    // 500 modules (some rows none) and whose graphic field one of 200 graphics.
    template <class Table>
    static std::string load(int rows, const char *what, int firstModule, int endModule, int graphic) {
        Table table;
        table.Create();
        loadThroughEngine(table.FullPath(), rows, [&](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, numbered(what, n).c_str());
            // Network and APM are written only where the key has three fields; for other tables
            // fields 2 and 3 are left alone.
            if (table.KeyCount() == 3) {
                c.putText(r, 2, numbered("Net", n % 100).c_str());
                c.putText(r, 3, numbered("APM", n % 20).c_str());
            }
            for (int f = firstModule; f < endModule; ++f)
                if ((n + f) % 3 != 0)
                    c.putText(r, f + 1, numbered("Module", (n + f) % 500).c_str());
            c.putText(r, graphic + 1, numbered("Graphic", n % 200).c_str());
        });
        return table.FullPath();
    }

    std::filesystem::path dir;
    std::unique_ptr<pxManager> manager;
    std::map<NamingTable, std::string> paths;
};

Site &site() {
    return benchsupport::keptForRun<Site>();
}

// FirstUse gives a value that tests true when some field holds the name, which here means the test
// data or the search is wrong.
void ours(benchmark::State &state, std::span<const NamingField> fields) {
    site();
    for (auto _ : state)
        if (NameUsers().FirstUse(kUnused, fields))
            state.SkipWithError("an unused name was found");
}

// Per table file one connection, one query per field.
void baseline(benchmark::State &state, std::span<const NamingField> fields) {
    auto &s = site();
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        NamingTable open{};
        for (const NamingField &field : fields) {
            // The null check covers the first field, whose table may equal the value that open
            // starts with. A connection is kept while the fields stay on one table, so the list
            // has to be grouped by table for one connection per file.
            if (!db || field.table != open) {
                // Closing a null handle does nothing, so the first pass needs no case of its own.
                sqlite3_close(db);
                sqlite3_open_v2(s.paths[field.table].c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
                open = field.table;
            }
            sqlite3_stmt *query = nullptr;
            // Fields are 0-based and SQL columns 1-based: field 18 is c19.
            const std::string column = "c" + std::to_string(field.field + 1);
            sqlite3_prepare_v2(db, ("SELECT 1 FROM rows WHERE " + column + " = ?1 LIMIT 1").c_str(), -1, &query,
                               nullptr);
            sqlite3_bind_text(query, 1, kUnused, -1, SQLITE_STATIC);
            const int step = sqlite3_step(query);
            // SQLITE_DONE without a row is the expected answer. SQLITE_ROW means a hit, and any
            // other code is an error, which includes a failed prepare, since stepping the null
            // statement it leaves does not return SQLITE_DONE.
            if (step != SQLITE_DONE)
                state.SkipWithError(step == SQLITE_ROW ? "an unused name was found" : sqlite3_errmsg(db));
            sqlite3_finalize(query);
        }
        // Closes the last table's connection; the ones before it were closed when the table
        // changed.
        sqlite3_close(db);
    }
}

void ModuleChecks_ours(benchmark::State &state) { ours(state, ModuleUsers()); }
void ModuleChecks_baseline(benchmark::State &state) { baseline(state, ModuleUsers()); }
void GraphicChecks_ours(benchmark::State &state) { ours(state, GraphicCatalog::Kind.list.users); }
void GraphicChecks_baseline(benchmark::State &state) { baseline(state, GraphicCatalog::Kind.list.users); }

} // namespace

BENCHMARK(ModuleChecks_ours)->Name("ModuleChecks/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ModuleChecks_baseline)->Name("ModuleChecks/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(GraphicChecks_ours)->Name("GraphicChecks/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(GraphicChecks_baseline)->Name("GraphicChecks/baseline")->Unit(benchmark::kMillisecond);
