// The report criteria matcher under the seeds and random inputs for a bounded time (tests/support/fuzz_inputs.h).
#include "criteria_match_fuzz_driver.h"
#include "tests/support/fuzz_inputs.h"

#include <gtest/gtest.h>

TEST(CriteriaMatchFuzz, SeedsAndRandomInputs) {
    std::string failure;
    orvessa::fuzz::CriteriaMatchFuzzDriver driver([&](const std::string &what) {
        if (failure.empty())
            failure = what;
    });
    const auto result = orvessa::test::RunFuzzInputs(
        "fuzz_criteria_match", 64, [&](const std::uint8_t *data, std::size_t size) { driver.Run(data, size); },
        [&] { return !failure.empty(); });
    EXPECT_EQ(failure, "") << result.trace;
    EXPECT_GT(driver.matches(), 0u) << "the seeds hold matches";
}
