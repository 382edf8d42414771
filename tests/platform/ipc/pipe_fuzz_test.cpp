// The pipe client's greeting and stream under the seeds and random inputs for a bounded time
// (tests/support/fuzz_inputs.h).
#include "pipe_fuzz_driver.h"
#include "tests/support/fuzz_inputs.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>

TEST(PipeFuzz, SeedsAndRandomInputs) {
    orvessa::test::TempSite site;
    std::string failure;
    orvessa::fuzz::PipeFuzzDriver driver([&](const std::string &what) {
        if (failure.empty())
            failure = what;
    });
    const auto result = orvessa::test::RunFuzzInputs(
        "fuzz_pipe", 2048, [&](const std::uint8_t *data, std::size_t size) { driver.Run(data, size); },
        [&] { return !failure.empty(); });
    EXPECT_EQ(failure, "") << result.trace;
    EXPECT_GT(driver.opened(), 0u) << "the seeds open the pipe";
}
