#pragma once
// The seeded random twin of a libFuzzer target, for the normal tests: the target's seeds
// (tests/fuzz/corpus/<target>/), then for a bounded time random inputs, half fresh bytes and
// half seeds with a few bytes changed, put in or cut out. ORVESSA_FUZZ_SECONDS (default 2)
// and ORVESSA_FUZZ_SEED change the time and the seed; the seed and the input that failed are
// in the result, so a failure can be run again.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace orvessa::test {

struct FuzzRunResult {
    int inputs = 0;
    std::string trace; // the seed, and the input that failed as hex
};

inline std::vector<std::vector<std::uint8_t>> FuzzSeeds(const std::string &target) {
    std::vector<std::vector<std::uint8_t>> seeds;
#ifdef FUZZ_SEEDS_DIR
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(std::filesystem::path(FUZZ_SEEDS_DIR) / target, ec))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto &file : files) {
        std::ifstream in(file, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
#else
    (void)target;
#endif
    return seeds;
}

// Runs run(data, size) until failed() or the time is up; maxLen bounds the fresh inputs.
template <class Run, class Failed>
FuzzRunResult RunFuzzInputs(const std::string &target, std::size_t maxLen, Run run, Failed failed) {
    const char *secondsText = std::getenv("ORVESSA_FUZZ_SECONDS");
    const double seconds = secondsText ? std::atof(secondsText) : 2.0;
    const char *seedText = std::getenv("ORVESSA_FUZZ_SEED");
    const std::uint32_t seed =
        seedText ? static_cast<std::uint32_t>(std::strtoul(seedText, nullptr, 10)) : std::random_device{}();
    FuzzRunResult result;
    result.trace = "ORVESSA_FUZZ_SEED=" + std::to_string(seed);
    std::mt19937 random(seed);
    const auto seeds = FuzzSeeds(target);
    auto tried = [&](const std::vector<std::uint8_t> &input) {
        run(input.data(), input.size());
        ++result.inputs;
        if (!failed())
            return false;
        result.trace += ", input";
        char hex[4];
        for (std::uint8_t byte : input) {
            std::snprintf(hex, sizeof hex, " %02x", byte);
            result.trace += hex;
        }
        return true;
    };
    for (const auto &s : seeds)
        if (tried(s))
            return result;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::uint8_t> input;
    while (std::chrono::steady_clock::now() < until) {
        if (seeds.empty() || random() % 2) {
            input.resize(std::uniform_int_distribution<std::size_t>(0, maxLen)(random));
            for (auto &byte : input)
                byte = static_cast<std::uint8_t>(random());
        } else {
            input = seeds[random() % seeds.size()];
            const int changes = 1 + static_cast<int>(random() % 8);
            for (int i = 0; i < changes; ++i) {
                const std::size_t at = input.empty() ? 0 : random() % (input.size() + 1);
                switch (random() % 3) {
                case 0:
                    if (at < input.size())
                        input[at] = static_cast<std::uint8_t>(random());
                    break;
                case 1: input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(random())); break;
                case 2:
                    if (at < input.size())
                        input.erase(input.begin() + static_cast<std::ptrdiff_t>(at),
                                    input.begin() + static_cast<std::ptrdiff_t>(std::min(input.size(), at + 1 + random() % 16)));
                    break;
                }
            }
        }
        if (tried(input))
            return result;
    }
    return result;
}

} // namespace orvessa::test
