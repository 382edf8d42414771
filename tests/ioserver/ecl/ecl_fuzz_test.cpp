// The module language under random files for a bounded time, built from the language's pieces
// (every keyword, some in another case, sections, command lines, line ends of every kind, long
// runs, zero bytes) and random bytes: no crash, no read past the data, nothing posted but the
// file's command lines, nothing dispatched, written or started but what the file says. The seed is printed, so a failure can be run again;
// ORVESSA_FUZZ_SECONDS and ORVESSA_FUZZ_SEED change the time and the seed.
#include "tests/ioserver/ecl/ecl_fuzz_driver.h"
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

// Every keyword the pieces above leave out, with an argument it takes (the module's own name
// "fuzz" for the module control, so that it starts, restarts and stops itself).
const std::array<const char *, 37> kKeywordPieces{
    "access Main@North@Door1", "arm ", "close Main", "connect Main", "disable Main@North", "disarm",
    "disconnect Main", "enable ", "grant Main@North@Door1", "latchoff", "latchon Main@North@Out1", "lock",
    "modified Main@North", "open Main@North@Door1", "pulse", "secure Main@North@Door1", "unlock Main@North@Door1",
    "update", "decrementcounter 1", "incrementcounter 1", "resetcounter 4,7", "resettimer 3", "settimer 3,",
    "output 03 A\\X42\\R", "output 10 Alarm", "outputargs 03 3004", "outputargs 10 ", "outputargs 03 2003",
    "runcmd prog a|b&&c", "runcmd missing x", "startecl fuzz", "stopecl fuzz", "ifcardingroup G", "ifcardinvalid",
    "ifcomputername localhost", "ifcountergreater 1,", "ifcounterless 1,"};
const std::array<const char *, 4> kConditionPieces{"ifpointaccess Main@North@Door1", "ifpointclosed Main@A@B",
                                                   "ifpointingroup G", "ifpointsecure Main@North@Door1"};

std::string randomPiece(std::mt19937 &random) {
    switch (std::uniform_int_distribution<int>(0, 14)(random)) {
    case 0: return std::string(std::uniform_int_distribution<std::size_t>(20, 300)(random), 'x');
    case 1: return std::string(1, static_cast<char>(random()));
    case 2: return std::string(1, '\0');
    case 3:
    case 4: return kKeywordPieces[std::uniform_int_distribution<std::size_t>(0, kKeywordPieces.size() - 1)(random)];
    case 5: return kConditionPieces[std::uniform_int_distribution<std::size_t>(0, kConditionPieces.size() - 1)(random)];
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
