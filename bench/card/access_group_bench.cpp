// An access group's save at size: group G is given a card group of 10,000 cards and schedules
// on 150 doors and saved (every card to every door); then the card group leaves G while G2
// still covers 75 of those doors with it (its cards worked out again there, marked on the
// other 75). Ours: AccessGroupSave with the door-card work. Baseline: plain SQLite on the same
// table files reaching the same rows, per door file one transaction with set statements.
#include "bench/support/card_site.h"
#include "bench/support/ratio_main.h"
#include "card/access/access_group_save.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/queue/config_dispatch.h"
#include "dbshell/queue/dispatch_queue.h"
#include "tables/door_cards.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace {

// Builds a card site once and runs two changes on it, each through AccessGroupSave and through
// direct SQL. Every round starts from reset(), which takes G out of the tables, empties the door
// files and installs a new dispatch queue; G2, its link to CG and its schedules stay. The removal
// cases first add G untimed, then time taking CG out of it. After the loop, report() counts the
// flags left in the door files, so the two sides can be checked for reaching the same rows.
constexpr int kCards = 10000, kDoors = 150, kKeptDoors = 75;

struct Site : CardProgramSite {
    Site() {
        // The unary + turns each lambda into a plain function pointer; without it every lambda has
        // a type of its own and the list could not be looped over.
        for (auto create : {+[] { return pxPoint().Create(); }, +[] { return pxPointGroupType().Create(); },
                            +[] { return pxAccessGroup().Create(); }, +[] { return pxAGCG().Create(); },
                            +[] { return pxCardAG().Create(); }, +[] { return pxCardGroupName().Create(); },
                            +[] { return pxCardGroups().Create(); }, +[] { return pxCard().Create(); },
                            +[] { return pxAccessSchedule().Create(); }, +[] { return pxAccessInterval().Create(); },
                            +[] { return pxTimeSchedule().Create(); }, +[] { return pxTimeInterval().Create(); },
                            +[] { return pxFloorSchedule().Create(); }, +[] { return pxNetwork().Create(); }})
            create();
        pxPoint points;
        points.BeginChanges();
        for (int d = 1; d <= kDoors; ++d) {
            pxPointRecord row;
            row.SetText("Name", "D" + std::to_string(d));
            row.SetText("Network", "N");
            // Two doors share an APM and differ in address: doors 1 and 2 are A1 with 20 and 21,
            // door 150 is A75 with 21.
            row.SetText("APM", "A" + std::to_string((d + 1) / 2));
            row.SetText("Address", d % 2 ? "20" : "21");
            row.SetText("Type", "Access");
            // The door's number is also its hash number, which the schedules, the lookup in
            // saveOurs and the removal SQL all go by.
            row.SetText("Hash Number", std::to_string(d));
            points.Insert(row);
        }
        points.EndChanges();
        pxCardGroupNameRecord cg;
        cg.SetText("Name", "CG");
        cg.SetText("CGHash", "1");
        pxCardGroupName().Insert(cg);
        pxCardGroups members;
        members.BeginChanges();
        for (int c = 1; c <= kCards; ++c) {
            pxCardGroupsRecord row;
            row.SetText("Name", "CG");
            // Card numbers run from 100001 to 110000, so each occurs once.
            row.SetText("Number", std::to_string(100000 + c));
            members.Insert(row);
        }
        members.EndChanges();
        pxAccessGroupRecord g2;
        g2.SetText("Name", "G2");
        g2.SetText("AGHash", "-1");
        pxAccessGroup().Insert(g2);
        pxAGCGRecord link;
        link.SetText("AGName", "G2");
        link.SetText("CGName", "CG");
        pxAGCG().Insert(link);
        pxAccessSchedule schedules;
        schedules.BeginChanges();
        // G2 covers doors 1 to 75 only. After CG leaves G, these doors still owe their cards to
        // G2, while 76 to 150 have no group left that brings them.
        for (int d = 1; d <= kKeptDoors; ++d) {
            pxAccessScheduleRecord row = scheduleRow("G2", d);
            schedules.Insert(row);
        }
        schedules.EndChanges();
        for (int d = 1; d <= kDoors; ++d)
            pxDoorCard(d).Create();
        // The queue is built on a reference to the sender, so the sender comes first. The program
        // gets only a raw pointer; the site stays the owner.
        sender = std::make_unique<ConfigDispatch>();
        queue = std::make_unique<TDispatchQueue>(*sender);
        SetProgramDispatchQueue(queue.get());
    }
    ~Site() {
        // The program's pointer is cleared before the queue it refers to is destroyed, and the
        // queue goes before the sender it refers to.
        SetProgramDispatchQueue(nullptr);
        queue.reset();
        sender.reset();
    }

    // One schedule row, used for inserting G2's and for deleting G's. Its field order is the one
    // the baseline's INSERT follows, where the hash number is the third column.
    static pxAccessScheduleRecord scheduleRow(const char *group, int door) {
        pxAccessScheduleRecord row;
        row.SetText("Access Group", group);
        row.SetText("Door", "D" + std::to_string(door));
        row.SetText("Hash Number", std::to_string(door));
        row.SetText("Time Schedule", "<Always>");
        row.SetText("Type", "Access");
        return row;
    }

    // G gone, the doors empty, the queue empty.
    void reset() {
        // In the first round there is no G yet and these deletes find nothing. Later they clear
        // what either side wrote, since the baseline uses the same names.
        pxAccessGroupRecord g;
        g.SetText("Name", "G");
        pxAccessGroup().Delete(g);
        pxAGCGRecord link;
        link.SetText("AGName", "G");
        link.SetText("CGName", "CG");
        pxAGCG().Delete(link);
        pxAccessSchedule schedules;
        schedules.BeginChanges();
        for (int d = 1; d <= kDoors; ++d) {
            pxAccessScheduleRecord row = scheduleRow("G", d);
            schedules.Delete(row);
        }
        schedules.EndChanges();
        for (int d = 1; d <= kDoors; ++d) {
            sqlite3 *db = nullptr;
            sqlite3_open(pxDoorCard(d).FullPath().c_str(), &db);
            // The table files are SQLite databases whose table is called rows, so the cards of a
            // door can be cleared with one statement. The file itself stays.
            sqlite3_exec(db, "DELETE FROM rows", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        queue = std::make_unique<TDispatchQueue>(*sender);
        // The assignment above has destroyed the old queue, so the program must be given the new
        // one before anything is saved.
        SetProgramDispatchQueue(queue.get());
    }
    // Adds up, over all door files, the rows whose first column holds the given flag. The flag is
    // bound without a copy, which is fine as it outlives the statement.
    static long doorRows(const char *flag) {
        long n = 0;
        for (int d = 1; d <= kDoors; ++d) {
            sqlite3 *db = nullptr;
            sqlite3_open(pxDoorCard(d).FullPath().c_str(), &db);
            sqlite3_stmt *q = nullptr;
            sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM rows WHERE c1 = ?1", -1, &q, nullptr);
            sqlite3_bind_text(q, 1, flag, -1, SQLITE_STATIC);
            if (sqlite3_step(q) == SQLITE_ROW)
                n += sqlite3_column_int64(q, 0);
            sqlite3_finalize(q);
            sqlite3_close(db);
        }
        return n;
    }

    std::unique_ptr<ConfigDispatch> sender;
    std::unique_ptr<TDispatchQueue> queue;
};

Site &site() {
    return benchsupport::keptForRun<Site>();
}

void saveOurs(bool removing) {
    AccessGroupEditData data;
    // Loaded in both cases: for a new G there is nothing stored yet, for the removal it brings in
    // the group with its schedules.
    data.Load("G");
    AccessGroupMembers members;
    if (removing) {
        // CG is listed only as removed and the member list stays empty, since it was G's only card
        // group.
        members.removedCardGroups.Add(nstring("CG"));
    } else {
        members.memberCardGroups.Add(nstring("CG"));
        members.addedCardGroups.Add(nstring("CG"));
        pxPoint points;
        for (int d = 1; d <= kDoors; ++d) {
            pxPointRecord door;
            // Each door's point row is looked up by hash number, and this is part of the timed
            // work when the group is new.
            points.FindWhere(door, {{pxPointRecord::Index("Hash Number"), std::to_string(d)}});
            data.AddSchedule(AccessScheduleData(AccessData(door), "<Always>"));
        }
    }
    AccessGroupSaveHost host;
    AccessGroupSave saver(data, members, host);
    saver.SaveChanges(removing ? AccessGroupSave::kEditGroup : AccessGroupSave::kNewGroup, "G", "G");
}

// The baseline's statements on one door file, with the card tables attached.
void onDoor(int door, const char *sql) {
    sqlite3 *db = nullptr;
    sqlite3_open(pxDoorCard(door).FullPath().c_str(), &db);
    // Each attached file also has a table named rows, so the statements qualify those as cd.rows,
    // ag.rows and sc.rows; the bare name means the door file's own.
    const std::string attach = "ATTACH '" + pxCardGroups().FullPath() + "' AS cd; ATTACH '" + pxAGCG().FullPath() +
                               "' AS ag; ATTACH '" + pxAccessSchedule().FullPath() + "' AS sc;";
    sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt *q = nullptr;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    const char *tail = sql;
    while (tail && *tail) {
        // Prepare compiles one statement and moves tail on to the next. They cannot all be
        // prepared in advance, because those that read temp.keep compile only after the CREATE
        // before them has run. A null statement means that no SQL is left.
        if (sqlite3_prepare_v2(db, tail, -1, &q, &tail) != SQLITE_OK || !q)
            break;
        // A statement without ?1 gives index 0; the bind is then refused without effect and the
        // statement runs as it is.
        sqlite3_bind_int(q, sqlite3_bind_parameter_index(q, "?1"), door);
        // One step completes each statement, as none of them returns rows.
        sqlite3_step(q);
        sqlite3_finalize(q);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The group's own rows, outside the door files. Removing deletes only the link between G and CG;
// the group and its schedules stay, as they do when a card group is taken out in an edit. Adding
// writes the link, the group and 150 schedules.
void groupRowsBaseline(bool removing) {
    sqlite3 *db = nullptr;
    sqlite3_open(pxAGCG().FullPath().c_str(), &db);
    sqlite3_exec(db, removing ? "DELETE FROM rows WHERE c1 = 'G' AND c2 = 'CG'"
                              : "INSERT INTO rows VALUES ('G', 'CG', '1')",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (removing)
        return;
    sqlite3_open(pxAccessGroup().FullPath().c_str(), &db);
    sqlite3_exec(db, "INSERT INTO rows VALUES ('G', '-2')", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    sqlite3_open(pxAccessSchedule().FullPath().c_str(), &db);
    // One transaction for all the schedules; otherwise each insert would be committed on its own.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int d = 1; d <= kDoors; ++d) {
        const std::string insert = "INSERT INTO rows VALUES ('G', 'D" + std::to_string(d) + "', '" +
                                   std::to_string(d) + "', '<Always>', 'Access')";
        sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Finds the cards through the link table: G's card groups, then the members of those groups. Run
// on an empty door file it adds 10,000 rows flagged F, so 1,500,000 over the 150 doors. OR IGNORE
// passes over a row that would break a unique key.
constexpr const char *kAddAll =
    "INSERT OR IGNORE INTO rows SELECT 'F', cd.rows.c2, 0 FROM cd.rows JOIN ag.rows ON ag.rows.c2 = cd.rows.c1 "
    "WHERE ag.rows.c1 = 'G';";
// The cards another group keeps at the door go "F" again; the others of CG are marked "D".
constexpr const char *kRemoveCardGroup =
    "CREATE TEMP TABLE keep AS SELECT DISTINCT cd.rows.c2 AS card FROM cd.rows JOIN ag.rows ON ag.rows.c2 = cd.rows.c1 "
    "JOIN sc.rows ON sc.rows.c1 = ag.rows.c1 WHERE sc.rows.c3 = CAST(?1 AS TEXT) AND ag.rows.c1 <> 'G';"
    "INSERT OR IGNORE INTO rows SELECT 'F', card, 0 FROM temp.keep;"
    "UPDATE rows SET c1 = 'D' WHERE c1 IN ('I', 'F') AND c2 IN (SELECT c2 FROM cd.rows WHERE c1 = 'CG') "
    "AND c2 NOT IN (SELECT card FROM temp.keep);"
    "DROP TABLE temp.keep;";

// Runs after the timed loop and describes the state the last round left. The baseline does not use
// the queue, so its queued figure is that of the new queue from reset().
void report(benchmark::State &state) {
    auto &s = site();
    state.counters["rows F"] = static_cast<double>(Site::doorRows("F"));
    state.counters["rows D"] = static_cast<double>(Site::doorRows("D"));
    state.counters["queued"] = static_cast<double>(s.queue->PathCount());
}

void GroupSaved_ours(benchmark::State &state) {
    auto &s = site();
    for (auto _ : state) {
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
        saveOurs(false);
    }
    report(state);
}

void GroupSaved_baseline(benchmark::State &state) {
    auto &s = site();
    for (auto _ : state) {
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
        groupRowsBaseline(false);
        // Every door file is opened, attached to and committed by itself, and all of that is
        // timed.
        for (int d = 1; d <= kDoors; ++d)
            onDoor(d, kAddAll);
    }
    report(state);
}

void CardGroupRemoved_ours(benchmark::State &state) {
    auto &s = site();
    for (auto _ : state) {
        state.PauseTiming();
        s.reset();
        saveOurs(false);
        // Replaces the queue filled by the preparing save, so that the queued counter shows the
        // removal alone.
        s.queue = std::make_unique<TDispatchQueue>(*s.sender);
        SetProgramDispatchQueue(s.queue.get());
        state.ResumeTiming();
        saveOurs(true);
    }
    report(state);
}

void CardGroupRemoved_baseline(benchmark::State &state) {
    auto &s = site();
    for (auto _ : state) {
        state.PauseTiming();
        s.reset();
        // The starting state is made with the baseline's own statements, untimed: G linked to CG
        // and all its cards flagged F at every door.
        groupRowsBaseline(false);
        for (int d = 1; d <= kDoors; ++d)
            onDoor(d, kAddAll);
        state.ResumeTiming();
        groupRowsBaseline(true);
        // At door 10, G2's schedule puts all 10,000 cards into temp.keep, so none is marked. At
        // door 100 only G has a schedule and G is left out, so temp.keep is empty and all 10,000
        // become D. In total 750,000 rows stay F and 750,000 turn D. The cast gives the bound door
        // number the text form in which the schedules hold it.
        for (int d = 1; d <= kDoors; ++d)
            onDoor(d, kRemoveCardGroup);
    }
    report(state);
}

} // namespace

// With a single iteration the counters describe exactly the round that was timed. Real time is
// reported, so waiting for the files counts too.
BENCHMARK(GroupSaved_ours)->Name("GroupSaved/ours")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(GroupSaved_baseline)->Name("GroupSaved/baseline")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(CardGroupRemoved_ours)->Name("CardGroupRemoved/ours")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(CardGroupRemoved_baseline)
    ->Name("CardGroupRemoved/baseline")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
