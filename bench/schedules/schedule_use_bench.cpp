// The where-used report of one time schedule and the list's delete check, over 100,000 access
// schedules, 5,000 points, 2,000 doors and 50 networks: through FindUsers and the delete
// refusal, against plain SQLite asking the same table files (four queries for the report, three
// for the delete check, which does not ask the doors).
#include "bench/support/bench_site.h"
#include "bench/support/engine_load.h"
#include "bench/support/ratio_main.h"
#include "card/schedules/schedule_uses.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "common/strlist.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <string>

using namespace orvessa;

namespace {

// Loads four tables once with rows whose schedule follows from the row number, so the number of
// uses of a name is known beforehand. Site keeps the path of each table file, and the baselines
// open those same files with SQLite while the other cases call the program's own functions. One
// pair of cases looks up a schedule that is in use and must find something; the other asks for a
// name that no row holds and must find nothing.
constexpr int kAccessSchedules = 100000, kPoints = 5000, kDoors = 2000, kNetworks = 50, kSchedules = 500;
// Used by 200 access schedules, 10 points and 4 doors; by no network.
constexpr const char *kReported = "Schedule 7";
// Loaded names are all "Schedule n", so this one cannot match. Its apostrophe would end a quoted
// SQL literal; plainQuery binds the name instead.
constexpr const char *kUnused = "Nobody's Schedule";

std::string numbered(const char *what, int n) { return std::string(what) + " " + std::to_string(n); }

struct Site {
    Site() {
        dir = makeBenchSite();
        manager = std::make_unique<pxManager>("Access Control");
        // Column numbers start at 1 and are the c1, c2 ... of the baselines' SQL, so moving a
        // column here means changing the queries as well. Row 1234 becomes Group 24, Door 1234,
        // 34, Schedule 234.
        accsched = load<pxAccessSchedule>(kAccessSchedules, [](auto &c, std::uint8_t *r, int n) {
            c.putText(r, 1, numbered("Group", n / 50).c_str());
            c.putText(r, 2, numbered("Door", n % 2000).c_str());
            c.putText(r, 3, std::to_string(n % 50).c_str());
            c.putText(r, 4, numbered("Schedule", n % kSchedules).c_str());
        });
        // 500 is a multiple of 4, 20 and 50, so the ten points of Schedule 7 (rows 7, 507, 1007
        // ...) are all of type "Floor" on Net 7, APM 7.
        point = load<pxPoint>(kPoints, [](auto &c, std::uint8_t *r, int n) {
            static const char *types[] = {"Access", "Input", "Output", "Floor"};
            c.putText(r, 1, numbered("Point", n).c_str());
            c.putText(r, 2, numbered("Net", n % kNetworks).c_str());
            c.putText(r, 3, numbered("APM", n % 20).c_str());
            c.putText(r, 5, types[n % 4]);
            c.putText(r, 8, numbered("Schedule", n % kSchedules).c_str());
        });
        accesspt = load<pxAccessPoint>(kDoors, [](auto &c, std::uint8_t *r, int n) {
            c.putText(r, 1, numbered("Door", n).c_str());
            c.putText(r, 2, numbered("Net", n % kNetworks).c_str());
            c.putText(r, 3, numbered("APM", n % 20).c_str());
            c.putText(r, 7, numbered("Schedule", n % kSchedules).c_str());
        });
        network = load<pxNetwork>(kNetworks, [](auto &c, std::uint8_t *r, int n) {
            c.putText(r, 1, numbered("Net", n).c_str());
            // Index counts from 0 and columns from 1, hence the + 1. The 50 networks take Schedule
            // 100 to Schedule 149, which leaves the reported one out.
            c.putText(r, pxNetworkRecord::Index("Connect Schedule") + 1, numbered("Schedule", 100 + n).c_str());
        });
    }
    ~Site() {
        manager.reset();
        std::filesystem::remove_all(dir);
    }

    // Creates the table first, then hands its file to the loader, and returns the path for the
    // baselines to open.
    template <class Table, class PutRow> static std::string load(int rows, PutRow put) {
        Table table;
        table.Create();
        loadThroughEngine(table.FullPath(), rows, put);
        return table.FullPath();
    }

    std::filesystem::path dir;
    std::unique_ptr<pxManager> manager;
    std::string accsched, point, accesspt, network;
};

Site &site() {
    return benchsupport::keptForRun<Site>();
}

// One connection per table file; the rows of the schedule, the columns the report shows.
int plainQuery(const std::string &path, const std::string &sql, const char *schedule, int columns) {
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *query = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr);
    // SQLITE_STATIC makes no copy, so the name must outlive the statement; the callers pass
    // constants.
    sqlite3_bind_text(query, 1, schedule, -1, SQLITE_STATIC);
    int rows = 0;
    std::string texts;
    while (sqlite3_step(query) == SQLITE_ROW) {
        // With columns at 0 no text is read and the rows are only counted. Otherwise it must not
        // exceed the selected columns, and none of them may be NULL.
        for (int i = 0; i < columns; ++i)
            texts += reinterpret_cast<const char *>(sqlite3_column_text(query, i));
        ++rows;
    }
    // Finalized first, since sqlite3_close refuses a connection that still has a statement.
    sqlite3_finalize(query);
    sqlite3_close(db);
    benchmark::DoNotOptimize(texts);
    return rows;
}

void WhereUsed_ours(benchmark::State &state) {
    // Builds the tables before timing starts; FindUsers takes only the name.
    site();
    for (auto _ : state) {
        StringPairList pairs;
        if (FindUsers(kReported, pairs) == 0)
            state.SkipWithError("no use found");
    }
}

void WhereUsed_baseline(benchmark::State &state) {
    auto &s = site();
    for (auto _ : state) {
        // The four queries give 200 + 10 + 4 + 0 = 214 rows.
        int rows = plainQuery(s.accsched, "SELECT c1, c2 FROM rows WHERE c4 = ?1", kReported, 2);
        rows += plainQuery(s.point, "SELECT c1, c5 FROM rows WHERE c8 = ?1", kReported, 2);
        rows += plainQuery(s.accesspt, "SELECT c1 FROM rows WHERE c7 = ?1", kReported, 1);
        const std::string connect = "c" + std::to_string(pxNetworkRecord::Index("Connect Schedule") + 1);
        rows += plainQuery(s.network, "SELECT c1 FROM rows WHERE " + connect + " = ?1", kReported, 1);
        if (rows == 0)
            state.SkipWithError("no use found");
    }
}

void DeleteCheck_ours(benchmark::State &state) {
    site();
    for (auto _ : state)
        if (ScheduleDeleteRefusal(kUnused) != 0)
            state.SkipWithError("an unused schedule was refused");
}

void DeleteCheck_baseline(benchmark::State &state) {
    auto &s = site();
    const std::string connect = "c" + std::to_string(pxNetworkRecord::Index("Connect Schedule") + 1);
    for (auto _ : state) {
        // LIMIT 1 would stop at the first use, but an unused name has none, so all three queries
        // run to their end.
        int rows = plainQuery(s.accsched, "SELECT 1 FROM rows WHERE c4 = ?1 LIMIT 1", kUnused, 0);
        rows += plainQuery(s.point, "SELECT 1 FROM rows WHERE c8 = ?1 LIMIT 1", kUnused, 0);
        rows += plainQuery(s.network, "SELECT 1 FROM rows WHERE " + connect + " = ?1 LIMIT 1", kUnused, 0);
        if (rows != 0)
            state.SkipWithError("an unused schedule was found");
    }
}

} // namespace

BENCHMARK(WhereUsed_ours)->Name("WhereUsed/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(WhereUsed_baseline)->Name("WhereUsed/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteCheck_ours)->Name("DeleteCheck/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteCheck_baseline)->Name("DeleteCheck/baseline")->Unit(benchmark::kMillisecond);
