// The download queue taking an editing step's paths: Add and Commit of 10,000 distinct object
// paths over five lists, against inserting the same texts into a std::set.
#include "bench/support/bench_site.h"
#include "bench/support/ratio_main.h"
#include "common/pxmanager.h"
#include "dbshell/queue/config_dispatch.h"
#include "dbshell/queue/dispatch_queue.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kPaths = 10000;

// One Add call's arguments, made up beforehand so that building the texts is not timed.
struct Queued {
    std::string path;
    int kind, opcode;
};

// Five (kind, command) lists, as an editing step over doors, points and APMs fills them.
const std::vector<Queued> &distinctPaths() {
    static const std::vector<Queued> paths = [] {
        const int lists[5][2] = {{6, 23}, {6, 70}, {8, 63}, {8, 66}, {9, 23}};
        std::vector<Queued> out;
        out.reserve(kPaths);
        // The products stay below 2^32, and 7919 shares no factor with 1000003, so no n comes
        // twice. Since n ends the path, the paths are distinct as well.
        for (int i = 0; i < kPaths; ++i) {
            // Scattered, so neither side profits from sorted input.
            const unsigned n = (static_cast<unsigned>(i) * 7919u) % 1000003u;
            // The lists take turns, 2,000 paths each. Path 1 has n = 7919 and goes to list {6, 70}
            // as "North 15@APM 98@Door 7919".
            const auto &list = lists[i % 5];
            out.push_back({"North " + std::to_string(n % 32) + "@APM " + std::to_string(n % 99) + "@Door " +
                               std::to_string(n),
                           list[0], list[1]});
        }
        return out;
    }();
    return paths;
}

struct Site {
    // The manager is made in the body, not in an initializer, so that the bench site is there
    // first.
    Site() {
        makeBenchSite();
        manager = std::make_unique<pxManager>("Hardware Setup");
    }
    std::unique_ptr<pxManager> manager;
    ConfigDispatch sender;
};

Site &site() {
    return benchsupport::keptForRun<Site>();
}

void DispatchQueueAddCommit_ours(benchmark::State &state) {
    const auto &paths = distinctPaths();
    for (auto _ : state) {
        // Each iteration needs an empty queue, or the later ones would add paths already queued.
        // The first site() call also falls in this pause, so setting up the site is not timed.
        state.PauseTiming();
        auto queue = std::make_unique<TDispatchQueue>(site().sender);
        state.ResumeTiming();
        for (const Queued &q : paths)
            queue->Add(q.path.c_str(), q.kind, q.opcode);
        queue->Commit();
        benchmark::DoNotOptimize(queue->PathCount());
        // Destroying the filled queue is kept out of the figure, as the baseline does with its
        // set.
        state.PauseTiming();
        queue.reset();
        state.ResumeTiming();
    }
    // Counts paths, so the report shows paths per second on both sides.
    state.SetItemsProcessed(state.iterations() * kPaths);
}

void DispatchQueueAddCommit_baseline(benchmark::State &state) {
    const auto &paths = distinctPaths();
    for (auto _ : state) {
        state.PauseTiming();
        auto set = std::make_unique<std::set<std::string>>();
        state.ResumeTiming();
        // Goes through c_str() as Add does, so measuring and copying the text is part of the
        // baseline's time. Kind and opcode are not stored here.
        for (const Queued &q : paths)
            set->insert(q.path.c_str());
        benchmark::DoNotOptimize(set->size());
        state.PauseTiming();
        set.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPaths);
}

} // namespace

BENCHMARK(DispatchQueueAddCommit_ours)->Name("DispatchQueueAddCommit/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(DispatchQueueAddCommit_baseline)->Name("DispatchQueueAddCommit/baseline")->Unit(benchmark::kMillisecond);
