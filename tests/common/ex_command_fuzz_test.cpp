// The event-manager link's command scanner and field split under the seeds and random inputs
// for a bounded time (tests/support/fuzz_inputs.h).
#include "ex_command_fuzz_driver.h"
#include "tests/support/fuzz_inputs.h"

#include <gtest/gtest.h>

TEST(ExCommandFuzz, SeedsAndRandomInputs) {
    std::string failure;
    orvessa::fuzz::ExCommandFuzzDriver driver([&](const std::string &what) {
        if (failure.empty())
            failure = what;
    });
    const auto result = orvessa::test::RunFuzzInputs(
        "fuzz_ex_command", 1024, [&](const std::uint8_t *data, std::size_t size) { driver.Run(data, size); },
        [&] { return !failure.empty(); });
    EXPECT_EQ(failure, "") << result.trace;
    EXPECT_GT(driver.commands(), 0u) << "the seeds hold commands";
}
