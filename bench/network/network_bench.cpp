// One service round of a large site, with no timer due: 32 networks of 99 APMs with 20 points
// each, every network running and every APM answering. The round (the transport's service and
// the network's: its poll, every APM's tick, every point's check, the network's timers) is
// measured against the same transports' own service alone, and its share of the server's
// 500 ms tick is shown as "tick_%".
#include "bench/support/bench_site.h"
#include "bench/support/engine_load.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "ioserver/networks/network.h"
#include "ioserver/lines/memory_line.h"
#include "tools/panelsim/sim/packet_panel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orvessa;

constexpr int kNetworks = 32;
constexpr int kApms = 99;
constexpr int kPointsPerApm = 20; // a door, ten inputs, nine outputs
constexpr double kTickSeconds = 0.5;

std::uint32_t benchClock = 1000;

std::string networkName(int n) { return "Net" + std::to_string(n); }
std::string portName(int n) { return "COM" + std::to_string(n + 1); }
std::string apmName(int a) { return "APM" + std::to_string(a); }

// Point p of an APM: its name, address and type.
struct PointPlan {
    std::string name, address, type;
};
PointPlan pointPlan(int p) {
    if (p == 0)
        return {"Door", "20", "Access"};
    if (p <= 10)
        return {"Input " + std::to_string(p), std::to_string(100 + p), "Input"};
    return {"Output " + std::to_string(p - 10), std::to_string(300 + p - 10), "Output"};
}

void loadSite() {
    pxNetwork networks;
    pxAPM apms;
    pxPoint points;
    pxAccessPoint doors;
    pxInputPoint inputs;
    pxOutputPoint outputs;
    for (_pxClass *table : std::initializer_list<_pxClass *>{&networks, &apms, &points, &doors, &inputs, &outputs})
        table->Create();
    using orvessa::dbengine::Cursor;
    loadThroughEngine(networks.FullPath(), kNetworks, [](Cursor &c, std::uint8_t *rec, int n) {
        c.putText(rec, 1, networkName(n).c_str());
        c.putText(rec, 2, "Direct");
        c.putText(rec, 3, "4420");
        c.putText(rec, 4, "0");
        c.putText(rec, 9, portName(n).c_str());
        c.putText(rec, 11, "N");
    });
    loadThroughEngine(apms.FullPath(), kNetworks * kApms, [](Cursor &c, std::uint8_t *rec, int i) {
        c.putText(rec, 1, apmName(i % kApms).c_str());
        c.putText(rec, 2, networkName(i / kApms).c_str());
        c.putText(rec, 3, std::to_string(i % kApms + 1).c_str());
        c.putText(rec, 4, "4420");
        c.putText(rec, 5, "N");
        c.putText(rec, 7, "N");
        c.putText(rec, 8, "Y");
        c.putText(rec, 9, "N");
        c.putText(rec, 10, "Y");
        c.putText(rec, 11, "N");
    });
    const int total = kNetworks * kApms * kPointsPerApm;
    loadThroughEngine(points.FullPath(), total, [](Cursor &c, std::uint8_t *rec, int i) {
        const PointPlan plan = pointPlan(i % kPointsPerApm);
        const int apm = i / kPointsPerApm;
        c.putText(rec, 1, plan.name.c_str());
        c.putText(rec, 2, networkName(apm / kApms).c_str());
        c.putText(rec, 3, apmName(apm % kApms).c_str());
        c.putText(rec, 4, plan.address.c_str());
        c.putText(rec, 5, plan.type.c_str());
    });
    // The detail rows, one table per kind.
    const auto details = [&](_pxClass &table, int first, int count) {
        loadThroughEngine(table.FullPath(), kNetworks * kApms * count, [=](Cursor &c, std::uint8_t *rec, int i) {
            const int apm = i / count;
            c.putText(rec, 1, pointPlan(first + i % count).name.c_str());
            c.putText(rec, 2, networkName(apm / kApms).c_str());
            c.putText(rec, 3, apmName(apm % kApms).c_str());
        });
    };
    details(doors, 0, 1);
    details(inputs, 1, 10);
    details(outputs, 11, 9);
}

// A network on a memory line whose far end is the simulator's panels, answering everything.
struct BenchNetwork {
    explicit BenchNetwork(int n) {
        auto owned = std::make_unique<MemoryLine>();
        line = owned.get();
        ComPortRow row;
        row.id = portName(n);
        row.type = "Serial";
        row.useDefaults = "Y";
        network = std::make_unique<IONetwork>(row.id, row, std::move(owned));
    }
    // The panels' turn: every frame sent gets its answer.
    void answer() {
        const std::string sent = line->takeSent();
        if (!sent.empty())
            panels.onReceive(sent, [this](std::string_view bytes) { line->feed(bytes); });
    }
    MemoryLine *line = nullptr;
    std::unique_ptr<IONetwork> network;
    panelsim::PacketPanel panels;
};

struct Site {
    Site() {
        makeBenchSite("[IOServer]\nEvents At Once=1000\nEvents Size=1000000\n");
        UsingSql = false;
        manager = std::make_unique<pxManager>("IOServer");
        loadSite();
        SetTickSource([] { return benchClock; });
        for (int n = 0; n < kNetworks; ++n) {
            networks.push_back(std::make_unique<BenchNetwork>(n));
            startUp(*networks.back(), n);
        }
        // Let every check timer and every packet settle, then stop the clock: no timer is due.
        for (int round = 0; round < 8; ++round)
            for (auto &net : networks) {
                net->network->Service();
                net->answer();
            }
    }
    void startUp(BenchNetwork &net, int n) {
        net.network->SelectNetwork(networkName(n), 0, "");
        for (int tick = 0; tick < 400 && !(net.network->isRunning() && !net.network->isStarting()); ++tick) {
            benchClock += 500;
            net.network->Service();
            net.answer();
        }
        if (!net.network->isRunning())
            std::fprintf(stderr, "network %d did not start\n", n);
        int running = 0;
        net.network->ForEachApm([&](IOApm &apm) { running += apm.status() == "Running"; });
        if (running != kApms)
            std::fprintf(stderr, "network %d: %d APMs running\n", n, running);
    }
    std::unique_ptr<pxManager> manager;
    std::vector<std::unique_ptr<BenchNetwork>> networks;
};

Site &site() {
    static Site built;
    return built;
}

// The round's share of the 500 ms tick, in percent.
void setShare(benchmark::State &state, std::chrono::steady_clock::duration spent) {
    const double seconds = std::chrono::duration<double>(spent).count();
    state.counters["tick_%"] = 100 * seconds / static_cast<double>(state.iterations()) / kTickSeconds;
}

template <class Round> void measure(benchmark::State &state, Round round) {
    Site &s = site();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        for (auto &net : s.networks)
            round(*net->network);
    setShare(state, std::chrono::steady_clock::now() - start);
}

// Two ticks make one round of the network's own service.
void ServiceRound_ours(benchmark::State &state) {
    measure(state, [](IONetwork &network) {
        network.Service();
        network.Service();
    });
}
BENCHMARK(ServiceRound_ours)->Name("ServiceRound/ours")->Unit(benchmark::kMicrosecond);

void ServiceRound_baseline(benchmark::State &state) {
    measure(state, [](IONetwork &network) {
        network.MIRPTransport::Service();
        network.MIRPTransport::Service();
    });
}
BENCHMARK(ServiceRound_baseline)->Name("ServiceRound/baseline")->Unit(benchmark::kMicrosecond);

} // namespace
