// The PCX, TGA and BMP readers under the seeds and random inputs for a bounded time (tests/support/fuzz_inputs.h).
#include "image_fuzz_driver.h"
#include "tests/support/fuzz_inputs.h"

#include <gtest/gtest.h>

TEST(ImageFuzz, SeedsAndRandomInputs) {
    std::string failure;
    orvessa::fuzz::ImageFuzzDriver driver([&](const std::string &what) {
        if (failure.empty())
            failure = what;
    });
    const auto result = orvessa::test::RunFuzzInputs(
        "fuzz_image", 2048, [&](const std::uint8_t *data, std::size_t size) { driver.Run(data, size); },
        [&] { return !failure.empty(); });
    EXPECT_EQ(failure, "") << result.trace;
    EXPECT_GT(driver.loaded(), 0u) << "the seeds hold pictures";
}
