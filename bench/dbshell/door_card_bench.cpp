// The door-card bookkeeping on table files.
//
// DoorCardAddRemove: an access group's 10,000 cards added to its 150 doors, then removed (1.5
// million door-card rows written, then rewritten), against plain SQLite reaching the same rows
// with one set update per door file: in one transaction the card numbers in a temporary table,
// one DELETE and one INSERT ... SELECT. Goal: at most 3x in real time.
//
// CardGroupRemoval/<n> and CardDelete/<n>: 20 cards leaving a card group, and one card deleted,
// where n access groups hold cards (each one's card list is looked at per card). Figures only.
#include "bench/support/bench_site.h"
#include "bench/support/engine_load.h"
#include "bench/support/ratio_main.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/door_cards/door_card_work.h"
#include "tables/card_lists.h"
#include "tables/card_table_names.h"
#include "tables/door_cards.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using orvessa::DoorCardWork;

constexpr int kDoors = 150;
constexpr int kCards = 10000;
constexpr int kLeavingCards = 20;

// The same 10000 + i names the table files in removeDoorTables and in both benchmarks' end checks,
// so the base has to change in all of them together.
std::string doorOf(int i) { return std::to_string(10000 + i); }
std::string cardOf(int i) { return std::to_string(4000000 + i); }

// Adds nothing to the base class, so the work runs with the base's own progress handling.
class NoProgress : public orvessa::DoorCardProgress {};

struct Site {
    // The folder and the manager come before the tables, which are created inside that site.
    // "plain" keeps the baseline's door files apart from ours, since both use the same file names.
    Site() {
        dir = makeBenchSite();
        std::filesystem::create_directories(dir / "plain");
        manager = std::make_unique<pxManager>("Card Access");
        // The unary plus turns each lambda into a plain function pointer. Without it every lambda
        // has a type of its own and the list could not be deduced.
        for (auto create : {+[] { return pxPoint().Create(); }, +[] { return pxPointGroupType().Create(); },
                            +[] { return pxCard().Create(); }, +[] { return pxCardGroups().Create(); },
                            +[] { return pxAccessGroup().Create(); }, +[] { return pxAGCG().Create(); },
                            +[] { return pxAccessSchedule().Create(); }, +[] { return pxCardAG().Create(); }})
            create();
        for (int i = 0; i < kDoors; ++i)
            doors.Add(nstring(doorOf(i).c_str()));
        for (int i = 0; i < kCards; ++i)
            cards.Add(nstring(cardOf(i).c_str()));
    }
    // The manager has to go first: left to member destruction, it would end only after its folder
    // had been deleted.
    ~Site() {
        manager.reset();
        std::filesystem::remove_all(dir);
    }

    // Called with the site's own folder for ours and with "plain" for the baseline, so each side
    // starts every iteration without door files.
    void removeDoorTables(const std::filesystem::path &folder) {
        for (int i = 0; i < kDoors; ++i)
            removeTableFile(folder / (orvessa::DoorTableName(10000 + i) + ".db"));
    }

    std::filesystem::path dir;
    std::unique_ptr<pxManager> manager;
    StringList doors, cards;
};

Site &site() {
    return benchsupport::keptForRun<Site>();
}

void DoorCardAddRemove_ours(benchmark::State &state) {
    Site &s = site();
    NoProgress progress;
    for (auto _ : state) {
        state.PauseTiming();
        s.removeDoorTables(s.dir);
        state.ResumeTiming();
        {
            // Adding and removing each get their own work object, which ends with its block.
            // Whatever its destructor does is therefore inside the measured time.
            DoorCardWork work(progress);
            work.UpdateDoorCards(s.cards, s.doors, 0, true);
        }
        {
            DoorCardWork work(progress);
            work.UpdateDoorCards(s.cards, s.doors, 0, false);
        }
    }
    // Checks the last door, 10149, as a sample. Removing rewrites rows instead of dropping them,
    // so all 10,000 must still be there and none may still be "F".
    pxDoorCard last(10000 + kDoors - 1);
    pxDoorCardRecord row;
    if (last.RecordCount() != kCards || last.FindWhere(row, {{0, "F"}}))
        state.SkipWithError("the door tables do not hold the cards to remove");
}

// One door file: the card numbers in a temporary table, then one DELETE and one INSERT ... SELECT
// in one transaction.
void setUpdate(sqlite3 *db, const char *remove, const char *insert) {
    // The temporary table belongs to the connection. IF NOT EXISTS and the DELETE let this run
    // again on a connection that already has one. IMMEDIATE takes the write lock at the start
    // instead of at the first write.
    sqlite3_exec(db, "BEGIN IMMEDIATE; CREATE TEMP TABLE IF NOT EXISTS cards (card TEXT PRIMARY KEY); DELETE FROM cards",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *add = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO cards VALUES (?1)", -1, &add, nullptr);
    for (const nstring &card : site().cards) {
        // SQLITE_STATIC makes SQLite use the text in place without copying it, so it must stay
        // unchanged until the step has run.
        sqlite3_bind_text(add, 1, card.Text(), -1, SQLITE_STATIC);
        sqlite3_step(add);
        // A statement that has been stepped must be reset before it can take the next card.
        sqlite3_reset(add);
    }
    sqlite3_finalize(add);
    // The insert has to come before the delete. On removal it copies the "I" and "F" rows to "D";
    // deleting those first would leave nothing to copy. Card 4000000 goes from "F" alone to "F"
    // and "D", then to "D" alone.
    sqlite3_exec(db, insert, nullptr, nullptr, nullptr);
    sqlite3_exec(db, remove, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void DoorCardAddRemove_baseline(benchmark::State &state) {
    Site &s = site();
    const auto folder = s.dir / "plain";
    long rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.removeDoorTables(folder);
        state.ResumeTiming();
        // Pass 0 adds the cards and pass 1 removes them, over all doors each time, in the order
        // ours works. Every door file is opened and closed once per pass, and that is timed too.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < kDoors; ++i) {
                sqlite3 *db = nullptr;
                sqlite3_open((folder / (orvessa::DoorTableName(10000 + i) + ".db")).c_str(), &db);
                // The key covers flag and card together, so one card can hold an "F" and a "D" row
                // for the moment between setUpdate's insert and its delete.
                sqlite3_exec(db,
                             "PRAGMA journal_mode = DELETE; CREATE TABLE IF NOT EXISTS rows (c1 TEXT NOT NULL, c2 TEXT "
                             "NOT NULL, c3 REAL NOT NULL, PRIMARY KEY (c1, c2)) WITHOUT ROWID",
                             nullptr, nullptr, nullptr);
                // On the fresh files of pass 0 the delete finds nothing and 10,000 "F" rows go in.
                // Pass 1 turns them into as many "D" rows.
                if (pass == 0)
                    setUpdate(db, "DELETE FROM rows WHERE c1 IN ('I', 'D') AND c2 IN (SELECT card FROM cards)",
                              "INSERT OR IGNORE INTO rows SELECT 'F', card, 0 FROM cards");
                else
                    setUpdate(db, "DELETE FROM rows WHERE c1 IN ('I', 'F') AND c2 IN (SELECT card FROM cards)",
                              "INSERT OR IGNORE INTO rows SELECT 'D', c2, c3 FROM rows WHERE c1 IN ('I', 'F') AND c2 "
                              "IN (SELECT card FROM cards)");
                sqlite3_close(db);
            }
    }
    // Reads the last door back after the timing. If the query yields no row, rows stays 0 and the
    // run is reported as failed.
    sqlite3 *db = nullptr;
    sqlite3_open((folder / (orvessa::DoorTableName(10000 + kDoors - 1) + ".db")).c_str(), &db);
    sqlite3_stmt *count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM rows WHERE c1 = 'D'", -1, &count, nullptr);
    if (sqlite3_step(count) == SQLITE_ROW)
        rows = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
    if (rows != kCards)
        state.SkipWithError("the plain door files do not hold the cards to remove");
}

// n access groups on the doors, each holding the leaving cards in its card list; the card group
// "CG" belongs to the first, whose doors the cards leave.
void makeGroups(int n) {
    pxAccessGroup groups;
    pxAccessSchedule schedules;
    groups.BeginChanges();
    schedules.BeginChanges();
    for (int g = 0; g < n; ++g) {
        pxAccessGroupRecord group;
        group.SetText("Name", "G" + std::to_string(10000 + g));
        // The hash is g + 1, and the group's card list below is opened by that same number; the
        // two must stay equal.
        group.SetText("AGHash", std::to_string(g + 1));
        groups.Insert(group);
        pxAccessScheduleRecord schedule;
        schedule.SetText("Access Group", group.Text("Name"));
        schedule.SetText("Door", "Door");
        // Groups beyond 150 share doors. With n = 1000, group 999 gets door 10099, and door 10000
        // serves groups 0, 150, 300 and so on up to 900; with n = 10 or 100 each group has a door
        // to itself.
        schedule.SetText("Hash Number", doorOf(g % kDoors));
        schedule.SetText("Time Schedule", "Always");
        schedules.Insert(schedule);
        // The first group gets no card list of its own; it is tied to the cards through the "CG"
        // link below. So n groups make n - 1 lists.
        if (g == 0)
            continue;
        pxAGCard list(g + 1);
        list.BeginChanges();
        for (int c = 0; c < kLeavingCards; ++c) {
            pxAGCardRecord member;
            member.SetText("Card", cardOf(c));
            list.Insert(member);
        }
        list.EndChanges();
    }
    groups.EndChanges();
    schedules.EndChanges();
    // "G10000" is the name the loop gave group 0, so this link depends on the 10000 + g naming.
    pxAGCGRecord link;
    link.SetText("AGName", "G10000");
    link.SetText("CGName", "CG");
    pxAGCG().Insert(link);
    for (int c = 0; c < kLeavingCards; ++c) {
        pxCardRecord card;
        card.SetText("Number", cardOf(c));
        card.SetText("Status", "A");
        pxCard().Insert(card);
    }
}

// Puts the group, schedule, link and card tables back to empty, so that makeGroups does not insert
// its rows on top of those from the run before.
void emptyGroups() {
    for (const char *table : {"accgroup", "accsched", "agcgct", "card"})
        removeTableFile(site().dir / (std::string(table) + ".db"));
    for (auto create : {+[] { return pxAccessGroup().Create(); }, +[] { return pxAGCG().Create(); },
                        +[] { return pxAccessSchedule().Create(); }, +[] { return pxCard().Create(); }})
        create();
    // Comes before the card list files are deleted, so that the engine is not still at work on
    // them.
    orvessa::dbengine::shutdown();
    for (const auto &entry : std::filesystem::directory_iterator(site().dir)) // with their -wal and -shm
        if (entry.path().filename().string().rfind("AGC", 0) == 0)
            std::filesystem::remove(entry.path());
}

void CardGroupRemoval_ours(benchmark::State &state) {
    Site &s = site();
    NoProgress progress;
    StringList leaving;
    for (int c = 0; c < kLeavingCards; ++c)
        leaving.Add(nstring(cardOf(c).c_str()));
    for (auto _ : state) {
        // All preparation is paused. Clearing must come before makeGroups, which only inserts, and
        // the door files go too so that every size starts without door rows.
        state.PauseTiming();
        emptyGroups();
        s.removeDoorTables(s.dir);
        makeGroups(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        // Constructed inside the timed part and destroyed at the end of the iteration, so both
        // count.
        DoorCardWork work(progress);
        // Passes the card group's name and no door list; the doors have to be found through the
        // link to G10000. That search is what grows with n.
        work.UpdateForCardGroup(leaving, "CG", 0, false);
    }
}

void CardDelete_ours(benchmark::State &state) {
    Site &s = site();
    NoProgress progress;
    for (auto _ : state) {
        state.PauseTiming();
        emptyGroups();
        s.removeDoorTables(s.dir);
        makeGroups(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        DoorCardWork work(progress);
        // Card 4000000 is in every list makeGroups writes: 9, 99 or 999 of them for the three
        // sizes.
        work.DeleteCard(cardOf(0).c_str());
    }
}

} // namespace

// One iteration, because a single one already writes 1.5 million rows twice. Real time is used
// because CPU time would leave out the waits for the disk.
BENCHMARK(DoorCardAddRemove_ours)->Name("DoorCardAddRemove/ours")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(DoorCardAddRemove_baseline)
    ->Name("DoorCardAddRemove/baseline")
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
// The arguments are the numbers of access groups. Reading the three times side by side shows how
// the cost grows with them.
BENCHMARK(CardGroupRemoval_ours)
    ->Name("CardGroupRemoval/ours")
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(CardDelete_ours)
    ->Name("CardDelete/ours")
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
