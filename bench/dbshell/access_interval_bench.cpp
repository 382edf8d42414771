// The access-interval engine saving one access group's edit: schedules of 3 intervals put on
// 200 doors of 4420e panels (half of them sharing their intervals with ones the door holds
// already), admitted one by one and saved, against plain SQLite doing the least the same
// result needs: one prepared query per door for its letters and the same "accint" rows
// written in one transaction.
#include "bench/support/bench_site.h"
#include "bench/support/engine_load.h"
#include "bench/support/ratio_main.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/zones/access_interval.h"
#include "dbshell/queue/config_dispatch.h"
#include "dbshell/queue/dispatch_queue.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// Has to stay even: doors go two to a panel, and the shared rows are counted as three for every
// second door.
constexpr int kDoors = 200;
const std::vector<std::string> kShared{"Shared 1", "Shared 2", "Shared 3"};
const std::vector<std::string> kOwn{"Own 1", "Own 2", "Own 3"};

std::string doorName(int i) { return "Door " + std::to_string(i); }
// Gives each door its own number, 10000 to 10199. The point rows, the interval rows and the
// schedules all use it, so they agree on which door is meant.
std::string hashOf(int i) { return std::to_string(10000 + i); }
// Even doors hold the shared intervals already (another group uses them) and are given them
// again; odd doors are given intervals of their own.
bool sharing(int door) { return door % 2 == 0; }
const std::vector<std::string> &intervalsOf(int door) { return sharing(door) ? kShared : kOwn; }

// Holds the data of both sides: the engine's tables, with copies to restore them from, and the
// plain SQLite database. The tables are created and filled before keep() copies them, because the
// copies are the state every iteration starts from.
struct Site {
    Site() {
        dir = makeBenchSite();
        manager = std::make_unique<pxManager>("Card Access");
        pxAPM().Create();
        pxAPM4420k().Create();
        pxPoint().Create();
        pxPointGroupType().Create();
        pxAccessInterval().Create();
        pxAccessSchedule().Create();
        pxTimeInterval().Create();
        pxNetwork().Create();
        fillTables();
        // Only these two tables are put back between iterations. If the edit comes to write to
        // another one, that table has to be kept here too, or its changes carry over into the next
        // iteration.
        keep(pxAccessInterval().FullPath());
        keep(pxPoint().FullPath());
        makePlainTable();
    }
    ~Site() {
        // The database is closed and the manager dropped before their directory is deleted.
        sqlite3_close(plain);
        manager.reset();
        std::filesystem::remove_all(dir);
    }

    void fillTables() {
        for (int apm = 0; apm < kDoors / 2; ++apm) {
            pxAPMRecord row;
            row.SetText("Name", "APM " + std::to_string(apm));
            row.SetText("Network", "North");
            row.SetText("Type", "4420e");
            row.SetText("Dual Door", "N");
            pxAPM().Insert(row);
        }
        pxPoint points;
        // One open and lock spans all the inserts, and UnlockAndClose() below ends it.
        points.OpenAndLock();
        for (int i = 0; i < kDoors; ++i) {
            pxPointRecord row;
            row.SetText("Name", doorName(i));
            row.SetText("Network", "North");
            // Doors 0 and 1 go to "APM 0" and doors 198 and 199 to "APM 99", the last panel made
            // above; within a panel the even door has address 20 and the odd one 21.
            row.SetText("APM", "APM " + std::to_string(i / 2));
            row.SetText("Address", i % 2 ? "21" : "20");
            row.SetText("Type", "Access");
            row.SetText("Hash Number", hashOf(i));
            row.SetText("Modified", "N");
            points.Insert(row);
        }
        points.UnlockAndClose();
        // Writes six rows, three intervals under each schedule name. scheduleOf() uses the same
        // two names, so a schedule finds its intervals through them.
        for (const auto &[schedule, names] : {std::pair{"Shared", kShared}, {"Own", kOwn}})
            for (const std::string &name : names) {
                pxTimeIntervalRecord row;
                row.SetText("Name", name);
                row.SetText("Time Schedule Name", schedule);
                pxTimeInterval().Insert(row);
            }
        loadThroughEngine(pxAccessInterval().FullPath(), kDoors / 2 * 3,
                          [](orvessa::dbengine::Cursor &c, std::uint8_t *record, int n) {
                              // Three rows in a row go to one door, and doubling after the
                              // whole-number division leaves only even doors, the sharing ones.
                              // Row 4 gives door 2, "Shared 2" and letter B; row 299 gives door
                              // 198, "Shared 3" and letter C.
                              const int door = n / 3 * 2;
                              c.putText(record, 1, doorName(door).c_str());
                              c.putText(record, 2, hashOf(door).c_str());
                              c.putText(record, 3, kShared[n % 3].c_str());
                              c.putText(record, 4, std::string(1, 'A' + n % 3).c_str());
                              c.putText(record, 5, "1");
                          });
    }

    // Table files are put back as they were before each edit, in place, as the baseline's
    // table is (a file put in their place would cost ours the opening of its connections
    // anew, which a program editing its own tables never pays), and checkpointed to the disk
    // before the edit starts, so the edit's own syncs do not write the restore out.
    void keep(const std::string &path) {
        kept.push_back(path);
        // Through SQLite: the rows just written may still be in the -wal.
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // VACUUM INTO does not write over a file that already has content, so a path can be kept
        // only once per site.
        if (sqlite3_exec(db, ("VACUUM INTO '" + path + ".kept'").c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "bench_access_intervals: %s not kept: %s\n", path.c_str(), sqlite3_errmsg(db));
        sqlite3_close(db);
    }
    // The statements run as one script that stops at the first error. If the delete or the insert
    // fails, the commit is not reached, and closing the connection rolls the transaction back, so
    // the table is not left half restored. The checkpoint comes after the commit because it cannot
    // run inside the write transaction.
    void restoreTables() {
        for (const std::string &path : kept) {
            sqlite3 *db = nullptr;
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
            // Other connections may have the same file open, so this one waits up to five seconds
            // for a lock instead of failing at once.
            sqlite3_busy_timeout(db, 5000);
            const std::string restore = "ATTACH '" + path + ".kept' AS kept; BEGIN IMMEDIATE; DELETE FROM main.rows; "
                                        "INSERT INTO main.rows SELECT * FROM kept.rows; COMMIT; DETACH kept; "
                                        "PRAGMA wal_checkpoint(TRUNCATE)";
            if (sqlite3_exec(db, restore.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                std::fprintf(stderr, "bench_access_intervals: %s not restored: %s\n", path.c_str(), sqlite3_errmsg(db));
            sqlite3_close(db);
        }
    }

    // WITHOUT ROWID stores the rows in the primary key's own tree, so a write has no second index
    // to update. The use count is text here, as it is in the engine's table.
    void makePlainTable() {
        sqlite3_open((dir / "plain.db").c_str(), &plain);
        sqlite3_exec(plain,
                     "CREATE TABLE accint (door TEXT NOT NULL, hash TEXT NOT NULL, interval TEXT NOT NULL, "
                     "zone TEXT NOT NULL, used TEXT NOT NULL, PRIMARY KEY (door, hash, interval)) WITHOUT ROWID",
                     nullptr, nullptr, nullptr);
    }
    // Puts back the same 300 rows that fillTables() gives the engine's table: three shared
    // intervals for each even door, letters A to C, one use each. The delete and the inserts share
    // one transaction, so the table goes to disk once.
    void restorePlainTable() {
        sqlite3_exec(plain, "BEGIN; DELETE FROM accint", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(plain, "INSERT INTO accint VALUES (?, ?, ?, ?, '1')", -1, &insert, nullptr);
        for (int door = 0; door < kDoors; door += 2)
            for (int k = 0; k < 3; ++k) {
                const std::string name = doorName(door), hash = hashOf(door), zone(1, 'A' + k);
                // The name, hash and letter are locals of the loop body and resetting a statement
                // keeps its bindings, so SQLite has to copy them. kShared lives as long as the
                // program and can be bound without a copy.
                sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 2, hash.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 3, kShared[k].c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 4, zone.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
        sqlite3_finalize(insert);
        sqlite3_exec(plain, "COMMIT", nullptr, nullptr, nullptr);
    }

    std::filesystem::path dir;
    std::unique_ptr<pxManager> manager;
    // Each iteration's queue is built on this sender, which outlives them all as a member of the
    // site.
    ConfigDispatch sender;
    std::vector<std::string> kept;
    sqlite3 *plain = nullptr;
};

Site &site() {
    return benchsupport::keptForRun<Site>();
}

// Builds the schedule that puts one door into the "Staff" group. Door 0 gets "Shared", whose
// intervals it already holds, and door 1 gets "Own", whose intervals are new to it.
AccessScheduleData scheduleOf(int door) {
    pxAccessScheduleRecord row;
    row.SetText("Access Group", "Staff");
    row.SetText("Door", doorName(door));
    row.SetText("Hash Number", hashOf(door));
    row.SetText("Time Schedule", sharing(door) ? "Shared" : "Own");
    row.SetText("Type", "Access");
    return AccessScheduleData(row);
}

void GroupScheduleSave_ours(benchmark::State &state) {
    auto &s = site();
    for (auto _ : state) {
        state.PauseTiming();
        s.restoreTables();
        // A new queue for each iteration starts empty, so the count checked after the save covers
        // this edit alone. It is installed before timing resumes, so that setup is not measured.
        TDispatchQueue queue(s.sender);
        SetProgramDispatchQueue(&queue);
        state.ResumeTiming();
        AccessIntervalCheck engine("Staff");
        StringPairList group;
        for (int door = 0; door < kDoors; ++door) {
            const AccessScheduleData schedule = scheduleOf(door);
            // A schedule is checked against the pairs gathered so far and is added only if that
            // check passes. The group grows by one pair per door, so door 10 is checked against
            // ten earlier ones.
            if (!engine.CanAddSchedule(group, schedule) || !engine.AddSchedule(schedule))
                state.SkipWithError("a schedule was refused");
            group.Add(StringPair(schedule.Access().GetFirstText(), schedule.GetScheduleName()));
        }
        engine.Save();
        state.PauseTiming();
        // The check expects one queued path per door, whether the door shares its intervals or has
        // its own.
        if (queue.PathCount() != kDoors)
            state.SkipWithError("not every door was queued");
        // The queue is local to this iteration, so the program's pointer is cleared before the
        // queue goes out of scope and would leave it dangling. The queue, the engine and the group
        // are destroyed after timing resumes, so their teardown is counted.
        SetProgramDispatchQueue(nullptr);
        state.ResumeTiming();
    }
    // One item is one door, so the reported rate is doors per second.
    state.SetItemsProcessed(state.iterations() * kDoors);
}

// Per door: its letters in one prepared query, the lowest free letter for each new
// interval, one more use for each held one; every row written in one transaction.
void GroupScheduleSave_baseline(benchmark::State &state) {
    auto &s = site();
    sqlite3_stmt *letters = nullptr, *insert = nullptr, *update = nullptr;
    // The statements are prepared once, before the loop, so compiling the SQL is not part of the
    // measured time.
    sqlite3_prepare_v2(s.plain, "SELECT interval, zone, used FROM accint WHERE hash = ?", -1, &letters, nullptr);
    sqlite3_prepare_v2(s.plain, "INSERT INTO accint VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr);
    sqlite3_prepare_v2(s.plain, "UPDATE accint SET used = ? WHERE door = ? AND hash = ? AND interval = ?", -1,
                       &update, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        s.restorePlainTable();
        state.ResumeTiming();
        // Takes the write lock at the start, so the reads and writes of all the doors fall in one
        // transaction and reach the disk with the single commit.
        sqlite3_exec(s.plain, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int door = 0; door < kDoors; ++door) {
            const std::string name = doorName(door), hash = hashOf(door);
            std::vector<std::pair<std::string, int>> held; // interval, uses
            std::set<char> taken;
            sqlite3_bind_text(letters, 1, hash.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(letters) == SQLITE_ROW) {
                // The text SQLite returns is valid only until the next step or reset, so it is
                // copied into a string. The count is stored as text and converted to an integer
                // here.
                held.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(letters, 0)),
                                  sqlite3_column_int(letters, 2));
                taken.insert(static_cast<char>(sqlite3_column_text(letters, 1)[0]));
            }
            // The query has to be reset before the next door's hash can be bound, and this also
            // ends its read before the same table is written.
            sqlite3_reset(letters);
            for (const std::string &interval : intervalsOf(door)) {
                auto it = std::find_if(held.begin(), held.end(), [&](const auto &h) { return h.first == interval; });
                sqlite3_stmt *write = it == held.end() ? insert : update;
                if (it != held.end()) {
                    // A held interval keeps its row and letter, and only the count changes: "1"
                    // becomes "2" for each shared interval.
                    const std::string uses = std::to_string(it->second + 1);
                    sqlite3_bind_text(update, 1, uses.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(update, 2, name.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(update, 3, hash.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(update, 4, interval.c_str(), -1, SQLITE_TRANSIENT);
                } else {
                    // Starts at A and takes the first letter the door does not hold, going from H
                    // straight to L. An odd door holds none, so its three intervals get A, B and
                    // C; a door holding A to H would get L.
                    char letter = 'A';
                    while (taken.count(letter))
                        letter = letter == 'H' ? 'L' : static_cast<char>(letter + 1);
                    // Marks the letter as used at once, since the query is not run again for this
                    // door and its next interval would otherwise get the same one.
                    taken.insert(letter);
                    const std::string zone(1, letter);
                    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(insert, 2, hash.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(insert, 3, interval.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(insert, 4, zone.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(insert, 5, "1", -1, SQLITE_STATIC);
                }
                if (sqlite3_step(write) != SQLITE_DONE)
                    state.SkipWithError("write failed");
                sqlite3_reset(write);
            }
        }
        // Commits 600 writes together: 300 updates for the even doors and 300 inserts for the odd
        // ones.
        sqlite3_exec(s.plain, "COMMIT", nullptr, nullptr, nullptr);
    }
    // sqlite3_close() refuses to close a connection that still has open statements, so they are
    // finalized here, well before the site closes it.
    sqlite3_finalize(letters);
    sqlite3_finalize(insert);
    sqlite3_finalize(update);
    state.SetItemsProcessed(state.iterations() * kDoors);
}

} // namespace

BENCHMARK(GroupScheduleSave_ours)->Name("GroupScheduleSave/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(GroupScheduleSave_baseline)->Name("GroupScheduleSave/baseline")->Unit(benchmark::kMillisecond);
