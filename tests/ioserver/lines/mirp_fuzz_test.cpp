// The message parser and the reply matcher under random inputs for a bounded time: no crash,
// no packet told twice, queues and held bytes bounded. The seed is printed, so a failure can
// be run again; ORVESSA_FUZZ_SECONDS and ORVESSA_FUZZ_SEED change the time and the seed.
#include "tests/ioserver/lines/mirp_fuzz_driver.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>

namespace orvessa::test {
namespace {

double fuzzSeconds() {
    const char *text = std::getenv("ORVESSA_FUZZ_SECONDS");
    return text ? std::atof(text) : 2.0;
}

std::uint32_t fuzzSeed() {
    const char *text = std::getenv("ORVESSA_FUZZ_SEED");
    return text ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) : std::random_device{}();
}

TEST(MirpFuzz, RandomScriptsForABoundedTime) {
    TempSite site;
    const std::uint32_t seed = fuzzSeed();
    SCOPED_TRACE("ORVESSA_FUZZ_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    std::string failure;
    fuzz::MirpFuzzDriver driver([&](const std::string &what) {
        if (failure.empty())
            failure = what;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(fuzzSeconds());
    std::vector<std::uint8_t> input;
    int runs = 0;
    while (std::chrono::steady_clock::now() < until && failure.empty()) {
        input.resize(std::uniform_int_distribution<std::size_t>(1, 4096)(random));
        for (auto &byte : input)
            byte = static_cast<std::uint8_t>(random());
        driver.Run(input.data(), input.size());
        ++runs;
    }
    EXPECT_EQ(failure, "") << "after " << runs << " inputs";
    EXPECT_GT(driver.told(), 0u) << "the inputs reached the callbacks";
    RecordProperty("inputs", runs);
}

} // namespace
} // namespace orvessa::test
