// The MCI command parser under the seeds and random inputs for a bounded time (tests/support/fuzz_inputs.h).
#include "mci_fuzz_driver.h"
#include "tests/support/fuzz_inputs.h"

#include <gtest/gtest.h>

TEST(MciFuzz, SeedsAndRandomInputs) {
    std::string failure;
    orvessa::fuzz::MciFuzzDriver driver([&](const std::string &what) {
        if (failure.empty())
            failure = what;
    });
    const auto result = orvessa::test::RunFuzzInputs(
        "fuzz_mci", 512, [&](const std::uint8_t *data, std::size_t size) { driver.Run(data, size); },
        [&] { return !failure.empty(); });
    EXPECT_EQ(failure, "") << result.trace;
    EXPECT_GT(driver.parsed(), 0u) << "the seeds hold commands";
    EXPECT_GT(driver.tables(), 0u) << "the seeds hold a driver's table";
}
