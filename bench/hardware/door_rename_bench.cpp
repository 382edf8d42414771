// A door's rename through the rows that name it (10,000 of 100,000 access-interval rows and
// 10,000 of 100,000 access-schedule rows, with its point-group rows) as the door editor's save
// carries it, against plain SQLite updating the same tables in the same files: per table file,
// one transaction with one UPDATE matching name and hash number. Each run renames the door
// back and forth. And the next free hash number of a door whose seed finds 99 of its 100
// candidates taken among 100,000 point rows, against plain SQLite asking for each candidate.
#include "bench/support/bench_site.h"
#include "bench/support/engine_load.h"
#include "bench/support/ratio_main.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "hardware/doors/door_points.h"
#include "hardware/doors/door_save.h"
#include "dbshell/shell/write_group.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// Rows 0, 10, 20 and so on belong to the renamed door: kDoorEvery is 100,000 / 10,000 = 10. The
// division is in integers, so kRows must stay a multiple of kDoorRows for the number of matching
// rows to be kDoorRows.
constexpr int kRows = 100000, kDoorRows = 10000, kDoorEvery = kRows / kDoorRows;
// The expected result 9905 in both hash number benchmarks follows from this: 5 + 100 * 99.
// Changing the count means changing those literals too.
constexpr int kPointRows = 100000, kTakenCandidates = 99;
constexpr const char *kHash = "5";

// Rows of other doors share 997 names, none of them equal to "Front" or "Main". Row 1001 gives
// "Door 4", as 1001 % 997 is 4, while row 1000 is the door's own.
std::string doorOf(int n) { return n % kDoorEvery == 0 ? "Front" : "Door " + std::to_string(n % 997); }
// Other doors get 1000 to 1996, so the text "5" marks the renamed door alone. Row 1001 gives
// "1004".
std::string hashOf(int n) { return n % kDoorEvery == 0 ? kHash : std::to_string(1000 + n % 997); }

// A table file and the columns (1-based) of the name and the hash number.
struct NameAndHash {
    std::string path;
    int name, hash;
};

// Holds the loaded tables and the door's present name for the benchmarks below. The tables are
// created first and then filled, and the rename benchmarks change them in place.
struct Site {
    Site() {
        dir = makeBenchSite();
        manager = std::make_unique<pxManager>("Hardware Setup");
        // The unary plus turns each lambda into a plain function pointer. Without it each lambda
        // has a type of its own and the braced list has no common element type.
        for (auto create : {+[] { return pxAccessInterval().Create(); }, +[] { return pxAccessSchedule().Create(); },
                            +[] { return pxPointGroup().Create(); }, +[] { return pxPoint().Create(); },
                            +[] { return pxPointGroupType().Create(); }})
            create();
        loadThroughEngine(pxAccessInterval().FullPath(), kRows, [](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, doorOf(n).c_str());
            c.putText(r, 2, hashOf(n).c_str());
            c.putText(r, 3, ("Interval " + std::to_string(n)).c_str());
        });
        // The door's name and hash number sit one column further right here than in the interval
        // table, which is why the files list below gives 2 and 3 for this table and 1 and 2 for
        // the other.
        loadThroughEngine(pxAccessSchedule().FullPath(), kRows, [](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, ("Group " + std::to_string(n)).c_str());
            c.putText(r, 2, doorOf(n).c_str());
            c.putText(r, 3, hashOf(n).c_str());
            c.putText(r, 4, "<Always>");
        });
        // All 100 rows name "Front", but just the 50 odd ones carry the hash number 5. The even
        // ones with 77 must keep their name, so a rename that matched by name alone would change
        // too many rows.
        loadThroughEngine(pxPointGroup().FullPath(), 100, [](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, ("Group " + std::to_string(n)).c_str());
            c.putText(r, 2, "Front");
            c.putText(r, 6, n % 2 ? kHash : "77");
        });
        // Hash numbers 5, 105, ... 9805 taken: the seed 5 finds 9905.
        loadThroughEngine(pxPoint().FullPath(), kPointRows, [](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, ("Point " + std::to_string(n)).c_str());
            c.putText(r, 2, "Net1");
            c.putText(r, 3, ("APM " + std::to_string(n / 170)).c_str());
            // The rows after the first 99 get 10100 (n = 99) up to 110000, beyond all the
            // candidates tried, so they fill the table without taking 9905.
            const int hash = n < kTakenCandidates ? 5 + 100 * n : 10001 + n;
            c.putText(r, 6, std::to_string(hash).c_str());
        });
        // Read by the plain SQLite rename only. The column pairs must match the fields written by
        // the loads above, or its UPDATE would match no rows.
        files = {{pxAccessInterval().FullPath(), 1, 2}, {pxAccessSchedule().FullPath(), 2, 3},
                 {pxPointGroup().FullPath(), 2, 6}};
    }
    ~Site() {
        // Members are destroyed after this body has run, so without the reset the manager would
        // still be alive while its directory is removed.
        manager.reset();
        std::filesystem::remove_all(dir);
    }

    // Returns the present and the next name: Front to Main, then Main to Front. The new name is
    // recorded before the tables change, so each call must be followed by one successful rename,
    // or the next one would look for a name that the rows don't have.
    std::pair<std::string, std::string> nextRename() {
        std::pair<std::string, std::string> names{current, current == "Front" ? "Main" : "Front"};
        current = names.second;
        return names;
    }

    std::filesystem::path dir;
    std::unique_ptr<pxManager> manager;
    std::vector<NameAndHash> files;
    // Must start as the name doorOf gives the door's rows.
    std::string current = "Front";
};

Site &site() {
    // Google Benchmark may call a benchmark function several times to settle its iteration count.
    // The tables and the current name have to outlive one call, and both rename benchmarks
    // continue from the name the last one left.
    return benchsupport::keptForRun<Site>();
}

void DoorRename_ours(benchmark::State &state) {
    auto &s = site();
    for (auto _ : state) {
        const auto [from, to] = s.nextRename();
        // A fresh group for each pass, so one iteration measures one complete save. Commit is
        // reached only when RenameDoorInTables has returned true.
        orvessa::WriteGroup group;
        if (!orvessa::RenameDoorInTables(group, from, to, kHash) || !group.Commit())
            state.SkipWithError(("the rename failed in " + group.FailedTable()).c_str());
    }
    // Each pass counts 20,000 items, the door's rows in the interval and schedule tables. The 50
    // matching point-group rows are left out here and in the baseline alike.
    state.SetItemsProcessed(state.iterations() * 2 * kDoorRows);
}

void DoorRename_baseline(benchmark::State &state) {
    auto &s = site();
    for (auto _ : state) {
        const auto [from, to] = s.nextRename();
        // Opening, committing and closing each file lies inside the timed loop, so these costs
        // belong to the baseline's figure.
        for (const NameAndHash &file : s.files) {
            sqlite3 *db = nullptr;
            sqlite3_open_v2(file.path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
            // A lock held by another connection is waited for up to five seconds instead of
            // failing at once with SQLITE_BUSY.
            sqlite3_busy_timeout(db, 5000);
            // Takes the write lock at the start, so the UPDATE doesn't have to upgrade a read lock
            // halfway.
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            // Column names can't be bound as parameters, so they are built into the text. For the
            // schedule table this gives UPDATE rows SET c2 = ?1 WHERE c2 = ?2 AND c3 = ?3.
            const std::string name = "c" + std::to_string(file.name), hash = "c" + std::to_string(file.hash);
            sqlite3_stmt *update = nullptr;
            sqlite3_prepare_v2(db, ("UPDATE rows SET " + name + " = ?1 WHERE " + name + " = ?2 AND " + hash + " = ?3").c_str(),
                               -1, &update, nullptr);
            sqlite3_bind_text(update, 1, to.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(update, 2, from.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(update, 3, kHash, -1, SQLITE_TRANSIENT);
            // SQLITE_DONE is also the result when no row matches, so the names from nextRename
            // have to agree with what the tables hold.
            if (sqlite3_step(update) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(db));
            // The statement must be finalized before the close, since sqlite3_close refuses a
            // connection that still has statements.
            sqlite3_finalize(update);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * kDoorRows);
}

void NextHashNumber_ours(benchmark::State &state) {
    // Called for its effect: the tables must be loaded before the search reads them.
    site();
    for (auto _ : state)
        if (orvessa::DatabasePoints().NextHashNumber(1, 5) != 9905)
            state.SkipWithError("the search did not find 9905");
}

// Is the candidate in one of the two tables' Hash Number?
bool taken(sqlite3 *db, const char *table, int column, const std::string &hash) {
    sqlite3_stmt *find = nullptr;
    // The table argument is the name of an attached database, and the rows are in its table
    // "rows". LIMIT 1 ends the scan at the first match, while a free candidate has to be looked
    // for through the whole column unless an index covers it.
    sqlite3_prepare_v2(db, ("SELECT 1 FROM " + std::string(table) + ".rows WHERE c" + std::to_string(column) + " = ?1 LIMIT 1").c_str(),
                       -1, &find, nullptr);
    sqlite3_bind_text(find, 1, hash.c_str(), -1, SQLITE_TRANSIENT);
    const bool found = sqlite3_step(find) == SQLITE_ROW;
    sqlite3_finalize(find);
    return found;
}

void NextHashNumber_baseline(benchmark::State &state) {
    site();
    const std::string points = pxPoint().FullPath(), groups = pxPointGroupType().FullPath();
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(points.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        // Attaching the second file lets one connection ask both tables.
        sqlite3_exec(db, ("ATTACH DATABASE '" + groups + "' AS groups").c_str(), nullptr, nullptr, nullptr);
        // The point table answers for 5 to 9805 with one query each, and the || skips the groups
        // then. At 9905 both tables are asked, which makes 101 queries in all. The group type
        // table is created but left empty, so it takes no candidate.
        long n = 5;
        while (taken(db, "main", 6, std::to_string(n)) || taken(db, "groups", 3, std::to_string(n)))
            n += 100;
        sqlite3_close(db);
        if (n != 9905)
            state.SkipWithError("the search did not find 9905");
    }
}

} // namespace

BENCHMARK(DoorRename_ours)->Name("DoorRename/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(DoorRename_baseline)->Name("DoorRename/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(NextHashNumber_ours)->Name("NextHashNumber/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(NextHashNumber_baseline)->Name("NextHashNumber/baseline")->Unit(benchmark::kMillisecond);
