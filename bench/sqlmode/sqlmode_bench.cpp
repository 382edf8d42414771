// The table layer in SQL-server mode against the same statements issued with plain libpq, on
// a private PostgreSQL server and a table of 200,000 rows: insert one row, find a row by key,
// and read every row that matches a condition on a field outside the key.
#include "bench/support/bench_site.h"
#include "common/pxclass.h"
#include "common/pxmanager.h"
#include "common/pxrecord.h"
#include "bench/support/bench_card.h"
#include "platform/resources/resources.h"
#include "tests/support/pg_cluster.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <libpq-fe.h>
#include <memory>
#include <random>
#include <string>

namespace {

// One private server, two table-layer objects and one raw libpq connection are built the first
// time site() is called, and the cases share them. Each case calls site() ahead of its loop, which
// keeps the set-up out of the timing. The two sides of a pair take their rows and keys from the
// same generators, so they ask the server for the same work. Inserts go to tables of their own,
// which leaves the loaded tables at kRows rows for the lookups and the zone query.
constexpr int kRows = 200000;
constexpr int kTableId = 64100;
// Four blocks ten apart, in step with the table ids: a table name, then its five column names in
// field order.
const orvessa::res::StringEntry kStrings[] = {
    {66100, "card"},     {66101, "Number"}, {66102, "Site"}, {66103, "Holder"}, {66104, "Level"}, {66105, "Zone"},
    {66110, "newcard"},  {66111, "Number"}, {66112, "Site"}, {66113, "Holder"}, {66114, "Level"}, {66115, "Zone"},
    {66120, "plain"},    {66121, "Number"}, {66122, "Site"}, {66123, "Holder"}, {66124, "Level"}, {66125, "Zone"},
    {66130, "plainnew"}, {66131, "Number"}, {66132, "Site"}, {66133, "Holder"}, {66134, "Level"}, {66135, "Zone"},
};



// The order matters: readRow picks columns by position 0 to 4, and the insert's $1 to $5 follow it
// too.
const char *kColumns = "\"Number\", \"Site\", \"Holder\", \"Level\", \"Zone\"";

// The server, the layer's tables ("card", "newcard") and the baseline's tables of the same
// make ("plain", "plainnew"), the first of each pair loaded with the same rows.
struct Site {
    std::filesystem::path dir;
    std::unique_ptr<orvessa::test::PgCluster> pg;
    std::unique_ptr<pxManager> manager;
    std::unique_ptr<pxBenchCard> cards, newCards;
    PGconn *plain = nullptr;

    Site() {
        pg = std::make_unique<orvessa::test::PgCluster>();
        if (!pg->running()) {
            std::fprintf(stderr, "bench_sqlmode: %s\n", pg->failure().c_str());
            std::exit(1);
        }
        pg->createDatabase("Access");
        // The INI text needs the socket folder and user of a server already running, so it can't
        // be written earlier.
        dir = makeBenchSite("[SQL]\nServer=" + pg->socketDir() + "\nDatabase=Access\nAdminName=" + pg->user() + "\n");
        orvessa::res::registerStrings(kStrings);
        UsingSql = true;
        manager = std::make_unique<pxManager>("Bench");
        cards = std::make_unique<pxBenchCard>(kTableId);
        newCards = std::make_unique<pxBenchCard>(kTableId + 10);
        // The baseline's tables are created through the layer as well, from the same definition,
        // so both sides meet the same columns and key.
        for (int id : {kTableId, kTableId + 10, kTableId + 20, kTableId + 30})
            pxBenchCard(id).Create();
        plain = PQconnectdb(pg->conninfo("Access").c_str());
        load("card");
        load("plain");
        // Both tables settled before anything is timed: their hint bits set and visibility
        // mapped, so no first read writes pages and no autovacuum wakes in the middle.
        PQclear(PQexec(plain, "VACUUM (FREEZE, ANALYZE)"));
    }
    // Clients go before the server: the raw connection, the layer's objects and its shared
    // connections are let go while it still runs, and the folder is removed last.
    ~Site() {
        PQfinish(plain);
        cards.reset();
        newCards.reset();
        manager.reset();
        pxSqlConnections() = pxConnections{};
        pg.reset();
        std::filesystem::remove_all(dir);
    }

    // Loading is not measured; it goes by COPY.
    void load(const std::string &table) {
        // No column list is given, so the fields of each line must follow the order in which the
        // table was created.
        PQclear(PQexec(plain, ("COPY \"" + table + "\" FROM STDIN").c_str()));
        pxBenchCardRecord row;
        // The longest line has 38 characters: 8 + 2 + 20 + 1 + 2 for row 199999's fields, four
        // tabs and the newline.
        char line[128];
        for (int n = 0; n < kRows; ++n) {
            fillRow(n, row);
            const int length = std::snprintf(line, sizeof line, "%s\t%s\t%s\t%g\t%s\n", row.Number, row.Site,
                                             row.Holder, row.Level, row.Zone);
            PQputCopyData(plain, line, length);
        }
        PQputCopyEnd(plain, nullptr);
        // The outcome of a COPY arrives as a separate result after the end marker.
        PQclear(PQgetResult(plain));
    }

    // What a plain reader does with each row: copy it into a row buffer.
    static void readRow(const PGresult *r, int i, pxBenchCardRecord &row) {
        // PQgetvalue points into the result, so the copying must be done before the caller's
        // PQclear.
        std::snprintf(row.Number, sizeof row.Number, "%s", PQgetvalue(r, i, 0));
        std::snprintf(row.Site, sizeof row.Site, "%s", PQgetvalue(r, i, 1));
        std::snprintf(row.Holder, sizeof row.Holder, "%s", PQgetvalue(r, i, 2));
        row.Level = std::strtod(PQgetvalue(r, i, 3), nullptr);
        std::snprintf(row.Zone, sizeof row.Zone, "%s", PQgetvalue(r, i, 4));
    }
};

// Built on the first call and destroyed at exit, so calling a benchmark function again reuses the
// loaded tables.
Site &site() {
    static Site instance;
    return instance;
}

void Insert_ours(benchmark::State &state) {
    auto &s = site();
    pxBenchCardRecord row;
    // Static, so a repeated run goes on with fresh keys: after rows 0 to 1999 the next run starts
    // at 2000 instead of inserting duplicates.
    static int next = 0;
    for (auto _ : state) {
        fillRow(next++, row);
        if (!s.newCards->Insert(row))
            state.SkipWithError("insert failed");
    }
}

void Insert_baseline(benchmark::State &state) {
    auto &s = site();
    const std::string sql = std::string("INSERT INTO \"plainnew\" (") + kColumns + ") VALUES ($1, $2, $3, $4, $5)";
    pxBenchCardRecord row;
    static int next = 0;
    for (auto _ : state) {
        fillRow(next++, row);
        char level[32];
        // Parameters travel as text; 17 significant digits bring a double back exactly.
        std::snprintf(level, sizeof level, "%.17g", row.Level);
        const char *values[] = {row.Number, row.Site, row.Holder, level, row.Zone};
        PGresult *r = PQexecParams(s.plain, sql.c_str(), 5, nullptr, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            state.SkipWithError("insert failed");
        PQclear(r);
    }
}

// Must build the key just as fillRow does, or lookups miss: 123457 gives "00123457" and "S1".
void setKey(int n, pxBenchCardRecord &row) {
    std::snprintf(row.Number, sizeof row.Number, "%08d", n);
    std::snprintf(row.Site, sizeof row.Site, "S%c", static_cast<char>('0' + n % 3));
}

void FindByKey_ours(benchmark::State &state) {
    auto &s = site();
    // The baseline uses the same seed, so both sides look up the same sequence of keys, all within
    // the loaded 0 to 199999.
    std::mt19937 random(7);
    pxBenchCardRecord row;
    for (auto _ : state) {
        setKey(static_cast<int>(random() % kRows), row);
        if (!s.cards->Find(row))
            state.SkipWithError("row not found");
    }
}

void FindByKey_baseline(benchmark::State &state) {
    auto &s = site();
    const std::string sql = std::string("SELECT ") + kColumns +
                            " FROM \"plain\" WHERE \"Number\" = $1 AND \"Site\" = $2 ORDER BY \"Number\", \"Site\" LIMIT 1";
    std::mt19937 random(7);
    pxBenchCardRecord row;
    for (auto _ : state) {
        setKey(static_cast<int>(random() % kRows), row);
        const char *values[] = {row.Number, row.Site};
        PGresult *r = PQexecParams(s.plain, sql.c_str(), 2, nullptr, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1)
            state.SkipWithError("row not found");
        else
            Site::readRow(r, 0, row);
        PQclear(r);
    }
}

// The rows of one zone (an eighth of the table), in key order.
void ConditionQuery_ours(benchmark::State &state) {
    auto &s = site();
    for (auto _ : state)
        if (readZoneRows(*s.cards) != kRows / 8)
            state.SkipWithError("rows missing");
}

void ConditionQuery_baseline(benchmark::State &state) {
    auto &s = site();
    const std::string sql =
        std::string("SELECT ") + kColumns + " FROM \"plain\" WHERE \"Zone\" = $1 ORDER BY \"Number\", \"Site\"";
    pxBenchCardRecord row;
    for (auto _ : state) {
        const char *values[] = {"Z3"};
        PGresult *r = PQexecParams(s.plain, sql.c_str(), 1, nullptr, values, nullptr, nullptr, 0);
        // A failed query counts as zero rows, which skips the copying and trips the check below.
        const int rows = PQresultStatus(r) == PGRES_TUPLES_OK ? PQntuples(r) : 0;
        for (int i = 0; i < rows; ++i)
            Site::readRow(r, i, row);
        PQclear(r);
        if (rows != kRows / 8)
            state.SkipWithError("rows missing");
    }
}

} // namespace

// The reporter pairs two names that are equal once "/ours" or "/baseline" is cut out. The library
// adds the iteration count and the real-time mark to the name, so both sides need the same
// settings to get a ratio.
BENCHMARK(Insert_ours)->Name("Insert/ours")->Iterations(2000)->UseRealTime();
BENCHMARK(Insert_baseline)->Name("Insert/baseline")->Iterations(2000)->UseRealTime();
BENCHMARK(FindByKey_ours)->Name("FindByKey/ours")->UseRealTime();
BENCHMARK(FindByKey_baseline)->Name("FindByKey/baseline")->UseRealTime();
// Times are reported in the chosen unit and divided as they stand, so both sides must use the same
// one.
BENCHMARK(ConditionQuery_ours)->Name("ConditionQuery/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ConditionQuery_baseline)->Name("ConditionQuery/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
