// The table layer against the same work done with plain SQLite statements, on a table of
// 200,000 rows: insert one row, find a row by key, iterate every row, and iterate the rows
// that match a condition on a field outside the key. And one increment shared by two
// programs: Find and a checked Update (retried when the other program came first) against
// the same loop with an unchecked Update, which loses increments.
#include "bench/support/bench_site.h"
#include "common/pxclass.h"
#include "common/pxmanager.h"
#include "common/pxrecord.h"
#include "bench/support/bench_card.h"
#include "bench/support/engine_load.h"
#include "platform/dbengine/dbengine.h"
#include "platform/resources/resources.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRows = 200000;
constexpr int kTableId = 64000;
// The ids of the second group are those of the first plus 10, the same step by which the id of
// newCards differs from that of cards in Site.
const orvessa::res::StringEntry kStrings[] = {
    {64000, "card"}, {64001, "Number"}, {64002, "Site"}, {64003, "Holder"}, {64004, "Level"}, {64005, "Zone"},
    {64010, "newcard"}, {64011, "Number"}, {64012, "Site"}, {64013, "Holder"}, {64014, "Level"}, {64015, "Zone"},
};



// WITHOUT ROWID keeps the rows in the tree of the primary key itself, so a search by c1 and c2 or
// a read in their order needs no second lookup and no sort.
const char *kPlainSchema = "CREATE TABLE rows (c1 TEXT NOT NULL, c2 TEXT NOT NULL, c3 TEXT NOT NULL, c4 REAL NOT NULL, "
                           "c5 TEXT NOT NULL, PRIMARY KEY (c1, c2)) WITHOUT ROWID";

// One site with the layer's table and a plain SQLite table holding the same rows.
struct Site {
    std::filesystem::path dir;
    std::unique_ptr<pxManager> manager;
    std::unique_ptr<pxBenchCard> cards, newCards;
    sqlite3 *plain = nullptr, *plainNew = nullptr;

    // The strings are registered and the manager is made before the tables. cards and plain are
    // filled once and keep their kRows rows; newCards and plainNew start empty and take the rows
    // of the Insert cases, so the row counts that the reading cases check stay true.
    Site() {
        dir = makeBenchSite();
        orvessa::res::registerStrings(kStrings);
        manager = std::make_unique<pxManager>("Bench");
        cards = std::make_unique<pxBenchCard>(kTableId);
        newCards = std::make_unique<pxBenchCard>(kTableId + 10);
        cards->Create();
        newCards->Create();
        fillLayerTable();
        sqlite3_open((dir / "plain.db").c_str(), &plain);
        sqlite3_open((dir / "plainnew.db").c_str(), &plainNew);
        sqlite3_exec(plain, kPlainSchema, nullptr, nullptr, nullptr);
        sqlite3_exec(plainNew, kPlainSchema, nullptr, nullptr, nullptr);
        fillPlainTable();
    }
    // The tables go before the manager, and all of them before the folder. Left to the members'
    // own destruction, they would outlive the folder that holds their files.
    ~Site() {
        sqlite3_close(plain);
        sqlite3_close(plainNew);
        cards.reset();
        newCards.reset();
        manager.reset();
        std::filesystem::remove_all(dir);
    }

    void fillLayerTable() {
        pxBenchCardRecord row;
        // Field numbers 1 to 5 follow the order of c1 to c5 in the plain table, and row n comes
        // from the same fillRow(n) on both sides, so both tables hold the same rows.
        loadThroughEngine(cards->FullPath(), kRows, [&](orvessa::dbengine::Cursor &c, std::uint8_t *rec, int n) {
            fillRow(n, row);
            c.putText(rec, 1, row.Number);
            c.putText(rec, 2, row.Site);
            c.putText(rec, 3, row.Holder);
            c.putNumber(rec, 4, row.Level);
            c.putText(rec, 5, row.Zone);
        });
    }

    void fillPlainTable() {
        sqlite3_stmt *insert = nullptr;
        // One transaction around the whole load. Without it each of the 200,000 inserts would be
        // committed on its own.
        sqlite3_exec(plain, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(plain, "INSERT INTO rows VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr);
        pxBenchCardRecord row;
        for (int n = 0; n < kRows; ++n) {
            fillRow(n, row);
            bindRow(insert, row);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(plain, "COMMIT", nullptr, nullptr, nullptr);
    }

    // SQLITE_STATIC hands SQLite pointers into row without a copy, so row must stay alive and
    // unchanged until the statement has been stepped. The callers refill it only after
    // sqlite3_reset.
    static void bindRow(sqlite3_stmt *stmt, const pxBenchCardRecord &row) {
        sqlite3_bind_text(stmt, 1, row.Number, -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, row.Site, -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 3, row.Holder, -1, SQLITE_STATIC);
        sqlite3_bind_double(stmt, 4, row.Level);
        sqlite3_bind_text(stmt, 5, row.Zone, -1, SQLITE_STATIC);
    }
    // What a plain reader does with each row: copy it into a row buffer.
    static void readRow(sqlite3_stmt *stmt, pxBenchCardRecord &row) {
        // Columns are counted from 0 here, while parameters in bindRow are counted from 1. The
        // text has to be copied out now, since SQLite's pointer is good only until the next step
        // or reset; text longer than the field is cut and still ends in a null.
        std::snprintf(row.Number, sizeof row.Number, "%s", sqlite3_column_text(stmt, 0));
        std::snprintf(row.Site, sizeof row.Site, "%s", sqlite3_column_text(stmt, 1));
        std::snprintf(row.Holder, sizeof row.Holder, "%s", sqlite3_column_text(stmt, 2));
        row.Level = sqlite3_column_double(stmt, 3);
        std::snprintf(row.Zone, sizeof row.Zone, "%s", sqlite3_column_text(stmt, 4));
    }
};

// Built by the first case that asks for it, before its timed loop starts, and shared by all the
// cases after it.
Site &site() {
    static Site instance;
    return instance;
}

void Insert_ours(benchmark::State &state) {
    auto &s = site();
    pxBenchCardRecord row;
    // Static, so a repetition goes on where the last one stopped: 0 to 299, then 300 to 599.
    // Starting again at 0 would insert keys that are already in the table.
    static int next = 0;
    for (auto _ : state) {
        fillRow(next++, row);
        if (!s.newCards->Insert(row))
            state.SkipWithError("insert failed");
    }
}

void Insert_baseline(benchmark::State &state) {
    auto &s = site();
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(s.plainNew, "INSERT INTO rows VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr);
    pxBenchCardRecord row;
    static int next = 0;
    for (auto _ : state) {
        fillRow(next++, row);
        Site::bindRow(insert, row);
        // No transaction is open here, so each step commits its own row and the time includes that
        // commit.
        if (sqlite3_step(insert) != SQLITE_DONE)
            state.SkipWithError("insert failed");
        // A statement that has been stepped takes no new values until it is reset.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
}

void FindByKey_ours(benchmark::State &state) {
    auto &s = site();
    // Both sides use the same seed, so they look up the same sequence of keys.
    std::mt19937 random(7);
    pxBenchCardRecord row;
    for (auto _ : state) {
        const int n = static_cast<int>(random() % kRows);
        // Both key fields are worked out from n and must agree with what fillRow stored: n = 200
        // gives Number "00000200" and, as 200 % 3 is 2, Site "S2".
        std::snprintf(row.Number, sizeof row.Number, "%08d", n);
        std::snprintf(row.Site, sizeof row.Site, "S%c", static_cast<char>('0' + n % 3));
        if (!s.cards->Find(row))
            state.SkipWithError("row not found");
    }
}

void FindByKey_baseline(benchmark::State &state) {
    auto &s = site();
    sqlite3_stmt *find = nullptr;
    sqlite3_prepare_v2(s.plain, "SELECT * FROM rows WHERE c1 = ? AND c2 = ?", -1, &find, nullptr);
    std::mt19937 random(7);
    pxBenchCardRecord row;
    for (auto _ : state) {
        const int n = static_cast<int>(random() % kRows);
        std::snprintf(row.Number, sizeof row.Number, "%08d", n);
        std::snprintf(row.Site, sizeof row.Site, "S%c", static_cast<char>('0' + n % 3));
        sqlite3_bind_text(find, 1, row.Number, -1, SQLITE_STATIC);
        sqlite3_bind_text(find, 2, row.Site, -1, SQLITE_STATIC);
        if (sqlite3_step(find) != SQLITE_ROW)
            state.SkipWithError("row not found");
        else
            Site::readRow(find, row);
        // The step stopped on a row, not at the end. The reset ends that read and lets the next
        // round bind a new key.
        sqlite3_reset(find);
    }
    sqlite3_finalize(find);
}

// Every row in key order (SelectWhere without conditions).
void Iterate_ours(benchmark::State &state) {
    auto &s = site();
    pxBenchCardRecord row;
    for (auto _ : state) {
        int rows = 0;
        // SelectWhere itself delivers the first row and SelectNext the ones after it, so the count
        // starts with the row already in hand. A read that stops early shows as a count other than
        // kRows.
        for (bool found = s.cards->SelectWhere(row); found; found = s.cards->SelectNext(row))
            ++rows;
        s.cards->SelectEnd();
        if (rows != kRows)
            state.SkipWithError("rows missing");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void Iterate_baseline(benchmark::State &state) {
    auto &s = site();
    sqlite3_stmt *all = nullptr;
    sqlite3_prepare_v2(s.plain, "SELECT * FROM rows ORDER BY c1, c2", -1, &all, nullptr);
    pxBenchCardRecord row;
    for (auto _ : state) {
        int rows = 0;
        while (sqlite3_step(all) == SQLITE_ROW) {
            Site::readRow(all, row);
            ++rows;
        }
        // Takes the statement back to the first row. It is prepared once, outside the timed loop.
        sqlite3_reset(all);
        if (rows != kRows)
            state.SkipWithError("rows missing");
    }
    sqlite3_finalize(all);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The rows of one zone (an eighth of the table), through a condition query read in blocks.
void ConditionQuery_ours(benchmark::State &state) {
    auto &s = site();
    for (auto _ : state)
        if (readZoneRows(*s.cards) != kRows / 8)
            state.SkipWithError("rows missing");
}

void ConditionQuery_baseline(benchmark::State &state) {
    auto &s = site();
    sqlite3_stmt *query = nullptr;
    // The table has no index on c5, so SQLite goes through all the rows in key order and returns
    // the matching ones.
    sqlite3_prepare_v2(s.plain, "SELECT * FROM rows WHERE c5 = ? ORDER BY c1, c2", -1, &query, nullptr);
    pxBenchCardRecord row;
    for (auto _ : state) {
        sqlite3_bind_text(query, 1, "Z3", -1, SQLITE_STATIC);
        int rows = 0;
        while (sqlite3_step(query) == SQLITE_ROW) {
            Site::readRow(query, row);
            ++rows;
        }
        sqlite3_reset(query);
        if (rows != kRows / 8)
            state.SkipWithError("rows missing");
    }
    sqlite3_finalize(query);
}

// One increment of row 0's Level: the row as read is written only if it is still so.
bool checkedIncrement(pxBenchCard &cards) {
    pxBenchCardRecord row;
    // Supplies the key of row 0. The Level that counts is the one Find reads.
    fillRow(0, row);
    if (!cards.Find(row))
        return false;
    row.Level += 1;
    return cards.Update(row);
}

// The same without the check: the values go into a row that was never read.
bool uncheckedIncrement(pxBenchCard &cards) {
    pxBenchCardRecord row, fresh;
    fillRow(0, row);
    fillRow(0, fresh);
    if (!cards.Find(row))
        return false;
    // If both programs read Level 7, both write 8 and one increment is lost. In checkedIncrement
    // the second Update fails instead, and the caller tries again from 8.
    fresh.Level = row.Level + 1;
    return cards.Update(fresh);
}

// Two programs each make kIncrements increments of the same row, starting together; the case
// is the time until both are done. The checked loop retries when the other came first.
constexpr int kIncrements = 200;

// Only a successful write counts towards times. On kRecordChanged the whole increment runs again,
// with a new Find, because writing the old row once more would fail in the same way; any other
// result ends the loop with false.
bool incrementTimes(bool (*increment)(pxBenchCard &), pxBenchCard &cards, int times) {
    for (int done = 0; done < times;) {
        if (increment(cards))
            ++done;
        else if (cards.LastResult() != orvessa::dbengine::kRecordChanged)
            return false;
    }
    return true;
}

void sharedIncrements(benchmark::State &state, bool (*increment)(pxBenchCard &)) {
    auto &s = site();
    for (auto _ : state) {
        orvessa::dbengine::shutdown(); // no idle handle may cross the fork
        const pid_t other = fork();
        // The child leaves by _exit, without running exit handlers. A normal exit would destroy
        // its copy of the Site and remove the folder the parent is still working in.
        if (other == 0)
            _exit(incrementTimes(increment, *s.cards, kIncrements) ? 0 : 1);
        const bool mine = incrementTimes(increment, *s.cards, kIncrements);
        int status = 0;
        // The timed round ends only when the child is done too, and the child's exit status tells
        // whether its increments succeeded.
        waitpid(other, &status, 0);
        if (!mine || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("an increment failed");
    }
    state.SetItemsProcessed(state.iterations() * 2 * kIncrements);
}

void SharedIncrement_ours(benchmark::State &state) { sharedIncrements(state, checkedIncrement); }
void SharedIncrement_baseline(benchmark::State &state) { sharedIncrements(state, uncheckedIncrement); }

} // namespace

// Real time, because the child's CPU time and the wait for it do not show in this process's CPU
// time.
BENCHMARK(SharedIncrement_ours)->Name("SharedIncrement/ours")->UseRealTime()->Iterations(5);
BENCHMARK(SharedIncrement_baseline)->Name("SharedIncrement/baseline")->UseRealTime()->Iterations(5);
// A fixed count makes both tables grow by the same number of rows, so neither side inserts into a
// larger table than the other.
BENCHMARK(Insert_ours)->Name("Insert/ours")->Iterations(300);
BENCHMARK(Insert_baseline)->Name("Insert/baseline")->Iterations(300);
BENCHMARK(FindByKey_ours)->Name("FindByKey/ours");
BENCHMARK(FindByKey_baseline)->Name("FindByKey/baseline");
BENCHMARK(Iterate_ours)->Name("Iterate/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Iterate_baseline)->Name("Iterate/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(ConditionQuery_ours)->Name("ConditionQuery/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ConditionQuery_baseline)->Name("ConditionQuery/baseline")->Unit(benchmark::kMillisecond);
