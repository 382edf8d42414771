// The card list's search over 100,000 rows "name<tab>number" with a name pattern, a first-letter
// range and a card-number range (CardSearchSettings::MatchesRow), against fnmatch(3) on the
// name, the same letter test and a 64-bit range check of the number, on the same rows.
#include "dbshell/cards/search_settings.h"

#include <benchmark/benchmark.h>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fnmatch.h>
#include <string>
#include <vector>

using namespace orvessa;

namespace {

// Must stay at or below 100003: the row numbers are taken modulo that, so a larger count would
// repeat numbers.
constexpr int kRows = 100000;
constexpr const char *kPattern = "*a*";
// Capitals, because the baseline raises a name's first letter before comparing; "bob" passes as B,
// "Nils" does not.
constexpr char kFirst = 'A', kLast = 'M';
constexpr std::uint64_t kLow = 20000, kHigh = 60000;

// Built on the first call and kept, so both benchmarks read the same rows. Each calls it ahead of
// its loop, which leaves the building out of the times.
const std::vector<std::string> &rows() {
    static const std::vector<std::string> all = [] {
        const char *const first[] = {"Anna", "bob", "Carl", "Dora", "Erik", "fatima", "Gustav", "Hanna",
                                     "Ivan", "Julia", "karin", "Lars", "Maja", "Nils", "Olga", "Per"};
        const char *const last[] = {"Andersson", "Berg", "Holm", "Lind", "Nyberg", "Strand", "Wall", "Ek"};
        std::vector<std::string> out;
        out.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            // 7919 and 100003 share no factor, so every i gives a different number, in scattered
            // order. Row 1 has n = 7919: 7919 % 16 = 15 is "Per", 7919 / 16 % 8 = 6 is "Wall",
            // giving "Per Wall<tab>7919".
            const unsigned n = (static_cast<unsigned>(i) * 7919u) % 100003u;
            out.push_back(std::string(first[n % 16]) + " " + last[(n / 16) % 8] + "\t" + std::to_string(n));
        }
        return out;
    }();
    return all;
}

void CardSearchMatchesRow_ours(benchmark::State &state) {
    CardSearchSettings settings(CardSearchSettings::CardList);
    settings.namePattern = kPattern;
    settings.firstLetter = std::string(1, kFirst);
    settings.lastLetter = std::string(1, kLast);
    // Gives "20000-60000", the text form of the bounds the baseline compares as integers.
    settings.cardRange = std::to_string(kLow) + "-" + std::to_string(kHigh);
    settings.filterOn = true;
    const auto &all = rows();
    for (auto _ : state) {
        int matched = 0;
        for (const std::string &row : all)
            matched += settings.MatchesRow(row);
        benchmark::DoNotOptimize(matched);
        // Both sides report this counter under one name; differing values would mean that they do
        // not select the same rows.
        state.counters["matched"] = matched;
    }
}

void CardSearchMatchesRow_baseline(benchmark::State &state) {
    const auto &all = rows();
    for (auto _ : state) {
        int matched = 0;
        char name[64];
        for (const std::string &row : all) {
            const char *tab = static_cast<const char *>(std::memchr(row.data(), '\t', row.size()));
            if (!tab)
                continue;
            // Leaves room for the terminator; a name over 63 characters would be cut. The copy is
            // needed because fnmatch wants a terminated string and the name in the row ends at a
            // tab.
            const std::size_t length = std::min<std::size_t>(tab - row.data(), sizeof name - 1);
            std::memcpy(name, row.data(), length);
            name[length] = '\0';
            if (fnmatch(kPattern, name, 0) != 0)
                continue;
            // The cast matters for bytes above 127: toupper is undefined for a negative char.
            const int c = std::toupper(static_cast<unsigned char>(name[0]));
            if (!std::isalpha(c) || c < kFirst || c > kLast)
                continue;
            // Stops at the string's own terminator. Text without digits gives 0, which is below
            // kLow and so does not match.
            const std::uint64_t number = std::strtoull(tab + 1, nullptr, 10);
            matched += number >= kLow && number <= kHigh;
        }
        benchmark::DoNotOptimize(matched);
        state.counters["matched"] = matched;
    }
}

} // namespace

BENCHMARK(CardSearchMatchesRow_ours)->Name("CardSearchMatchesRow/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(CardSearchMatchesRow_baseline)->Name("CardSearchMatchesRow/baseline")->Unit(benchmark::kMillisecond);
