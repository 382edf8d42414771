// The points' periodic work on a large site: 2,000 doors and 2,000 inputs of 4420p panels on
// ten networks (a hundred two-door APMs each), six service passes of every point, the sixth
// with the doors' table check (each door reads its "point" row again, as it does every sixth
// pass while its cards load). The baseline is the reads alone: 2,000 key reads of the doors'
// "point" rows by a prepared statement on the table file. The pass time is printed beside the
// ratio, to show it stays far under the server's 500 ms tick.
#include "bench/support/bench_site.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "ioserver/panels/apm_factory.h"
#include "ioserver/points/access_point.h"
#include "ioserver/panels/apm.h"
#include "ioserver/networks/network.h"
#include "ioserver/app/io_server_services.h"
#include "ioserver/publishing/services.h"
#include "ioserver/app/table_set.h"
#include "ioserver/app/timer.h"
#include "ioserver/lines/memory_line.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orvessa;

// Times six service passes over 4,000 points against plain SQLite reads of the 2,000 door rows.
// The Site creates and fills the tables, opens the table set, installs the services and the clock,
// and then makes the networks, APMs and points, in that order. The measured run moves the clock by
// hand, ticks the points of each APM and then has the doors check their tables. The baseline reads
// the table file of the same Site, with keys made by the same name functions.
constexpr int kNetworks = 10;
constexpr int kApmsPerNetwork = 100;
constexpr int kPasses = 6;

std::uint32_t benchClock = 1000;

std::string networkName(int n) { return "Net" + std::to_string(n); }
std::string apmName(int a) { return "APM" + std::to_string(a); }
// Door 20 of APM3 is P3-20 in all ten networks, so a point is identified only by name, network and
// APM together.
std::string pointName(int a, int p) { return "P" + std::to_string(a) + "-" + std::to_string(p); }

template <class Row> void key(Row &row, const std::string &name, const std::string &network, const std::string &apm) {
    row.SetText("Name", name);
    row.SetText("Network", network);
    row.SetText("APM", apm);
}

void addPoint(pxPoint &points, const std::string &name, const std::string &network, const std::string &apm,
              int address, const char *type) {
    pxPointRecord row;
    key(row, name, network, apm);
    row.SetText("Address", std::to_string(address));
    row.SetText("Type", type);
    row.SetText("Enabled", "Y");
    row.SetText("Initialized", "Y");
    row.SetText("Modified", "N");
    points.Insert(row);
}

// Inserts 10 networks, 1,000 APMs, 4,000 points, 2,000 doors and 2,000 inputs. The last three
// tables take their rows between BeginChanges and EndChanges, and all three are ended before the
// table set is opened.
void loadRows() {
    pxNetwork networks;
    pxAPM apms;
    pxPoint points;
    pxAccessPoint doors;
    pxInputPoint inputs;
    points.BeginChanges();
    doors.BeginChanges();
    inputs.BeginChanges();
    for (int n = 0; n < kNetworks; ++n) {
        const std::string network = networkName(n);
        pxNetworkRecord net;
        net.SetText("Name", network);
        net.SetText("Type", "Direct");
        net.SetText("Protocol", "4420");
        net.SetText("Comm Port", "COM" + std::to_string(n + 1));
        networks.Insert(net);
        for (int a = 0; a < kApmsPerNetwork; ++a) {
            pxAPMRecord apm;
            apm.SetText("Name", apmName(a));
            apm.SetText("Network", network);
            // Steps of two give 1, 3 and so on up to 199 for APM99, so no two APMs of a network
            // share an address.
            apm.SetText("Address", std::to_string(1 + 2 * a));
            apm.SetText("Type", "4420p");
            apm.SetText("Dual Door", "Y");
            apm.SetText("Enabled", "Y");
            apm.SetText("Reserved", "N");
            apm.SetText("Initialized", "Y");
            apm.SetText("Modified", "N");
            apms.Insert(apm);
            // Each door gets a row in the point table and one in the door table under the same
            // key. Door 20 has strike 301 and switch 101, door 21 has 303 and 102.
            for (int door : {20, 21}) {
                addPoint(points, pointName(a, door), network, apmName(a), door, "Access");
                pxAccessPointRecord row;
                key(row, pointName(a, door), network, apmName(a));
                row.SetText("Strike Point", door == 20 ? "301" : "303");
                row.SetText("Switch Point", door == 20 ? "101" : "102");
                doors.Insert(row);
            }
            for (int input : {110, 111}) {
                addPoint(points, pointName(a, input), network, apmName(a), input, "Input");
                pxInputPointRecord row;
                key(row, pointName(a, input), network, apmName(a));
                inputs.Insert(row);
            }
        }
    }
    inputs.EndChanges();
    doors.EndChanges();
    points.EndChanges();
}

struct Site {
    Site() {
        // No state queries: nothing waits for a line that is not there.
        makeBenchSite("[IOServer]\nGetPointStates=0\nGetInputPointStates=0\n");
        UsingSql = false;
        manager = std::make_unique<pxManager>("IOServer");
        // Every table of the server's table set, as on a real site (holidays included).
        pxComport().Create();
        pxNetwork().Create();
        pxAPM().Create();
        pxAPM4410().Create();
        pxAPM4420().Create();
        pxAPM4420e().Create();
        pxAPM4420p().Create();
        pxAPM4420k().Create();
        pxAPMZone().Create();
        pxPoint().Create();
        pxAccessPoint().Create();
        pxInputPoint().Create();
        pxOutputPoint().Create();
        pxPointGroup().Create();
        pxCard().Create();
        pxTimeInterval().Create();
        pxCardGroups().Create();
        pxAccessSchedule().Create();
        pxAccessInterval().Create();
        pxAGCG().Create();
        pxCardAG().Create();
        pxScheduler().Create();
        pxHoliday().Create();
        loadRows();
        OpenTableSet(); // as the server does at start
        // The server reads its debug mode once at start, not for every trace.
        services.debugMode = IODebugMode();
        // This hands out the address of a member, so the Site must not move or go away while the
        // services are in use.
        SetIOServerServices(&services);
        SetTickSource([] { return benchClock; });
        for (int n = 0; n < kNetworks; ++n) {
            ComPortRow port;
            port.id = "COM" + std::to_string(n + 1);
            port.type = "Serial";
            port.useDefaults = "Y";
            auto network = std::make_unique<IONetwork>(port.id, port, std::make_unique<MemoryLine>());
            network->SelectNetwork(networkName(n), 0, "");
            for (int a = 0; a < kApmsPerNetwork; ++a) {
                // The APM is made on the network object itself. Moving the unique_ptr into the
                // vector later moves only the pointer, so the object stays at its address.
                auto apm = MakeApm(ApmClassFor("4420p", ""), *network, apmName(a));
                apm->CreatePoints(false);
                apm->RefreshPoints(true);
                // A missing point, or one of another class, gives a null cast and is left out,
                // which the count after the loops then shows.
                for (int door : {20, 21})
                    if (auto *point = dynamic_cast<IOAccessPoint *>(apm->OwnedPoint(door)))
                        doorsOf.push_back(point);
                apms.push_back(std::move(apm));
            }
            network->ClearQueues();
            networks.push_back(std::move(network));
        }
        // 10 networks of 100 APMs with 2 doors make 2,000. A different count is only printed, and
        // the benchmarks still run on the doors there are.
        if (doorsOf.size() != kNetworks * kApmsPerNetwork * 2)
            std::fprintf(stderr, "bench_points: %zu doors made\n", doorsOf.size());
        pointPath = std::string(std::getenv("ORVESSA_SITE_ROOT")) + "/point.db";
    }

    // Members are destroyed in reverse order: the door pointers first, then the APMs before their
    // networks, and the services after the objects built on them.
    DefaultServerServices services;
    std::unique_ptr<pxManager> manager;
    std::vector<std::unique_ptr<IONetwork>> networks;
    std::vector<std::unique_ptr<IOApm>> apms;
    std::vector<IOAccessPoint *> doorsOf;
    std::string pointPath;
};

Site &site() {
    static Site built;
    return built;
}

// The counter divides the time by all passes: 10 iterations of 6 passes in 1.2 s show as 0.02 s
// per pass.
void ServicePasses_ours(benchmark::State &state) {
    Site &s = site();
    for (auto _ : state) {
        for (int pass = 0; pass < kPasses; ++pass) {
            // Each pass moves the clock by one server tick, so an iteration advances it by 3,000
            // ms however fast it really runs.
            benchClock += 500;
            for (const auto &apm : s.apms)
                apm->TickPoints();
        }
        for (IOAccessPoint *door : s.doorsOf)
            door->CheckTables();
    }
    // Seconds a pass takes, the table check counted in.
    state.counters["s_per_pass"] =
        benchmark::Counter(kPasses, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ServicePasses_ours)->Name("ServicePasses/ours")->Unit(benchmark::kMillisecond);

void ServicePasses_baseline(benchmark::State &state) {
    Site &s = site();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(s.pointPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *find = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM rows WHERE c1 = ? AND c2 = ? AND c3 = ?", -1, &find, nullptr);
    // Holds name, network and APM for each door in turn, 6,000 strings for 2,000 doors, built
    // before the timing starts.
    std::vector<std::string> keys;
    for (int n = 0; n < kNetworks; ++n)
        for (int a = 0; a < kApmsPerNetwork; ++a)
            for (int door : {20, 21}) {
                keys.push_back(pointName(a, door));
                keys.push_back(networkName(n));
                keys.push_back(apmName(a));
            }
    for (auto _ : state) {
        int found = 0;
        for (std::size_t i = 0; i < keys.size(); i += 3) {
            // SQLITE_STATIC makes SQLite use the string's memory without a copy, so the keys must
            // not change while bound. The -1 means up to the terminating zero.
            sqlite3_bind_text(find, 1, keys[i].c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(find, 2, keys[i + 1].c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(find, 3, keys[i + 2].c_str(), -1, SQLITE_STATIC);
            if (sqlite3_step(find) == SQLITE_ROW)
                ++found;
            // A stepped statement must be reset before new values can be bound to it.
            sqlite3_reset(find);
        }
        benchmark::DoNotOptimize(found);
        if (found != static_cast<int>(keys.size() / 3))
            state.SkipWithError("the baseline missed rows");
    }
    // The statement goes first, as sqlite3_close refuses a connection that still has unfinalized
    // statements.
    sqlite3_finalize(find);
    sqlite3_close(db);
}
BENCHMARK(ServicePasses_baseline)->Name("ServicePasses/baseline")->Unit(benchmark::kMillisecond);

} // namespace
