// The APM models' event and card-report lines under the seeds and random scripts for a bounded
// time (tests/support/fuzz_inputs.h).
#include "tests/ioserver/panels/panel_lines_fuzz_driver.h"
#include "tests/support/fuzz_inputs.h"

#include <gtest/gtest.h>

TEST(PanelLinesFuzz, SeedsAndRandomScripts) {
    std::string failure;
    orvessa::fuzz::PanelLinesFuzzDriver driver([&](const std::string &what) {
        if (failure.empty())
            failure = what;
    });
    const auto result = orvessa::test::RunFuzzInputs(
        "fuzz_panel_lines", 512, [&](const std::uint8_t *data, std::size_t size) { driver.Run(data, size); },
        [&] { return !failure.empty(); });
    EXPECT_EQ(failure, "") << result.trace;
    EXPECT_GT(driver.lines(), 0u);
}
