// The report store (chunks of 200 lines, the rest in spill files) adding and then reading back
// report lines of five texts, against a plain std::vector of the same lines. Beside the time,
// each case prints how far its peak resident memory rose above where it started (peak_MiB):
// the store's stays the same whatever the number of lines, the vector's grows with them.
#include "reports/report_store.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

using orvessa::reports::CReportStore;
using orvessa::reports::CStringArray;

namespace {

constexpr int kChunkSize = 200;

CStringArray LineOf(int i) {
    const std::string n = std::to_string(i);
    return {std::string(8 - std::min<std::size_t>(8, n.size()), '0') + n, "Holder number " + n,
            "Network " + std::to_string(i % 7), "APM " + std::to_string(i % 31), "valid access"};
}

long StatusKb(const char *key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, length, key) == 0)
            return std::stol(line.substr(length));
    return 0;
}

// The resident memory now; the peak is set back to it.
long StartMeasuring() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return StatusKb("VmRSS:");
}

double RiseMiB(long startKb) { return static_cast<double>(StatusKb("VmHWM:") - startKb) / 1024.0; }

void ReportStore_ours(benchmark::State &state) {
    const int lines = static_cast<int>(state.range(0));
    double peak = 0;
    for (auto _ : state) {
        const long start = StartMeasuring();
        std::size_t bytes = 0;
        {
            CReportStore store("bch", kChunkSize);
            for (int i = 0; i < lines; ++i)
                store.Add(LineOf(i));
            if (!store.Finish())
                state.SkipWithError(store.GetError().c_str());
            for (int i = 0; i < lines; ++i)
                bytes += store.GetAt(i)->at(1).size();
            if (store.Failed())
                state.SkipWithError(store.GetError().c_str());
        }
        benchmark::DoNotOptimize(bytes);
        peak = std::max(peak, RiseMiB(start));
    }
    state.counters["peak_MiB"] = peak;
    state.SetItemsProcessed(state.iterations() * lines);
}

void ReportStore_baseline(benchmark::State &state) {
    const int lines = static_cast<int>(state.range(0));
    double peak = 0;
    for (auto _ : state) {
        const long start = StartMeasuring();
        std::size_t bytes = 0;
        {
            std::vector<CStringArray> all;
            for (int i = 0; i < lines; ++i)
                all.push_back(LineOf(i));
            for (int i = 0; i < lines; ++i)
                bytes += all[static_cast<std::size_t>(i)].at(1).size();
        }
        benchmark::DoNotOptimize(bytes);
        peak = std::max(peak, RiseMiB(start));
    }
    state.counters["peak_MiB"] = peak;
    state.SetItemsProcessed(state.iterations() * lines);
}

} // namespace

BENCHMARK(ReportStore_ours)->Name("ReportStore/ours")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReportStore_baseline)
    ->Name("ReportStore/baseline")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
