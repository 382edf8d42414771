// Renaming a network of 200 APMs of 170 points each (34,000 point rows, each with its door,
// input or output row and its group membership, with the APMs' groups, zones and interlocks)
// through the editor's rename, against plain SQLite updating the same tables in the same files:
// per table file, one transaction with one UPDATE per name field. Another network of 20 APMs
// stays as it is. Each run renames the network back and forth.
#include "bench/support/bench_site.h"
#include "bench/support/engine_load.h"
#include "bench/support/ratio_main.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "hardware/networks/network_rename.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kApms = 200, kOtherApms = 20;
// Points 0 and 1 are doors, 2 to 101 inputs and 102 to 169 outputs, 170 in all. The type, the
// point tables and the interlocks below all rely on this order.
constexpr int kDoors = 2, kInputs = 100, kOutputs = 68, kPoints = kDoors + kInputs + kOutputs;
// The interlocks pair the first ten outputs with the first ten inputs, so their number must not
// exceed either count. The zones are lettered, and 26 uses up A to Z.
constexpr int kGroupsPerApm = 4, kZonesPerApm = 26, kInterlocksPerApm = 10;

// Names repeat across networks: both have an APM 0 with a Point 0. Only the network field tells
// their rows apart, so a rename that looked at the APM or point alone would reach the other
// network.
std::string apmName(int apm) { return "APM " + std::to_string(apm); }
std::string pointName(int point) { return "Point " + std::to_string(point); }
// The bounds must agree with the ranges that fill() loads into the door, input and output tables.
const char *pointType(int point) { return point < kDoors ? "Access" : point < kDoors + kInputs ? "Input" : "Output"; }

// A table file and the columns of its name fields (1-based, as the engine numbers them).
struct NameFields {
    std::string path;
    std::vector<int> columns;
};

// Builds the tables and the list of their files, then loads two networks into them. The benchmarks
// rename the first back and forth and share the name it has at the moment.
struct Site {
    Site() {
        dir = makeBenchSite();
        manager = std::make_unique<pxManager>("Hardware Setup");
        createTables();
        fill("Net1", kApms);
        // These rows must come through unchanged. They make the rename pick out its rows instead
        // of rewriting whole tables.
        fill("Other", kOtherApms);
    }
    ~Site() {
        // Ends the manager while its directory still exists. Left to member destruction, it would
        // end after the removal.
        manager.reset();
        std::filesystem::remove_all(dir);
    }

    // Creates one table and records its file for the baseline. Field numbers are given from 0 and
    // stored from 1: {2, 6} for the interlocks becomes the columns c3 and c7.
    template <typename Table> void table(std::initializer_list<int> nameFields) {
        Table t;
        t.Create();
        NameFields f{t.FullPath(), {}};
        for (int field : nameFields)
            f.columns.push_back(field + 1);
        files.push_back(f);
    }
    void createTables() {
        // Four of the model tables, all but pxAPM4420e, stay empty. The baseline still opens each
        // of them and runs a transaction on it.
        table<pxAPM>({1});
        table<pxAPM4410>({1});
        table<pxAPM4420>({1});
        table<pxAPM4420e>({1});
        table<pxAPM4420p>({1});
        table<pxAPM4420k>({1});
        table<pxPoint>({1});
        table<pxAccessPoint>({1});
        table<pxInputPoint>({1});
        table<pxOutputPoint>({1});
        // An interlock names a network twice, once for each of its two points, so both fields have
        // to change. The other tables have one such field.
        table<pxPointInterlock>({2, 6});
        table<pxPointGroup>({3});
        table<pxPointGroupType>({3});
        table<pxAPMZone>({1});
    }

    // Name, network and APM in the first three fields: the point tables.
    static void loadPoints(const std::string &path, const std::string &network, int apms, int from, int to,
                           bool withType) {
        loadThroughEngine(path, apms * (to - from), [&](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            // The rows run through the points of one APM before going on to the next. For the
            // inputs, from 2 to 102, row 250 is Point 52 of APM 2.
            const int point = from + n % (to - from);
            c.putText(r, 1, pointName(point).c_str());
            c.putText(r, 2, network.c_str());
            c.putText(r, 3, apmName(n / (to - from)).c_str());
            // Only the "point" table gets the number and the type. In the door, input and output
            // tables fields 4 and 5 aren't written.
            if (withType) {
                c.putText(r, 4, std::to_string(point).c_str());
                c.putText(r, 5, pointType(point));
            }
        });
    }
    // Called once per network on the same tables, so the second network's rows must be added to
    // the first's and not replace them.
    void fill(const std::string &network, int apms) {
        for (const std::string &path : {pxAPM().FullPath(), pxAPM4420e().FullPath()})
            loadThroughEngine(path, apms, [&](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
                c.putText(r, 1, apmName(n).c_str());
                c.putText(r, 2, network.c_str());
            });
        // The three ranges after this one split 0 to 170 without gap or overlap, so each point has
        // one row in "point" and one in the table of its type.
        loadPoints(pxPoint().FullPath(), network, apms, 0, kPoints, true);
        loadPoints(pxAccessPoint().FullPath(), network, apms, 0, kDoors, false);
        loadPoints(pxInputPoint().FullPath(), network, apms, kDoors, kDoors + kInputs, false);
        loadPoints(pxOutputPoint().FullPath(), network, apms, kDoors + kInputs, kPoints, false);
        // One membership for each point, dealt out in turn: Point 5 goes to Group 1, as 5 % 4 is
        // 1. The group names repeat in each APM.
        loadThroughEngine(pxPointGroup().FullPath(), apms * kPoints,
                          [&](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
                              const int point = n % kPoints;
                              c.putText(r, 1, ("Group " + std::to_string(point % kGroupsPerApm)).c_str());
                              c.putText(r, 2, pointName(point).c_str());
                              c.putText(r, 3, apmName(n / kPoints).c_str());
                              c.putText(r, 4, network.c_str());
                              c.putText(r, 5, pointType(point));
                          });
        // The network's name is part of the text in field 1, which keeps the rows of the two
        // networks distinct. The baseline updates only field 4, so that text stays as loaded after
        // a rename.
        loadThroughEngine(pxPointGroupType().FullPath(), apms * kGroupsPerApm,
                          [&](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
                              c.putText(r, 1, (network + " " + apmName(n / kGroupsPerApm) + " group " +
                                               std::to_string(n % kGroupsPerApm))
                                                  .c_str());
                              c.putText(r, 4, network.c_str());
                              c.putText(r, 5, apmName(n / kGroupsPerApm).c_str());
                          });
        loadThroughEngine(pxAPMZone().FullPath(), apms * kZonesPerApm,
                          [&](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
                              c.putText(r, 1, apmName(n / kZonesPerApm).c_str());
                              c.putText(r, 2, network.c_str());
                              c.putText(r, 3, "1");
                              // One letter per zone: row 27 is zone B of APM 1, as 27 / 26 and 27
                              // % 26 are both 1.
                              c.putText(r, 4, std::string(1, static_cast<char>('A' + n % kZonesPerApm)).c_str());
                          });
        loadThroughEngine(pxPointInterlock().FullPath(), apms * kInterlocksPerApm,
                          [&](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
                              const std::string apm = apmName(n / kInterlocksPerApm);
                              // Output and input lie in the same APM. Row 13 belongs to APM 1 and
                              // joins the output Point 105 with the input Point 5.
                              c.putText(r, 1, pointName(kDoors + kInputs + n % kInterlocksPerApm).c_str());
                              c.putText(r, 2, apm.c_str());
                              c.putText(r, 3, network.c_str());
                              c.putText(r, 5, pointName(kDoors + n % kInterlocksPerApm).c_str());
                              c.putText(r, 6, apm.c_str());
                              c.putText(r, 7, network.c_str());
                          });
    }

    // The name the network has now, and the one the next run gives it.
    std::pair<std::string, std::string> nextRename() {
        // Net1 becomes Net2 and then Net1 again. Neither is the other network's name, so the two
        // never merge. The new name is noted before the tables change, so a rename must follow
        // each call.
        std::pair<std::string, std::string> names{current, current == "Net1" ? "Net2" : "Net1"};
        current = names.second;
        return names;
    }

    std::filesystem::path dir;
    std::unique_ptr<pxManager> manager;
    std::vector<NameFields> files;
    // Has to equal the name under which the first fill() loads its rows.
    std::string current = "Net1";
};

Site &site() {
    // The rows carry the last name given from one call of a benchmark function to the next, so the
    // name and the tables must live on together between calls.
    return benchsupport::keptForRun<Site>();
}

void NetworkRename_ours(benchmark::State &state) {
    auto &s = site();
    for (auto _ : state) {
        const auto [from, to] = s.nextRename();
        std::string failed;
        // On failure the text in failed goes into the error message, so it is declared anew for
        // each pass.
        if (!orvessa::RenameNetworkInTables(from, to, failed))
            state.SkipWithError(("the rename failed in " + failed).c_str());
    }
    // Counts the 34,000 point rows per pass, not all the rows changed: memberships, zones and the
    // rest come on top. The baseline counts the same, so the two rates can be compared.
    state.SetItemsProcessed(state.iterations() * kApms * kPoints);
}

void NetworkRename_baseline(benchmark::State &state) {
    auto &s = site();
    for (auto _ : state) {
        const auto [from, to] = s.nextRename();
        // One connection and one transaction per file, with the opening and closing timed as part
        // of the pass.
        for (const NameFields &file : s.files) {
            sqlite3 *db = nullptr;
            sqlite3_open_v2(file.path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_busy_timeout(db, 5000);
            // The write lock is taken here and not at the first UPDATE, and a lock held elsewhere
            // is waited for up to the five seconds set above.
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            // For the interlocks this runs twice in one transaction, first for c3 and then for c7,
            // so their rows are visited once for each field.
            for (int column : file.columns) {
                const std::string c = "c" + std::to_string(column);
                sqlite3_stmt *update = nullptr;
                sqlite3_prepare_v2(db, ("UPDATE rows SET " + c + " = ?1 WHERE " + c + " = ?2").c_str(), -1, &update,
                                   nullptr);
                // The new name is ?1 and the old one ?2. Swapped, the statement would look for a
                // name that isn't there, change nothing and still end with SQLITE_DONE.
                sqlite3_bind_text(update, 1, to.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(update, 2, from.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(update) != SQLITE_DONE)
                    state.SkipWithError(sqlite3_errmsg(db));
                // Finalized inside the loop, so no statement is left open when the connection is
                // closed.
                sqlite3_finalize(update);
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
    }
    state.SetItemsProcessed(state.iterations() * kApms * kPoints);
}

} // namespace

BENCHMARK(NetworkRename_ours)->Name("NetworkRename/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(NetworkRename_baseline)->Name("NetworkRename/baseline")->Unit(benchmark::kMillisecond);
