// The "Velcor" dial-in line under the seeds and random scripts for a bounded time (tests/support/fuzz_inputs.h).
#include "tests/support/fuzz_inputs.h"
#include "tests/support/temp_site.h"
#include "tests/ioserver/panels/velcor_fuzz_driver.h"

#include <gtest/gtest.h>

TEST(VelcorFuzz, SeedsAndRandomScripts) {
    orvessa::test::TempSite site;
    std::string failure;
    orvessa::fuzz::VelcorFuzzDriver driver([&](const std::string &what) {
        if (failure.empty())
            failure = what;
    });
    const auto result = orvessa::test::RunFuzzInputs(
        "fuzz_velcor", 512, [&](const std::uint8_t *data, std::size_t size) { driver.Run(data, size); },
        [&] { return !failure.empty(); });
    EXPECT_EQ(failure, "") << result.trace;
    EXPECT_GT(driver.calls(), 0u) << "the scripts reached calls";
}
