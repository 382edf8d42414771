// The string set as the table layer fills it (20,000 distinct names) against std::set, and
// timedate parsing of the texts the time and date fields hold against strptime.
#include "common/strlist.h"
#include "common/timedate.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kDistinctValues = 20000;

// The static is filled on the first call and handed out by reference after that. Both set
// benchmarks fetch it before their timed loop, so building the names is never measured.
const std::vector<std::string> &distinctNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        out.reserve(kDistinctValues);
        for (int i = 0; i < kDistinctValues; ++i) {
            // Scattered, so neither side profits from sorted input.
            const unsigned n = (static_cast<unsigned>(i) * 7919u) % 1000003u;
            // 1000003 is prime and larger than the count, so each i gives a different n: 126 gives
            // 997794, then 127 wraps round to 5710 and makes "Card 5710 Door 30". The largest
            // product, 19999 * 7919 = 158372081, fits an unsigned.
            out.push_back("Card " + std::to_string(n) + " Door " + std::to_string(i % 97));
        }
        return out;
    }();
    return names;
}

void SortedStringSetBuild_ours(benchmark::State &state) {
    const auto &names = distinctNames();
    for (auto _ : state) {
        // A fresh set for each iteration, so its destruction is timed along with the filling, as
        // in the baseline.
        SortedStringSet set;
        for (const auto &name : names)
            set.Add(name.c_str());
        benchmark::DoNotOptimize(set.GetItemsInContainer());
    }
    state.SetItemsProcessed(state.iterations() * kDistinctValues);
}

void SortedStringSetBuild_baseline(benchmark::State &state) {
    const auto &names = distinctNames();
    for (auto _ : state) {
        std::set<std::string> set;
        for (const auto &name : names)
            set.insert(name.c_str());
        benchmark::DoNotOptimize(set.size());
    }
    state.SetItemsProcessed(state.iterations() * kDistinctValues);
}

const std::vector<std::string> &timeAndDateTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        char text[32];
        for (int i = 0; i < 1024; ++i) {
            // i = 100 gives "04:40 05/17/00". Days stop at 28, so each text is a real date
            // whatever its month.
            std::snprintf(text, sizeof text, "%02d:%02d %02d/%02d/%02d", i % 24, i % 60, i % 12 + 1, i % 28 + 1,
                          i % 100);
            out.emplace_back(text);
        }
        return out;
    }();
    return texts;
}

void TimedateParse_ours(benchmark::State &state) {
    const auto &texts = timeAndDateTexts();
    timedate value(0);
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index at the 1024 texts and works only while their count is that
        // power of two.
        value.Parse(texts[i++ & 1023].c_str());
        benchmark::DoNotOptimize(value.GetSeconds());
    }
    state.SetItemsProcessed(state.iterations());
}

// The C library's way to the same number: strptime, then calendar arithmetic without zones.
void TimedateParse_baseline(benchmark::State &state) {
    const auto &texts = timeAndDateTexts();
    std::size_t i = 0;
    for (auto _ : state) {
        // Cleared for each text, because the format has no seconds and strptime leaves them as
        // they were.
        std::tm fields{};
        strptime(texts[i++ & 1023].c_str(), "%H:%M %m/%d/%y", &fields);
        // timegm reads the fields as UTC, so the local time zone plays no part.
        benchmark::DoNotOptimize(timegm(&fields) + 18000);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(SortedStringSetBuild_ours)->Name("SortedStringSetBuild/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(SortedStringSetBuild_baseline)->Name("SortedStringSetBuild/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(TimedateParse_ours)->Name("TimedateParse/ours");
BENCHMARK(TimedateParse_baseline)->Name("TimedateParse/baseline");
