// The archive reader under the seeds and random inputs for a bounded time (tests/support/fuzz_inputs.h).
#include "archive_fuzz_driver.h"
#include "tests/support/fuzz_inputs.h"

#include <gtest/gtest.h>

TEST(ArchiveFuzz, SeedsAndRandomInputs) {
    std::string failure;
    orvessa::fuzz::ArchiveFuzzDriver driver([&](const std::string &what) {
        if (failure.empty())
            failure = what;
    });
    const auto result = orvessa::test::RunFuzzInputs(
        "fuzz_archive", 2048, [&](const std::uint8_t *data, std::size_t size) { driver.Run(data, size); },
        [&] { return !failure.empty(); });
    EXPECT_EQ(failure, "") << result.trace;
    EXPECT_GT(driver.extracted(), 0u) << "the seeds hold members";
}
