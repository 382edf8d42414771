// The command parser under random inputs for a bounded time, built from the pieces of the
// command language and random bytes: no crash, no field beyond its limit, the fields sscanf
// reads. The seed is printed, so a failure can be run again; ORVESSA_FUZZ_SECONDS and
// ORVESSA_FUZZ_SEED change the time and the seed.
#include "tests/ioserver/commands/command_fuzz_driver.h"

#include <gtest/gtest.h>

#include <array>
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

// A text made of the language's pieces, now and then a run of one character (to cross the
// limits) or a random byte.
std::string randomCommand(std::mt19937 &random) {
    static const std::array<const char *, 22> pieces{
        "[",  "group(", "(",    ")",   "]",  "`",        "open", "quit", "settime", "N@A@P", "-",
        "+",  " ",      "\t",   "0",   "17", "99999999999999999999", "'", "ADMIN", "e", "\\", "@"};
    std::string text;
    const int count = std::uniform_int_distribution<int>(0, 24)(random);
    for (int i = 0; i < count; ++i) {
        switch (std::uniform_int_distribution<int>(0, 9)(random)) {
        case 0: text.append(std::uniform_int_distribution<std::size_t>(20, 120)(random), 'x'); break;
        case 1: text += static_cast<char>(random()); break;
        default: text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)]; break;
        }
    }
    return text;
}

TEST(CommandFuzz, RandomCommandsForABoundedTime) {
    const std::uint32_t seed = fuzzSeed();
    SCOPED_TRACE("ORVESSA_FUZZ_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    std::string failure;
    fuzz::CommandFuzzDriver driver([&](const std::string &what) {
        if (failure.empty())
            failure = what;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(fuzzSeconds());
    while (std::chrono::steady_clock::now() < until && failure.empty()) {
        std::string text = randomCommand(random);
        if (random() % 8 == 0) // a prefix that parses, then anything
            text = "[open(N@A@P`1`" + text;
        driver.Run(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
    }
    EXPECT_EQ(failure, "") << "after " << driver.runs() << " inputs";
    EXPECT_GT(driver.understood(), driver.runs() / 20) << "the inputs reached the fields";
    RecordProperty("inputs", static_cast<int>(driver.runs()));
}

} // namespace
} // namespace orvessa::test
