// The table engine's damaged-page recovery and row check under the seeds and random damage for
// a bounded time (tests/support/fuzz_inputs.h).
#include "page_recovery_fuzz_driver.h"
#include "tests/support/fuzz_inputs.h"

#include <gtest/gtest.h>

TEST(PageRecoveryFuzz, SeedsAndRandomDamage) {
    std::string failure;
    orvessa::fuzz::PageRecoveryFuzzDriver driver([&](const std::string &what) {
        if (failure.empty())
            failure = what;
    });
    const auto result = orvessa::test::RunFuzzInputs(
        "fuzz_page_recovery", 256, [&](const std::uint8_t *data, std::size_t size) { driver.Run(data, size); },
        [&] { return !failure.empty(); });
    EXPECT_EQ(failure, "") << result.trace;
    EXPECT_GT(driver.fitted(), 0) << "rows of damaged files were recovered";
}
