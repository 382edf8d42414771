// The frame into host images (a new one, or one of the host's of another size or class),
// averaging with its progress and what the host's failures leave behind, and the software
// preview.
#include "tests/programs/glimra/glimra_fixture.h"

#include <QGuiApplication>

using namespace orvessa;
using orvessa::test::PluginTest;

namespace {

// Row r of a host image, the first count bytes from byte offset from.
std::vector<std::uint8_t> imageBytes(int image, int r, int from = 0, int count = -1) {
    const std::vector<std::uint8_t> all = host::imageRow(image, r);
    // A negative count runs to the end of the row. Otherwise from + count must not pass the row's
    // length, as nothing here checks it. With from = 2280 a row of 2400 bytes gives its last 120.
    const auto end = count < 0 ? all.end() : all.begin() + from + count;
    return {all.begin() + from, end};
}

// Counts everything the host holds, so it suits only tests that make no images of their own.
bool nothingLeft() { return host::imageCount() == 0 && host::rowAccessCount() == 0; }

} // namespace

TEST_F(PluginTest, NewImageHoldsTheWholeFrame) {
    for (const char *build : {test::kGlimra32, test::kGlimraNT}) {
        start(build);
        control(6, 1);
        factoryAdjustments();
        plugin().AcqSnap();
        // -1 asks for a new image, and the answer is its positive number; errors are negative,
        // which is why the number is asserted before its facts are read.
        const std::int32_t image = host->image(-1);
        ASSERT_GT(image, 0) << build;
        const auto facts = host::imageFacts(image);
        EXPECT_EQ(facts->width, 760) << build;
        EXPECT_EQ(facts->height, 570) << build;
        EXPECT_EQ(facts->imageClass, 3) << build;
        // The fixture's older flag goes with the build just started, so the one loop checks both
        // expectations.
        EXPECT_EQ(facts->flags, older ? 0x4000 : 0) << build << ": the older build marks its new images";
        EXPECT_EQ(facts->changeNotices, 1) << build << ": the host is told the pixels changed";
        for (const int y : {0, 285, 569})
            EXPECT_EQ(imageBytes(image, y), row(y)) << build << ": row " << y;
        // Every row access taken to fill the image has to be given back, or the host would go on
        // counting it.
        EXPECT_EQ(host::rowAccessCount(), 0) << build;
    }
}

TEST_F(PluginTest, ExistingImagesTakeTheCentreOrTheTopLeft) {
    start();
    control(6, 1);
    factoryAdjustments();
    plugin().AcqSnap();
    const int smaller = host::newImage(640, 480, 3);
    EXPECT_EQ(host->image(smaller), smaller);
    // The margins are halved: (760 - 640) / 2 = 60 columns and (570 - 480) / 2 = 45 rows. The last
    // image row, 479, therefore comes from frame row 524.
    for (const int r : {0, 200, 479})
        EXPECT_EQ(imageBytes(smaller, r), row(45 + r, 60, 640)) << "row " << r << " from column 60, row 45";
    // An image larger than the frame is not centred. The frame keeps its place at 0, 0, and the 40
    // columns to its right and the rows from 570 down stay zero.
    const int larger = host::newImage(800, 600, 3);
    EXPECT_EQ(host->image(larger), larger);
    EXPECT_EQ(imageBytes(larger, 10, 0, 760 * 3), row(10)) << "the frame in the top-left part";
    EXPECT_EQ(imageBytes(larger, 10, 760 * 3), std::vector<std::uint8_t>(40 * 3, 0));
    EXPECT_EQ(imageBytes(larger, 580), std::vector<std::uint8_t>(800 * 3, 0));
}

TEST_F(PluginTest, ImagesOfAnotherClassAreRefusedUntouched) {
    start();
    plugin().AcqSnap();
    // Class 1 has one byte per pixel, so a row is 640 bytes; class 3 has three.
    const int grey = host::newImage(640, 480, 1);
    EXPECT_EQ(host->image(grey), -998) << "a grey image under a colour frame";
    EXPECT_EQ(imageBytes(grey, 0), std::vector<std::uint8_t>(640, 0));
    // A refusal must not announce a change, since no pixel was written.
    EXPECT_EQ(host::imageFacts(grey)->changeNotices, 0);
    control(13, 1);
    const int colour = host::newImage(640, 480, 3);
    EXPECT_EQ(host->image(colour), -998) << "a colour image in grey mode";
    // The same image that was refused above is now accepted without another grab: the mode at the
    // time of the call decides, not the mode at the time of the grab.
    EXPECT_EQ(host->image(grey), grey) << "grey mode fills grey images";
    EXPECT_EQ(imageBytes(grey, 100), row(100));
    // A new image takes its class from the current mode too, so it can never fail the class check.
    const int created = host->image(-1);
    EXPECT_EQ(host::imageFacts(created)->imageClass, 1);
}

TEST_F(PluginTest, HostRefusalsLeaveNothingMadeBehind) {
    start();
    // With zero creations allowed the very first one fails, so there is no image to clean up.
    host::setFaults({.creationsBeforeRefusal = 0});
    EXPECT_EQ(host->image(-1), -999);
    EXPECT_TRUE(nothingLeft());
    // These faults replace the earlier ones, so the image is made this time and only the access to
    // its rows fails. The answer is -998, as for a wrong class, and the new image has to be
    // deleted on the way out.
    host::setFaults({.rowAccessesBeforeRefusal = 0});
    EXPECT_EQ(host->image(-1), -998);
    EXPECT_TRUE(nothingLeft()) << "the image made for the frame is deleted again";
}

TEST_F(PluginTest, AverageOfFramesAsTheyWereGrabbed) {
    start();
    control(6, 1);
    factoryAdjustments();
    const int w = width(), h = height();
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(w) * h * 3, 0);
    // Code 4 reports frames as 1 to 4 and then rows as 4 to h + 3, so the value 4 comes twice. The
    // length of the list tells them apart: after the two opening calls, frame 4 is the sixth entry
    // and row 0 the seventh, and only frame reports satisfy size == 2 + a.
    const std::int32_t result = host->add(4, 4, true, [&](const acqhost::ProgressCall &call) {
        // After each frame the frame buffer holds it: add it up as the plug-in should.
        if (call.code == 4 && call.a >= 1 && call.a <= 4 && host->progress().size() == 2u + call.a)
            for (int y = 0; y < h; ++y) {
                const auto line = row(y);
                for (std::size_t i = 0; i < line.size(); ++i)
                    sums[static_cast<std::size_t>(y) * w * 3 + i] += line[i];
            }
        return 0;
    });
    ASSERT_GT(result, 0);
    EXPECT_EQ(calls("ZOV_VideoGrab").size(), 4u);
    const auto &progress = host->progress();
    // Two opening calls, one per frame, one per row and the closing one: 577 entries for 570 rows.
    ASSERT_EQ(progress.size(), 2u + 4u + static_cast<std::size_t>(h) + 1u);
    EXPECT_EQ(progress[0], (acqhost::ProgressCall{0, 0, 0, acqhost::kProgressUser}));
    EXPECT_EQ(progress[1], (acqhost::ProgressCall{2, 0, h + 4, 0})) << "the range";
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(progress[1 + i], (acqhost::ProgressCall{4, i, 0, 0})) << "frame " << i;
    // Rows go on from the last frame's number, so the first repeats 4 and the last reports 573,
    // one below the range of 574.
    for (int r = 0; r < h; ++r)
        ASSERT_EQ(progress[6 + r], (acqhost::ProgressCall{4, 4 + r, 0, 0})) << "row " << r;
    EXPECT_EQ(progress.back(), (acqhost::ProgressCall{1, 0, 0, 0}));
    EXPECT_EQ(host::imageFacts(result)->imageClass, 3);
    for (const int y : {0, 100, 569}) {
        std::vector<std::uint8_t> expected;
        // The division drops the remainder: a sum of 11 over four frames gives 2. Rounding to the
        // nearest would give 3 and fail here.
        for (int i = 0; i < w * 3; ++i)
            expected.push_back(static_cast<std::uint8_t>(sums[static_cast<std::size_t>(y) * w * 3 + i] / 4));
        EXPECT_EQ(imageBytes(result, y), expected) << "row " << y;
    }
    // The sums are kept in host images while averaging, so they have to be deleted before the call
    // returns.
    EXPECT_EQ(host::imageCount(), 1) << "only the result stays";
    EXPECT_EQ(host::rowAccessCount(), 0);
}

TEST_F(PluginTest, EightBitSumsAreLimitedTo255) {
    start(test::kGlimra32, "[Display]\nWidth=1024\nHeight=768\nDepth=8\n");
    std::vector<std::vector<std::uint8_t>> frames;
    // The divisor is 1, so the sums reach the result unscaled and can pass 255.
    const std::int32_t result = host->add(2, 1, true, [&](const acqhost::ProgressCall &call) {
        // Row reports start at 2 here and would otherwise look like frame 2; as above, the length
        // of the list keeps them out.
        if (call.code == 4 && host->progress().size() == 2u + call.a && call.a <= 2)
            frames.push_back(row(240));
        return 0;
    });
    ASSERT_GT(result, 0);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(host::imageFacts(result)->imageClass, 1);
    const auto summed = imageBytes(result, 240);
    int saturated = 0;
    for (std::size_t x = 0; x < summed.size(); ++x) {
        const int sum = frames[0][x] + frames[1][x];
        // For example, 200 and 100 have to give 255, not 44, which is 300 cut to one byte.
        EXPECT_EQ(summed[x], std::min(sum, 255)) << "column " << x;
        saturated += sum > 255;
    }
    // Without at least one sum above 255 the limit would go untested and the loop would prove
    // nothing about it.
    EXPECT_GT(saturated, 0) << "the picture has bright pixels";
}

TEST_F(PluginTest, AveragingRefusals) {
    start();
    EXPECT_EQ(plugin().AcqAdd(257, 1, nullptr), -6) << "more than 256 colour frames";
    EXPECT_EQ(plugin().AcqAdd(1, 0, nullptr), -1) << "no divisor";
    EXPECT_TRUE(calls("ZOV_VideoGrab").empty()) << "refused before grabbing";
    // A nonzero answer from the callback stops the run. With five frames the row reports would
    // start at 5, so the value 2 can only be the second frame.
    const std::int32_t stopped = host->add(5, 1, true, [](const acqhost::ProgressCall &call) {
        return call.code == 4 && call.a == 2 ? 1 : 0;
    });
    EXPECT_EQ(stopped, -1);
    EXPECT_EQ(calls("ZOV_VideoGrab").size(), 2u) << "stopped after the second frame";
    // The closing progress call comes even after a stop, so a host can always take its progress
    // display down.
    EXPECT_EQ(host->progress().back(), (acqhost::ProgressCall{1, 0, 0, 0}));
    EXPECT_TRUE(nothingLeft()) << "the result is deleted";

    start(test::kGlimra32, "[Display]\nWidth=1024\nHeight=768\nDepth=8\n");
    EXPECT_EQ(plugin().AcqAdd(257, 1, nullptr), -6) << "more than 256 8-bit frames";
}

TEST_F(PluginTest, AveragingLeavesNothingWhenTheHostRefuses) {
    struct Case {
        const char *name;
        // Each number is how many calls succeed before the refusal. By the table the result is the
        // second image made, between the first sum and the others, while the row accesses of the
        // three sums come before that of the result.
        host::Faults faults;
        std::int32_t answer;
    };
    // A colour average makes three sums and the result, each with a row access.
    const Case cases[] = {
        {"first sum not made", {.creationsBeforeRefusal = 0}, -999},
        {"result not made", {.creationsBeforeRefusal = 1}, -999},
        {"third sum not made", {.creationsBeforeRefusal = 3}, -999},
        {"no rows of the first sum", {.rowAccessesBeforeRefusal = 0}, -998},
        {"no rows of the third sum", {.rowAccessesBeforeRefusal = 2}, -998},
        {"no rows of the result", {.rowAccessesBeforeRefusal = 3}, -998},
    };
    for (const Case &c : cases) {
        start();
        host::setFaults(c.faults);
        EXPECT_EQ(plugin().AcqAdd(2, 2, nullptr), c.answer) << c.name;
        EXPECT_TRUE(nothingLeft()) << c.name << ": " << host::imageCount() << " images, "
                                   << host::rowAccessCount() << " row accesses left";
        // All images and row accesses are obtained before the first frame, so a host short of
        // memory costs no grab.
        EXPECT_TRUE(calls("ZOV_VideoGrab").empty()) << c.name;
    }
}

TEST_F(PluginTest, OlderBuildShowsTheWaitCursorWhileAveraging) {
    for (const char *build : {test::kGlimra32, test::kGlimraNT}) {
        start(build);
        std::vector<bool> waiting;
        // Samples the cursor at each progress call; the first and last samples show that it covers
        // the whole run, from the opening call to the closing one.
        host->add(2, 2, true, [&](const acqhost::ProgressCall &) {
            const QCursor *cursor = QGuiApplication::overrideCursor();
            waiting.push_back(cursor && cursor->shape() == Qt::WaitCursor);
            return 0;
        });
        EXPECT_EQ(waiting.front(), older) << build;
        EXPECT_EQ(waiting.back(), older) << build;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << build << ": the cursor is back";
        // Too many frames end the call early, and that way out must not leave an override cursor
        // behind either.
        EXPECT_EQ(plugin().AcqAdd(300, 1, nullptr), -6);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << build << ": also after a refusal";
    }
}

TEST_F(PluginTest, SoftwarePreviewShowsEverySecondPixelInGrey) {
    start();
    control(6, 1);
    factoryAdjustments();
    plugin().AcqSnap();
    board::clearCallTrace();
    std::int32_t w = 0, h = 0;
    ASSERT_EQ(plugin().AcqSoftPassThruOpen(0, 0, &w, &h), 0);
    EXPECT_EQ(std::pair(w, h), std::pair(380, 285));
    plugin().AcqSoftPassThruClose();
    const QImage preview = host->softPreview();
    EXPECT_EQ(preview.size(), QSize(380, 285)) << "stride 380";
    // 0x800D is setting 13 with 0x8000 added, which asks for the value without changing it. The
    // preview is grey whatever the mode, so it must not leave the mode switched on.
    EXPECT_EQ(control(0x800D), 0) << "grey mode is back off";
    // Switched on so that row() gives one luminance byte per pixel, ready to compare with the
    // preview.
    control(13, 1);
    for (const int y : {0, 100, 284})
        for (const int x : {0, 57, 379}) {
            // Preview pixel 57, 100 is frame pixel 114, 200. The last one, 379, 284, is frame
            // pixel 758, 568, so the last column and row are not sampled.
            const std::uint8_t grey = row(2 * y, 2 * x, 1)[0];
            EXPECT_EQ(preview.pixel(x, y), qRgb(grey, grey, grey)) << x << ", " << y;
        }
    EXPECT_TRUE(calls("ZOV_VideoGrab").empty()) << "the preview grabs nothing";
    // Setting 6 back at 0 gives a frame of 640 by 480, and half of that is expected.
    control(6, 0);
    ASSERT_EQ(plugin().AcqSoftPassThruOpen(0, 0, &w, &h), 0);
    EXPECT_EQ(std::pair(w, h), std::pair(320, 240));
    plugin().AcqSoftPassThruClose();
}
