// The software preview's size for each frame width the board can give and for a wider one: every
// second pixel and row, every fourth from 800 pixels on, rows padded to four bytes.
#include "board/acq_plugin.h"

#include <gtest/gtest.h>

using orvessa::acq::previewGeometry;

TEST(AcqPreviewGeometry, StepSizeAndStrideByFrame) {
    struct Case {
        int width, height;
        int step, previewWidth, previewHeight, stride;
    };
    const Case cases[] = {
        {640, 480, 2, 320, 240, 320}, {720, 540, 2, 360, 270, 360}, {760, 570, 2, 380, 285, 380},
        {750, 570, 2, 375, 285, 376}, {800, 600, 4, 200, 150, 200}, {1000, 600, 4, 250, 150, 252},
    };
    for (const Case &c : cases) {
        const auto g = previewGeometry(c.width, c.height);
        EXPECT_EQ(g.step, c.step) << c.width << " x " << c.height;
        EXPECT_EQ(g.width, c.previewWidth) << c.width << " x " << c.height;
        EXPECT_EQ(g.height, c.previewHeight) << c.width << " x " << c.height;
        EXPECT_EQ(g.stride, c.stride) << c.width << " x " << c.height;
    }
}
