// The module language under random files for a bounded time, built from the language's pieces
// (keywords in any case, sections, conditions, command lines, line ends of every kind, long
// runs, zero bytes) and random bytes: no crash, no read past the data, nothing posted but the
// file's command lines. The seed is printed, so a failure can be run again;
// ORVESSA_FUZZ_SECONDS and ORVESSA_FUZZ_SEED change the time and the seed.
#include "ecl_fuzz_driver.h"
#include "tests/support/temp_site.h"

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

const std::array<const char *, 44> kPieces{
    "\r\n", "\r\n", "\r\n", "\n", "\r", " ", "\t", "(", ")", "\"", "'", "@", "`", ";", ",", "[", "]", ":loop",
    ":STARTUP", ":reentry", ":closing", ":timer", "ifcounterequal 1,", "IfCardEqual 1234", "ifcardvalid",
    "ifpointopen Main@North@Door1", "iftsactive <Always>", "iftime 5,", "iftimerexpired 3,1", "ifuserid ADMIN",
    "endif", "else", "resident", "return", "skip", "stop", "end", "[unlock(Main@North@Door1)]", "[group(open(",
    "[module(x)]", "output 07 ", "outputargs(", "-1", "4294967296"};

std::string randomPiece(std::mt19937 &random) {
    switch (std::uniform_int_distribution<int>(0, 11)(random)) {
    case 0: return std::string(std::uniform_int_distribution<std::size_t>(20, 300)(random), 'x');
    case 1: return std::string(1, static_cast<char>(random()));
    case 2: return std::string(1, '\0');
    default: return kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(random)];
    }
}

// Half of the files are pieces strung together, the other half lines of a few pieces each, so
// that conditions, sections and command lines begin lines often.
std::string randomFile(std::mt19937 &random) {
    std::string text;
    const bool lines = random() % 2 == 0;
    const int count = std::uniform_int_distribution<int>(0, lines ? 30 : 80)(random);
    for (int i = 0; i < count; ++i) {
        if (!lines) {
            text += randomPiece(random);
            continue;
        }
        const int pieces = std::uniform_int_distribution<int>(1, 3)(random);
        for (int p = 0; p < pieces; ++p)
            text += randomPiece(random);
        text += "\r\n";
    }
    return text;
}

TEST(EclFuzz, RandomModuleFilesForABoundedTime) {
    TempSite site;
    const auto modules = fuzz::PrepareFuzzSite(site.root());
    const std::uint32_t seed = fuzzSeed();
    SCOPED_TRACE("ORVESSA_FUZZ_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    std::string failure;
    fuzz::EclFuzzDriver driver(modules, [&](const std::string &what) {
        if (failure.empty())
            failure = what;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(fuzzSeconds());
    while (std::chrono::steady_clock::now() < until && failure.empty()) {
        const std::string file = randomFile(random);
        driver.Run(reinterpret_cast<const std::uint8_t *>(file.data()), file.size());
    }
    EXPECT_EQ(failure, "") << "after " << driver.runs() << " files";
    EXPECT_GT(driver.postedLines(), driver.runs() / 20) << "the files reached the command lines";
    RecordProperty("files", static_cast<int>(driver.runs()));
}

} // namespace
} // namespace orvessa::test
