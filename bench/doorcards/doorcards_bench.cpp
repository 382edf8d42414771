// Door card loading, in two parts.
//
// Bookkeeping, on table files and on the SQL server: doors (one 4420e APM each, one network
// each, lines into a memory line) with a card table of pending "F" rows, cards in 100 access
// groups, 50 schedules of one interval each, every door giving each group one of eight of them
// at zones A-H. Ours: every door's loading passes back to back until every row is "I". The
// baseline reaches the same end rows with plain SQL: per door one transaction that sets Flags
// and Intervals from one join over cardag, accsched, timeint and accint. Target: ours within
// 3x. The SQL statements a card costs are printed, and the pacing alone: the rows marked a
// pass at a time with plain SQL, one commit a pass and nothing read.
//
// Wire: the cards of one 4420p door's table to the simulated panel over a pseudo-terminal read
// at 9600 baud (10 bits a character), with the default pacing (4 rows a pass, an APM pass a
// second: a door near 4 cards a second) and with the port's settings at the bench's maximum
// ("Events At Once" 32, "Events Size" 1000) and the loop period shortened. Line use = bytes the
// panel took x 10 / 9600 / elapsed, as bench/card_download prints it. Target: 80% for the
// latter only.
//
// Floor groups, on table files and on the SQL server: DOORCARDS_FLOOR_CARDS (default 10,000)
// cards on the 8 floor groups of one elevator (each group's card table holding an eighth),
// every group giving each access group one of eight floor schedules as the doors give it one of
// eight zones, against the door loading of the same cards on 8 doors in the same run. Ours: the
// groups' loading steps back to back until every row is "I"; the end rows must match the
// doors'. Target: within 1.5x of the doors. A group takes one row a step (the network counts
// eight loads), a door alone four: the doors also run at one row a step, for the cost a row.
// DOORCARDS_FLOOR_ROUNDS (default 3) rounds, medians.
//
// Bookkeeping at a site's size: DOORCARDS_SITE_DOORS (default 150, more doors than the engine's
// pool used to keep) x DOORCARDS_SITE_CARDS (default 10,000), on both engines, the same
// measure without the pacing alone. Target: within 3x as well.
//
// DOORCARDS_ONLY=floors runs the floor-group case alone, DOORCARDS_ONLY=bookkeeping the
// bookkeeping at the default size alone, DOORCARDS_ONLY=site the site's size alone;
// DOORCARDS_ENGINE=files or sql one engine alone.
//
// Sizes: DOORCARDS_DOORS (default 30) x DOORCARDS_CARDS (default 2,000) for the bookkeeping,
// DOORCARDS_WIRE_CARDS (default 2,000) for the wire and DOORCARDS_DEFAULT_SECONDS (default 30)
// for the default-paced run, which is measured over that window.
#include "bench/support/bench_site.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "ioserver/panels/apm_factory.h"
#include "ioserver/points/card_rights.h"
#include "ioserver/points/floor_group.h"
#include "ioserver/points/access_point.h"
#include "ioserver/panels/apm.h"
#include "ioserver/points/elevator.h"
#include "ioserver/networks/network.h"
#include "ioserver/lines/memory_line.h"
#include "platform/sqlclient/sqlclient.h"
#include "tables/door_cards.h"
#include "tests/support/pg_cluster.h"
#include "tools/panelsim/sim/network_panels.h"
#include "tools/panelsim/sim/pty_far_end.h"
#include "tools/panelsim/sim/simulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace orvessa;

constexpr int kGroups = 100;
constexpr int kSchedules = 50;
constexpr int kZonesPerDoor = 8;
constexpr int kFirstCard = 100000;
constexpr double kBookkeepingTarget = 3.0;
constexpr double kWireTarget = 80;
constexpr int kWireBaud = 9600;
constexpr int kWireAddress = 7;
constexpr int kMaxEventsAtOnce = 32;
constexpr int kMaxEventsSize = 1000;
constexpr int kShortLoopMs = 5;
constexpr int kServerTickMs = 500;

int setting(const char *name, int fallback) {
    const char *value = std::getenv(name);
    return value && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}
const int kDoors = setting("DOORCARDS_DOORS", 30);
const int kCards = setting("DOORCARDS_CARDS", 2000);
// A site's size: more doors than the engine keeps idle handles of old (64).
const int kSiteDoors = setting("DOORCARDS_SITE_DOORS", 150);
const int kSiteCards = setting("DOORCARDS_SITE_CARDS", 10000);
const int kWireCards = setting("DOORCARDS_WIRE_CARDS", 2000);
const int kDefaultSeconds = setting("DOORCARDS_DEFAULT_SECONDS", 30);
const int kFloorCards = setting("DOORCARDS_FLOOR_CARDS", 10000);
constexpr int kFloorGroups = 8;
constexpr double kFloorTarget = 1.5;
bool only(const char *part) {
    const char *chosen = std::getenv("DOORCARDS_ONLY");
    return chosen && std::string(chosen) == part;
}
bool floorsOnly() { return only("floors"); }
bool bookkeepingOnly() { return only("bookkeeping"); }
bool siteOnly() { return only("site"); }
// DOORCARDS_ENGINE=files or sql runs the cases on that engine alone.
bool engineRuns(bool sql) {
    const char *chosen = std::getenv("DOORCARDS_ENGINE");
    return !chosen || !*chosen || std::string(chosen) == (sql ? "sql" : "files");
}

std::string cardNumber(int n) { return std::to_string(kFirstCard + n); }
std::string doorName(int d) { return "D" + std::to_string(d); }
std::string networkName(int d) { return "Net" + std::to_string(d); }
std::string scheduleName(int s) { return "S" + std::to_string(s); }
std::string intervalName(int s) { return "I" + std::to_string(s); }
std::string groupName(int g) { return "G" + std::to_string(g); }
// The schedule door d gives group g, and the zone of its interval there.
int scheduleAt(int d, int g) { return (d + g % kZonesPerDoor) % kSchedules; }
int hashOf(int d) { return d + 1; }

// ---- the site ----

// The rows the loading reads: cards, their groups, schedules, intervals and zones of the
// doors, and each door's card table of pending rows: every card, or (split) door d's share.
void loadCardRows(int doors, int cards, const char *apmType, bool split = false) {
    pxCard cardTable;
    pxCardAG cardAG;
    pxCardGroups cardGroups;
    pxAGCG links;
    pxAccessSchedule schedules;
    pxAccessInterval zones;
    pxTimeInterval intervals;
    for (_pxClass *t : std::initializer_list<_pxClass *>{&cardTable, &cardAG, &cardGroups, &links, &schedules, &zones,
                                                          &intervals})
        t->Create();
    cardTable.BeginChanges();
    for (int n = 0; n < cards; ++n) {
        pxCardRecord row;
        row.SetText("Number", cardNumber(n));
        row.SetText("Master", "N");
        row.SetText("Override AntiPassback", "N");
        cardTable.Insert(row);
    }
    cardTable.EndChanges();
    cardAG.BeginChanges();
    for (int n = 0; n < cards; ++n) {
        pxCardAGRecord row;
        row.SetText("Card", cardNumber(n));
        row.SetText("Access Group", groupName(n % kGroups));
        cardAG.Insert(row);
    }
    cardAG.EndChanges();
    intervals.BeginChanges();
    for (int s = 0; s < kSchedules; ++s) {
        pxTimeIntervalRecord row;
        row.SetText("Name", intervalName(s));
        row.SetText("Time Schedule Name", scheduleName(s));
        row.SetText("Start Time", "08:00");
        row.SetText("Stop Time", "17:00");
        intervals.Insert(row);
    }
    intervals.EndChanges();
    schedules.BeginChanges();
    for (int d = 0; d < doors; ++d)
        for (int g = 0; g < kGroups; ++g) {
            pxAccessScheduleRecord row;
            row.SetText("Access Group", groupName(g));
            row.SetText("Door", doorName(d));
            row.SetText("Hash Number", std::to_string(hashOf(d)));
            row.SetText("Time Schedule", scheduleName(scheduleAt(d, g)));
            row.SetText("Type", "Door");
            schedules.Insert(row);
        }
    schedules.EndChanges();
    zones.BeginChanges();
    for (int d = 0; d < doors; ++d)
        for (int k = 0; k < kZonesPerDoor; ++k) {
            pxAccessIntervalRecord row;
            row.SetText("Door", doorName(d));
            row.SetText("Hash Number", std::to_string(hashOf(d)));
            row.SetText("Time Interval", intervalName((d + k) % kSchedules));
            row.SetText("APM Zone", std::string(1, static_cast<char>('A' + k)));
            row.SetText("Times Used", "1");
            zones.Insert(row);
        }
    zones.EndChanges();
    pxNetwork networks;
    pxAPM apms;
    pxPoint points;
    pxAccessPoint accessPoints;
    for (_pxClass *t : std::initializer_list<_pxClass *>{&networks, &apms, &points, &accessPoints})
        t->Create();
    pxAPM4420e().Create();
    pxAPM4420p().Create();
    for (int d = 0; d < doors; ++d) {
        pxNetworkRecord net;
        net.SetText("Name", networkName(d));
        net.SetText("Type", "Direct");
        net.SetText("Protocol", "4420");
        net.SetText("Baud Rate", std::to_string(kWireBaud));
        net.SetText("Comm Port", "COM" + std::to_string(d + 1));
        net.SetText("Site Code", "123");
        networks.Insert(net);
        pxAPMRecord apm;
        apm.SetText("Name", "A");
        apm.SetText("Network", networkName(d));
        apm.SetText("Address", std::to_string(kWireAddress));
        apm.SetText("Type", apmType);
        apm.SetText("Dual Door", "N");
        apm.SetText("Anti Passback", "N");
        apm.SetText("Enabled", "Y");
        apm.SetText("Reserved", "N");
        apm.SetText("Initialized", "Y");
        apm.SetText("Modified", "N");
        apms.Insert(apm);
        pxPointRecord point;
        point.SetText("Name", doorName(d));
        point.SetText("Network", networkName(d));
        point.SetText("APM", "A");
        point.SetText("Address", "20");
        point.SetText("Type", "Access");
        point.SetText("Enabled", "Y");
        point.SetText("Initialized", "Y");
        point.SetText("Modified", "N");
        point.SetText("Hash Number", std::to_string(hashOf(d)));
        points.Insert(point);
        pxAccessPointRecord door;
        door.SetText("Name", doorName(d));
        door.SetText("Network", networkName(d));
        door.SetText("APM", "A");
        accessPoints.Insert(door);
        pxDoorCard table(hashOf(d));
        table.Create();
        // Many rows a statement: on the SQL server a row at a time is three round trips.
        std::vector<pxDoorCardRecord> rows;
        for (int n = split ? d * cards / doors : 0; n < (split ? (d + 1) * cards / doors : cards); ++n) {
            pxDoorCardRecord &row = rows.emplace_back();
            row.SetText("Flags", "F");
            row.SetText("Card", cardNumber(n));
            row.SetNumber("Intervals", 0);
        }
        std::vector<pxRecord *> pointers;
        for (pxDoorCardRecord &row : rows)
            pointers.push_back(&row);
        table.BeginChanges();
        if (!table.InsertRows(pointers))
            std::fprintf(stderr, "bench_doorcards: the rows of door %d were refused\n", d);
        table.EndChanges();
    }
}

// The end rows, as a check that ours and the baseline agree: "I" rows and the sum of masks.
struct EndRows {
    long loaded = 0;
    double maskSum = 0;
    bool operator==(const EndRows &) const = default;
};

EndRows endRowsOf(int tables, int (*hashOfTable)(int)) {
    EndRows rows;
    for (int t = 0; t < tables; ++t) {
        pxDoorCard table(hashOfTable(t));
        pxDoorCardRecord row;
        const pxConditions loaded{{pxDoorCardRecord::Index("Flags"), "I"}};
        for (bool found = table.SelectWhere(row, loaded); found; found = table.SelectNext(row, loaded)) {
            ++rows.loaded;
            rows.maskSum += row.Number("Intervals");
        }
        table.SelectEnd();
    }
    return rows;
}

EndRows endRows(int doors) { return endRowsOf(doors, hashOf); }

void resetToPending(int doors) {
    for (int d = 0; d < doors; ++d)
        pxDoorCard(hashOf(d)).ChangeFieldValue(pxDoorCardRecord::Index("Flags"), "I", "F");
}

// ---- floor groups ----

std::string floorGroupName(int f) { return "FG" + std::to_string(f); }
int floorHashOf(int f) { return 1000 + f; }

// An elevator "E" on network "Lift" with the floor groups FG0-FG7: group f gives access group
// g the schedule door f gives it, and holds the eight schedules of door f's zones as floor
// schedules with IDs 0-7 (the zone letters' bits), so that its end rows are door f's.
void loadFloorGroupRows(int cards) {
    pxNetworkRecord net;
    net.SetText("Name", "Lift");
    net.SetText("Type", "Direct");
    net.SetText("Protocol", "4420");
    net.SetText("Comm Port", "COM99");
    net.SetText("Site Code", "123");
    pxNetwork().Insert(net);
    pxAPMRecord apm;
    apm.SetText("Name", "E");
    apm.SetText("Network", "Lift");
    apm.SetText("Address", std::to_string(kWireAddress));
    apm.SetText("Type", "4420k");
    apm.SetText("Dual Door", "N");
    apm.SetText("Enabled", "Y");
    apm.SetText("Initialized", "Y");
    apm.SetText("Modified", "N");
    pxAPM().Insert(apm);
    pxAPM4420k models;
    models.Create();
    pxAPM4420kRecord model;
    model.SetText("Name", "E");
    model.SetText("Network", "Lift");
    model.SetText("Floors", "16");
    models.Insert(model);
    pxPointGroupType groups;
    pxFloorSchedule floorSchedules;
    pxAccessSchedule schedules;
    for (_pxClass *t : std::initializer_list<_pxClass *>{&groups, &floorSchedules})
        t->Create();
    schedules.BeginChanges();
    for (int f = 0; f < kFloorGroups; ++f) {
        pxPointGroupTypeRecord group;
        group.SetText("Name", floorGroupName(f));
        group.SetText("Type", "Floor");
        group.SetText("Hash Number", std::to_string(floorHashOf(f)));
        group.SetText("Network", "Lift");
        group.SetText("APM", "E");
        groups.Insert(group);
        for (int k = 0; k < kZonesPerDoor; ++k) {
            pxFloorScheduleRecord row;
            row.SetText("APName", floorGroupName(f));
            row.SetText("Hash Number", std::to_string(floorHashOf(f)));
            row.SetText("Schedule", scheduleName((f + k) % kSchedules));
            row.SetText("ID", std::to_string(k));
            row.SetText("ModState", "2");
            floorSchedules.Insert(row);
        }
        for (int g = 0; g < kGroups; ++g) {
            pxAccessScheduleRecord row;
            row.SetText("Access Group", groupName(g));
            row.SetText("Door", floorGroupName(f));
            row.SetText("Hash Number", std::to_string(floorHashOf(f)));
            row.SetText("Time Schedule", scheduleName(scheduleAt(f, g)));
            row.SetText("Type", "Floor");
            schedules.Insert(row);
        }
    }
    schedules.EndChanges();
    for (int f = 0; f < kFloorGroups; ++f) {
        pxDoorCard table(floorHashOf(f));
        table.Create();
        table.BeginChanges();
        for (int n = f * cards / kFloorGroups; n < (f + 1) * cards / kFloorGroups; ++n) {
            pxDoorCardRecord row;
            row.SetText("Flags", "F");
            row.SetText("Card", cardNumber(n));
            row.SetNumber("Intervals", 0);
            table.Insert(row);
        }
        table.EndChanges();
    }
}

EndRows floorEndRows() { return endRowsOf(kFloorGroups, floorHashOf); }

double runFloorGroups() {
    ComPortRow port;
    port.id = "COM99";
    port.type = "Serial";
    port.useDefaults = "Y";
    IONetwork network(port.id, port, std::make_unique<MemoryLine>());
    network.SelectNetwork("Lift", 0, "");
    auto apm = MakeApm(ApmClassFor("4420k", "16"), network, "E");
    auto *elevator = dynamic_cast<IOElevator *>(apm.get());
    if (!elevator || elevator->floorGroups().size() != kFloorGroups) {
        std::fprintf(stderr, "bench_doorcards: no elevator with %d floor groups\n", kFloorGroups);
        return 0;
    }
    QElapsedTimer clock;
    clock.start();
    for (bool loading = true; loading;) {
        loading = false;
        // The steps of a round under one pass, as the elevator's tick takes them (its tick
        // itself waits for a network that has started).
        const CardGroupPass pass;
        for (const auto &group : elevator->floorGroups())
            if (!group->loaded()) {
                group->LoadCardsStep();
                loading = true;
            }
        network.ClearQueues();
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

struct FloorResult {
    double floorSeconds = 0, doorSeconds = 0;
    double pacedDoorSeconds = 0; // the doors at the groups' pace: one row a step
    double floorStatementsPerCard = 0, doorStatementsPerCard = 0;
    bool sameRows = false;
};

// ---- bookkeeping ----

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct BookkeepingResult {
    double oursSeconds = 0, baselineSeconds = 0;
    double oursCpu = 0, baselineCpu = 0; // this process's CPU time (the server's is not in it)
    double statementsPerCard = 0;
    double pacingSeconds = 0; // the least the pacing costs: plain SQL, one commit a pass, no reads
    bool sameRows = false;
    EndRows ours, baseline;
};

// otherLoads: card loads counted on each door's network beside its own (they pace its steps).
double runOurs(int doors, int otherLoads = 0) {
    std::vector<std::unique_ptr<IONetwork>> networks;
    std::vector<std::unique_ptr<IOApm>> apms;
    std::vector<IOAccessPoint *> doorsOf;
    for (int d = 0; d < doors; ++d) {
        ComPortRow port;
        port.id = "COM" + std::to_string(d + 1);
        port.type = "Serial";
        port.useDefaults = "Y";
        auto network = std::make_unique<IONetwork>(port.id, port, std::make_unique<MemoryLine>());
        network->SelectNetwork(networkName(d), 0, "");
        for (int other = 0; other < otherLoads; ++other)
            network->BeginDownload();
        auto apm = MakeApm(ApmClassFor("4420e", ""), *network, "A");
        apm->CreatePoints(false);
        if (auto *door = dynamic_cast<IOAccessPoint *>(apm->OwnedPoint(20)))
            doorsOf.push_back(door);
        apms.push_back(std::move(apm));
        networks.push_back(std::move(network));
    }
    if (static_cast<int>(doorsOf.size()) != doors)
        std::fprintf(stderr, "bench_doorcards: %zu doors made of %d\n", doorsOf.size(), doors);
    QElapsedTimer clock;
    clock.start();
    const NMessage reload(PCMD_READDCARD, "", 0, 0, 1);
    for (IOAccessPoint *door : doorsOf)
        door->HandleCommand(door->path(), reload);
    for (bool loading = true; loading;) {
        loading = false;
        for (IOAccessPoint *door : doorsOf)
            if (!door->cardsLoaded()) {
                door->LoadCardsStep();
                loading = true;
            }
        for (auto &network : networks)
            network->ClearQueues();
    }
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    apms.clear();
    networks.clear();
    return seconds;
}

// The zone bit of an "APM Zone" letter, in SQL (both servers take this CASE).
std::string zoneBitSql(const std::string &zone) {
    return "CASE WHEN " + zone + " BETWEEN 'A' AND 'H' THEN 1 << (ascii(" + zone + ") - 65) WHEN " + zone +
           " BETWEEN 'L' AND 'S' THEN 1 << (ascii(" + zone + ") - 68) ELSE 0 END";
}

double baselineOnFiles(int doors) {
    const std::string data = pxCardAG().FullPath();
    const std::string folder = std::filesystem::path(data).parent_path().string();
    sqlite3 *db = nullptr;
    sqlite3_open((folder + "/cardag.db").c_str(), &db);
    sqlite3_create_function(db, "ascii", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            [](sqlite3_context *c, int, sqlite3_value **v) {
                                const unsigned char *t = sqlite3_value_text(v[0]);
                                sqlite3_result_int(c, t && *t ? *t : 0);
                            },
                            nullptr, nullptr);
    for (const char *table : {"accsched", "timeint", "accint"})
        sqlite3_exec(db, ("ATTACH '" + folder + "/" + table + ".db' AS " + table).c_str(), nullptr, nullptr, nullptr);
    // cardag: c1 Card, c2 Access Group; accsched: c1 group, c2 Door, c4 Time Schedule; timeint:
    // c1 Name, c2 Time Schedule Name; accint: c1 Door, c3 Time Interval, c4 APM Zone.
    const std::string update =
        "UPDATE dc.rows SET c1 = 'I', c3 = (SELECT coalesce(sum(bit), 0) FROM (SELECT DISTINCT " +
        zoneBitSql("substr(z.c4, 1, 1)") +
        " AS bit FROM main.rows g JOIN accsched.rows s ON s.c1 = g.c2 AND s.c2 = ?1 "
        "JOIN timeint.rows t ON t.c2 = s.c4 JOIN accint.rows z ON z.c1 = ?1 AND z.c3 = t.c1 "
        "WHERE g.c1 = dc.rows.c2)) WHERE c1 = 'F'";
    QElapsedTimer clock;
    clock.start();
    for (int d = 0; d < doors; ++d) {
        const std::string file = pxDoorCard(hashOf(d)).FullPath();
        sqlite3_exec(db, ("ATTACH '" + file + "' AS dc").c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, update.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "bench_doorcards: %s\n", sqlite3_errmsg(db));
        const std::string door = doorName(d);
        sqlite3_bind_text(statement, 1, door.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(statement);
        sqlite3_finalize(statement);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "DETACH dc", nullptr, nullptr, nullptr);
    }
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    sqlite3_close(db);
    return seconds;
}

double baselineOnServer(int doors, sql::Connection &plain) {
    auto column = [](const _pxClass &t, int i) { return sql::quoteIdentifier(t.FieldNames[i]); };
    pxCardAG cardAG;
    pxAccessSchedule schedules;
    pxTimeInterval intervals;
    pxAccessInterval zones;
    pxDoorCard sample(hashOf(0));
    const std::string flags = column(sample, 0), card = column(sample, 1), mask = column(sample, 2);
    const std::string zone = "substr(z." + column(zones, 3) + ", 1, 1)";
    QElapsedTimer clock;
    clock.start();
    for (int d = 0; d < doors; ++d) {
        const std::string table = sql::quoteIdentifier(pxDoorCard(hashOf(d)).TableName());
        const std::string update =
            "UPDATE " + table + " SET " + flags + " = 'I', " + mask + " = (SELECT coalesce(sum(bit), 0) FROM " +
            "(SELECT DISTINCT " + zoneBitSql(zone) + " AS bit FROM " + sql::quoteIdentifier(cardAG.TableName()) +
            " g JOIN " + sql::quoteIdentifier(schedules.TableName()) + " s ON s." + column(schedules, 0) + " = g." +
            column(cardAG, 1) + " AND s." + column(schedules, 1) + " = $1 JOIN " +
            sql::quoteIdentifier(intervals.TableName()) + " t ON t." + column(intervals, 1) + " = s." +
            column(schedules, 3) + " JOIN " + sql::quoteIdentifier(zones.TableName()) + " z ON z." +
            column(zones, 0) + " = $1 AND z." + column(zones, 2) + " = t." + column(intervals, 0) + " WHERE g." +
            column(cardAG, 0) + " = " + table + "." + card + ") AS b) WHERE " + flags + " = 'F'";
        plain.execute("BEGIN");
        if (plain.execute(update, {sql::Value(doorName(d))}) < 0)
            std::fprintf(stderr, "bench_doorcards: %s\n", plain.lastError().c_str());
        plain.execute("COMMIT");
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// The pacing alone: per door, the rows marked "I" a pass at a time (the rows a pass takes,
// one transaction each, one UPDATE naming them), nothing read. No loader can do less while it
// commits each pass, so this shows how near the target the pacing lets one come.
constexpr int kPassRows = IOAccessPoint::kBatchAlone;

std::string passUpdate(const std::string &table, const std::string &flags, const std::string &card,
                       const std::string &mask, const char *mark) {
    std::string text = "UPDATE " + table + " SET " + flags + " = 'I', " + mask + " = 1 WHERE " + card + " IN (";
    for (int k = 0; k < kPassRows; ++k)
        text += std::string(k ? ", " : "") + mark + std::to_string(k + 1);
    return text + ")";
}

double pacingOnFiles(int doors) {
    QElapsedTimer clock;
    clock.start();
    for (int d = 0; d < doors; ++d) {
        sqlite3 *db = nullptr;
        sqlite3_open(pxDoorCard(hashOf(d)).FullPath().c_str(), &db);
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, passUpdate("rows", "c1", "c2", "c3", "?").c_str(), -1, &statement, nullptr);
        for (int first = 0; first < kCards; first += kPassRows) {
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            std::vector<std::string> cards;
            for (int k = 0; k < kPassRows; ++k)
                cards.push_back(cardNumber(first + k));
            for (int k = 0; k < kPassRows; ++k)
                sqlite3_bind_text(statement, k + 1, cards[k].c_str(), -1, SQLITE_STATIC);
            sqlite3_step(statement);
            sqlite3_reset(statement);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

double pacingOnServer(int doors, sql::Connection &plain) {
    pxDoorCard sample(hashOf(0));
    auto column = [&](int i) { return sql::quoteIdentifier(sample.FieldNames[i]); };
    QElapsedTimer clock;
    clock.start();
    for (int d = 0; d < doors; ++d) {
        const std::string update = passUpdate(sql::quoteIdentifier(pxDoorCard(hashOf(d)).TableName()), column(0),
                                              column(1), column(2), "$");
        for (int first = 0; first < kCards; first += kPassRows) {
            std::vector<sql::Value> cards;
            for (int k = 0; k < kPassRows; ++k)
                cards.emplace_back(cardNumber(first + k));
            plain.execute("BEGIN");
            plain.execute(update, cards);
            plain.execute("COMMIT");
        }
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// The database of a case: table files, or the SQL server of a private cluster.
struct CaseDatabase {
    explicit CaseDatabase(bool useSql) : sql(useSql) {
        std::string sqlIni;
        if (sql) {
            pg = std::make_unique<test::PgCluster>();
            if (!pg->running()) {
                std::fprintf(stderr, "bench_doorcards: no SQL server: %s\n", pg->failure().c_str());
                ready = false;
                return;
            }
            pg->createDatabase("Access");
            sqlIni = "[SQL]\nServer=" + pg->socketDir() + "\nDatabase=Access\nAdminName=" + pg->user() + "\n";
        }
        site = makeBenchSite("[IOServer]\nGetPointStates=0\nAccess Point Check=86400\n" + sqlIni);
        UsingSql = sql;
        manager = std::make_unique<pxManager>("IOServer");
    }
    ~CaseDatabase() {
        if (!ready)
            return;
        manager.reset();
        if (sql)
            pxSqlConnections() = pxConnections{};
        UsingSql = false;
        std::filesystem::remove_all(site);
    }
    bool sql;
    bool ready = true;
    std::unique_ptr<test::PgCluster> pg;
    std::filesystem::path site;
    std::unique_ptr<pxManager> manager;
};

// pacing: the pacing alone is measured too (at the default size only).
BookkeepingResult bookkeeping(bool sql, int doors = kDoors, int cards = kCards, bool pacing = true) {
    BookkeepingResult result;
    if (!engineRuns(sql))
        return result;
    CaseDatabase db(sql);
    if (!db.ready)
        return result;
    loadCardRows(doors, cards, "4420e");
    // Both sides start from tables the server has statistics for, as a site's have.
    std::unique_ptr<sql::Connection> plain;
    if (sql) {
        plain = sql::Connection::open({db.pg->socketDir(), db.pg->port(), "Access", db.pg->user(), std::nullopt, "bench"});
        plain->execute("ANALYZE");
    }
    const std::uint64_t before = sql::statementsSent();
    double cpu = cpuSeconds();
    result.oursSeconds = runOurs(doors);
    result.oursCpu = cpuSeconds() - cpu;
    result.statementsPerCard =
        static_cast<double>(sql::statementsSent() - before) / (static_cast<double>(doors) * cards);
    result.ours = endRows(doors);
    resetToPending(doors);
    cpu = cpuSeconds();
    if (sql) {
        plain->execute("ANALYZE");
        result.baselineSeconds = baselineOnServer(doors, *plain);
        result.baselineCpu = cpuSeconds() - cpu;
        result.baseline = endRows(doors);
        if (pacing) {
            resetToPending(doors);
            result.pacingSeconds = pacingOnServer(doors, *plain);
        }
    } else {
        result.baselineSeconds = baselineOnFiles(doors);
        result.baselineCpu = cpuSeconds() - cpu;
        result.baseline = endRows(doors);
        if (pacing) {
            resetToPending(doors);
            result.pacingSeconds = pacingOnFiles(doors);
        }
    }
    result.sameRows = result.ours == result.baseline && result.ours.loaded == static_cast<long>(doors) * cards;
    return result;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Three rounds, doors and floor groups in turn, each from all rows pending; medians.
FloorResult floorGroupCase(bool sql) {
    const int kRounds = setting("DOORCARDS_FLOOR_ROUNDS", 3);
    FloorResult result;
    if (!engineRuns(sql))
        return result;
    CaseDatabase db(sql);
    if (!db.ready)
        return result;
    loadCardRows(kFloorGroups, kFloorCards, "4420e", true);
    loadFloorGroupRows(kFloorCards);
    const double cards = kFloorCards;
    std::vector<double> doors, pacedDoors, floors;
    result.sameRows = true;
    auto reset = [] {
        resetToPending(kFloorGroups);
        for (int f = 0; f < kFloorGroups; ++f)
            pxDoorCard(floorHashOf(f)).ChangeFieldValue(pxDoorCardRecord::Index("Flags"), "I", "F");
    };
    for (int round = 0; round < kRounds; ++round) {
        // The groups' pace: eight loads counted on the network, one row a step.
        pacedDoors.push_back(runOurs(kFloorGroups, kFloorGroups - 1));
        reset();
        std::uint64_t before = sql::statementsSent();
        doors.push_back(runOurs(kFloorGroups));
        result.doorStatementsPerCard = static_cast<double>(sql::statementsSent() - before) / cards;
        before = sql::statementsSent();
        floors.push_back(runFloorGroups());
        result.floorStatementsPerCard = static_cast<double>(sql::statementsSent() - before) / cards;
        const EndRows doorRows = endRows(kFloorGroups);
        result.sameRows = result.sameRows && floorEndRows() == doorRows &&
                          doorRows.loaded == kFloorCards;
        reset();
    }
    result.doorSeconds = median(doors);
    result.pacedDoorSeconds = median(pacedDoors);
    result.floorSeconds = median(floors);
    return result;
}

void printFloorGroups(const FloorResult &files, const FloorResult &server) {
    std::printf("\nfloor groups, %d cards on %d groups  groups s     doors s   ratio  doors s at 1 row/step  ratio  "
                "statements/card (groups, doors)  rows\n",
                kFloorCards, kFloorGroups);
    for (const auto &[label, f] : {std::pair<const char *, const FloorResult &>{"table files", files},
                                   std::pair<const char *, const FloorResult &>{"SQL server", server}}) {
        const double ratio = f.doorSeconds > 0 ? f.floorSeconds / f.doorSeconds : 0;
        const double paced = f.pacedDoorSeconds > 0 ? f.floorSeconds / f.pacedDoorSeconds : 0;
        std::printf("%-36s %9.2f %11.2f %7.2fx %22.2f %6.2fx %9.1f %6.1f %17s%s\n", label, f.floorSeconds,
                    f.doorSeconds, ratio, f.pacedDoorSeconds, paced, f.floorStatementsPerCard,
                    f.doorStatementsPerCard, f.sameRows ? "same" : "DIFFER",
                    ratio <= kFloorTarget ? "  (target 1.5x: met)" : "  (target 1.5x: MISSED)");
    }
}

// ---- wire ----

struct WireResult {
    double seconds = 0;
    std::size_t cards = 0;
    std::size_t bytes = 0;
    double lineUse() const { return seconds > 0 ? 100.0 * static_cast<double>(bytes) * 10 / kWireBaud / seconds : 0; }
};

WireResult wire(bool atMaximum) {
    WireResult result;
    panelsim::PtyFarEnd line;
    auto model = std::make_unique<panelsim::NetworkPanels>();
    panelsim::NetworkPanels *panels = model.get();
    panels->addPanel(kWireAddress, false, panelsim::PanelKind::Apm4420p);
    line.setReadRate(kWireBaud);
    panelsim::PanelSimulator sim(line, std::move(model));
    std::string ini = "[Ports]\nCOM1=" + line.devicePath() +
                      "\n[IOServer]\nApm Check=3600\nLoop Check=3600\nPacketTimeout=3600\nGetPointStates=0\n"
                      "Access Point Check=86400\n";
    if (atMaximum)
        ini += "COM1Events At Once=" + std::to_string(kMaxEventsAtOnce) + "\nCOM1Events Size=" +
               std::to_string(kMaxEventsSize) + "\n";
    const auto site = makeBenchSite(ini);
    UsingSql = false;
    auto manager = std::make_unique<pxManager>("IOServer");
    loadCardRows(1, kWireCards, "4420p");
    pxAPM4420pRecord modelRow;
    modelRow.SetText("Name", "A");
    modelRow.SetText("Network", networkName(0));
    pxAPM4420p().Insert(modelRow);
    ComPortRow port;
    port.id = "COM1";
    port.type = "Serial";
    port.useDefaults = "Y";
    const int loopMs = atMaximum ? kShortLoopMs : kServerTickMs;
    {
        auto network = std::make_unique<IONetwork>(port.id, port);
        network->SelectNetwork(networkName(0), 0, "");
        QElapsedTimer clock, tick, total;
        total.start();
        tick.start();
        std::size_t startBytes = 0;
        const double window = atMaximum ? 1e9 : kDefaultSeconds;
        while (total.elapsed() < 60 * 60 * 1000) {
            panelsim::PumpFor(1);
            if (tick.elapsed() >= loopMs) {
                tick.restart();
                network->Service();
            }
            const std::size_t held = panels->apmAt(kWireAddress)->cards().size();
            if (!clock.isValid() && held > 0) {
                clock.start(); // from the first card the panel holds: start-up left out
                startBytes = sim.receivedCount();
            }
            const double seconds = clock.isValid() ? static_cast<double>(clock.nsecsElapsed()) / 1e9 : 0;
            if (held >= static_cast<std::size_t>(kWireCards) || seconds >= window) {
                result.seconds = seconds;
                result.cards = held;
                result.bytes = sim.receivedCount() - startBytes;
                break;
            }
        }
    }
    manager.reset();
    std::filesystem::remove_all(site);
    return result;
}

// ---- the run and its report ----

struct Results {
    BookkeepingResult files, server, siteFiles, siteServer;
    WireResult paced, maximum;
    FloorResult floorFiles, floorServer;
};

void printBookkeeping(const BookkeepingResult &files, const BookkeepingResult &server, int doors, int cards) {
    std::printf("\nbookkeeping, %d doors x %d cards      ours s  baseline s   ratio  statements/card  rows\n",
                doors, cards);
    std::printf("%-36s %9s %11s %8s (real time; CPU time of this process beside it)\n", "", "", "", "");
    for (const auto &[label, b] : {std::pair<const char *, const BookkeepingResult &>{"table files", files},
                                   std::pair<const char *, const BookkeepingResult &>{"SQL server", server}}) {
        const double ratio = b.baselineSeconds > 0 ? b.oursSeconds / b.baselineSeconds : 0;
        std::printf("%-36s %9.2f %11.3f %7.1fx %16.1f  %s%s\n", label, b.oursSeconds, b.baselineSeconds, ratio,
                    b.statementsPerCard, b.sameRows ? "same" : "DIFFER",
                    ratio <= kBookkeepingTarget ? "  (target 3x: met)" : "  (target 3x: MISSED)");
        std::printf("%-36s %9.2f %11.3f %7.1fx  CPU\n", "", b.oursCpu, b.baselineCpu,
                    b.baselineCpu > 0 ? b.oursCpu / b.baselineCpu : 0);
        if (b.pacingSeconds <= 0)
            continue;
        std::printf("%-36s %9.2f %11.3f %7.1fx  the pacing alone (a commit a pass of %d rows, nothing read)\n",
                    "", b.pacingSeconds, b.baselineSeconds,
                    b.baselineSeconds > 0 ? b.pacingSeconds / b.baselineSeconds : 0, kPassRows);
    }
}

Results &results(benchmark::State &state) {
    state.PauseTiming();
    static int argc = 1;
    static char name[] = "bench_doorcards";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Results run = [] {
        Results r;
        if (!bookkeepingOnly() && !siteOnly()) {
            r.floorFiles = floorGroupCase(false);
            r.floorServer = floorGroupCase(true);
        }
        if (floorsOnly()) {
            printFloorGroups(r.floorFiles, r.floorServer);
            return r;
        }
        if (siteOnly()) {
            r.siteFiles = bookkeeping(false, kSiteDoors, kSiteCards, false);
            r.siteServer = bookkeeping(true, kSiteDoors, kSiteCards, false);
            printBookkeeping(r.siteFiles, r.siteServer, kSiteDoors, kSiteCards);
            return r;
        }
        r.files = bookkeeping(false);
        r.server = bookkeeping(true);
        if (!bookkeepingOnly()) {
            r.siteFiles = bookkeeping(false, kSiteDoors, kSiteCards, false);
            r.siteServer = bookkeeping(true, kSiteDoors, kSiteCards, false);
        }
        if (!bookkeepingOnly()) {
            r.paced = wire(false);
            r.maximum = wire(true);
        }
        printBookkeeping(r.files, r.server, kDoors, kCards);
        if (!bookkeepingOnly())
            printBookkeeping(r.siteFiles, r.siteServer, kSiteDoors, kSiteCards);
        if (bookkeepingOnly())
            return r;
        std::printf("\nwire, 4420p door at %d baud             cards    bytes   seconds  line use\n", kWireBaud);
        for (const auto &[label, w, target] : {std::tuple<const char *, WireResult &, bool>{"default pacing", r.paced, false},
                                               std::tuple<const char *, WireResult &, bool>{"maximum, short loop", r.maximum,
                                                                                            true}})
            std::printf("%-36s %9zu %8zu %9.1f %8.1f%%%s\n", label, w.cards, w.bytes, w.seconds, w.lineUse(),
                        !target ? "" : w.lineUse() >= kWireTarget ? "  (target 80%: met)" : "  (target 80%: MISSED)");
        printFloorGroups(r.floorFiles, r.floorServer);
        std::printf("\n");
        return r;
    }();
    state.ResumeTiming();
    return run;
}

void reportBookkeeping(benchmark::State &state, bool sql, bool ours, bool site) {
    for (auto _ : state) {
        const Results &r = results(state);
        const BookkeepingResult &b = site ? (sql ? r.siteServer : r.siteFiles) : (sql ? r.server : r.files);
        if (b.oursSeconds <= 0) {
            state.SkipWithError("the bookkeeping case did not run");
            return;
        }
        state.SetIterationTime(std::max(ours ? b.oursSeconds : b.baselineSeconds, 1e-9));
        if (ours)
            state.counters["statements_per_card"] = b.statementsPerCard;
    }
}

// The floor groups' loading against the doors' loading of the same cards, as a ratio of real times;
// absent when DOORCARDS_ONLY leaves the floor groups out.
void reportFloorGroups(benchmark::State &state, bool sql, bool ours) {
    for (auto _ : state) {
        const FloorResult &f = sql ? results(state).floorServer : results(state).floorFiles;
        if (f.doorSeconds <= 0) {
            state.SkipWithError("the floor-group case did not run");
            return;
        }
        state.SetIterationTime(std::max(ours ? f.floorSeconds : f.doorSeconds, 1e-9));
    }
}

// The wire's line use at the port's maximum settings, as a figure.
void reportWire(benchmark::State &state) {
    for (auto _ : state) {
        const WireResult &w = results(state).maximum;
        if (w.seconds <= 0) {
            state.SkipWithError("the wire case did not run");
            return;
        }
        state.SetIterationTime(std::max(w.seconds, 1e-9));
        state.counters["line_use_%"] = w.lineUse();
    }
}

void registerAll() {
    for (const bool sql : {false, true})
        for (const bool ours : {true, false})
            benchmark::RegisterBenchmark((std::string("FloorGroups") + (sql ? "Sql" : "Files") + "/" +
                                          (ours ? "ours" : "baseline"))
                                             .c_str(),
                                         [sql, ours](benchmark::State &state) { reportFloorGroups(state, sql, ours); })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("WireAtMaximum", reportWire)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
    for (const bool site : {false, true})
        for (const bool sql : {false, true})
            for (const bool ours : {true, false})
                benchmark::RegisterBenchmark((std::string("Bookkeeping") + (site ? "Site" : "") +
                                              (sql ? "Sql" : "Files") + "/" + (ours ? "ours" : "baseline"))
                                                 .c_str(),
                                             [sql, ours, site](benchmark::State &state) {
                                                 reportBookkeeping(state, sql, ours, site);
                                             })
                    ->Iterations(1)
                    ->UseManualTime()
                    ->Unit(benchmark::kSecond);
}

const bool registered = (registerAll(), true);

} // namespace
