// The DDE wire reader under the seeds and random inputs for a bounded time (tests/support/fuzz_inputs.h).
#include "dde_wire_fuzz_driver.h"
#include "tests/support/fuzz_inputs.h"

#include <gtest/gtest.h>

TEST(DdeWireFuzz, SeedsAndRandomInputs) {
    std::string failure;
    orvessa::fuzz::DdeWireFuzzDriver driver([&](const std::string &what) {
        if (failure.empty())
            failure = what;
    });
    const auto result = orvessa::test::RunFuzzInputs(
        "fuzz_dde_wire", 512, [&](const std::uint8_t *data, std::size_t size) { driver.Run(data, size); },
        [&] { return !failure.empty(); });
    EXPECT_EQ(failure, "") << result.trace;
    EXPECT_GT(driver.frames(), 0u) << "the seeds hold frames";
}
