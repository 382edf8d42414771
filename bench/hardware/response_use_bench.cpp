// Where an event response is used, over 20,000 doors, 50,000 input points and 30,000 output
// points of which 20,000 name the response (10,000 doors across their seven response fields,
// 6,000 inputs, 4,000 outputs): the Where Used report's collection and the check before a
// delete (for that response, and for a name nobody uses, where all ten fields are asked),
// against plain SQLite asking the same table files the same ten condition queries.
#include "bench/support/bench_site.h"
#include "bench/support/engine_load.h"
#include "bench/support/ratio_main.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "common/strlist.h"
#include "hardware/responses/response_uses.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace orvessa;

namespace {

constexpr int kDoors = 20000, kInputs = 50000, kOutputs = 30000;
constexpr int kUsingDoors = 10000, kUsingInputs = 6000, kUsingOutputs = 4000;
constexpr const char *kUsed = "Forced Door Alarm", *kUnused = "Nobody's Response";
constexpr std::size_t kUses = kUsingDoors + kUsingInputs + kUsingOutputs;

std::string numbered(const char *what, int n) { return std::string(what) + " " + std::to_string(n); }

// The response fields of each table, as the report asks them.
std::vector<int> fieldsOf(NamingTable table) {
    std::vector<int> out;
    for (const NamingField &f : ResponseUsers())
        if (f.table == table)
            out.push_back(f.field);
    return out;
}

struct Site {
    Site() {
        dir = makeBenchSite();
        manager = std::make_unique<pxManager>("Hardware Setup");
        paths[NamingTable::Doors] = load<pxAccessPoint>(kDoors, kUsingDoors, "Door", fieldsOf(NamingTable::Doors));
        paths[NamingTable::Inputs] = load<pxInputPoint>(kInputs, kUsingInputs, "Input", fieldsOf(NamingTable::Inputs));
        paths[NamingTable::Outputs] =
            load<pxOutputPoint>(kOutputs, kUsingOutputs, "Output", fieldsOf(NamingTable::Outputs));
    }
    ~Site() {
        manager.reset();
        std::filesystem::remove_all(dir);
    }

    // Rows on 100 networks of 20 APMs; the first `using` name the response in one of the
    // table's response fields in turn, the others name one of 1,000 other responses there.
    template <class Table>
    static std::string load(int rows, int using_, const char *what, const std::vector<int> &fields) {
        Table table;
        table.Create();
        loadThroughEngine(table.FullPath(), rows, [&](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, numbered(what, n).c_str());
            c.putText(r, 2, numbered("Net", n % 100).c_str());
            c.putText(r, 3, numbered("APM", n % 20).c_str());
            const int field = fields[static_cast<std::size_t>(n) % fields.size()];
            const std::string other = numbered("Response", n % 1000);
            c.putText(r, field + 1, n < using_ ? kUsed : other.c_str());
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

// One connection per table file, one query per field; `each` takes every row's name and
// answers whether to go on.
template <class Each> void plainQueries(benchmark::State &state, const char *name, const char *select, Each each) {
    auto &s = site();
    sqlite3 *db = nullptr;
    NamingTable open{};
    for (const NamingField &field : ResponseUsers()) {
        if (!db || field.table != open) {
            sqlite3_close(db);
            sqlite3_open_v2(s.paths[field.table].c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
            open = field.table;
        }
        sqlite3_stmt *query = nullptr;
        const std::string sql =
            std::string(select) + " FROM rows WHERE c" + std::to_string(field.field + 1) + " = ?1";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr);
        sqlite3_bind_text(query, 1, name, -1, SQLITE_STATIC);
        bool more = true;
        int step = SQLITE_ROW;
        while (more && (step = sqlite3_step(query)) == SQLITE_ROW)
            more = each(field, reinterpret_cast<const char *>(sqlite3_column_text(query, 0)));
        if (more && step != SQLITE_DONE)
            state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_finalize(query);
        if (!more)
            break;
    }
    sqlite3_close(db);
}

void WhereUsed_ours(benchmark::State &state) {
    site();
    for (auto _ : state) {
        StringPairList uses;
        CollectResponseUses(kUsed, uses);
        if (static_cast<std::size_t>(uses.GetItemsInContainer()) != kUses)
            state.SkipWithError("not every use was found");
    }
}

// The same queries, each row's name made into the same two texts.
void WhereUsed_baseline(benchmark::State &state) {
    for (auto _ : state) {
        std::vector<std::pair<std::string, std::string>> uses;
        plainQueries(state, kUsed, "SELECT c1", [&](const NamingField &field, const char *rowName) {
            uses.emplace_back(std::string("Door : ") + rowName, "Used as a :\n\"" + std::to_string(field.field) + "\"");
            return true;
        });
        if (uses.size() != kUses)
            state.SkipWithError("not every use was found");
    }
}

void checkOurs(benchmark::State &state, const char *name, bool expected) {
    site();
    for (auto _ : state)
        if (IsResponseInUse(name) != expected)
            state.SkipWithError("the check answered wrongly");
}

void checkBaseline(benchmark::State &state, const char *name, bool expected) {
    for (auto _ : state) {
        bool found = false;
        plainQueries(state, name, "SELECT c1", [&](const NamingField &, const char *) { return !(found = true); });
        if (found != expected)
            state.SkipWithError("the check answered wrongly");
    }
}

void DeleteCheck_ours(benchmark::State &state) { checkOurs(state, kUsed, true); }
void DeleteCheck_baseline(benchmark::State &state) { checkBaseline(state, kUsed, true); }
void DeleteCheckUnused_ours(benchmark::State &state) { checkOurs(state, kUnused, false); }
void DeleteCheckUnused_baseline(benchmark::State &state) { checkBaseline(state, kUnused, false); }

} // namespace

BENCHMARK(WhereUsed_ours)->Name("WhereUsed/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(WhereUsed_baseline)->Name("WhereUsed/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteCheck_ours)->Name("DeleteCheck/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteCheck_baseline)->Name("DeleteCheck/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteCheckUnused_ours)->Name("DeleteCheckUnused/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteCheckUnused_baseline)->Name("DeleteCheckUnused/baseline")->Unit(benchmark::kMillisecond);
