// The "&Tools" menu on a running ZOG: a key colour picked with the mouse, the mask it builds and
// the live video through it, Clear Key, Blend Key's segments, and Reverse Image.
#include "board/zog_blend.h"
#include "tests/board/zog_fixture.h"

#include <QImage>

using namespace orvessa;
using orvessa::test::ZogTest;

namespace {

// The screen's pixels at the video window, as RGB.
QImage ScreenAtVideo(const zog::ZogRect &v) {
    // One 32-bit value per pixel, so this helper fits only the 32-bit display that startZog sets
    // up by default.
    std::vector<std::uint32_t> pixels(std::size_t(v.width) * v.height);
    ZOV_CopyRect(v.x, v.y, v.width, v.height, pixels.data(), 0, 1);
    // The inner QImage merely points at the local vector; copy() gives the result its own pixels
    // before the vector goes away.
    return QImage(reinterpret_cast<const uchar *>(pixels.data()), v.width, v.height, v.width * 4,
                  QImage::Format_RGB32)
        .copy();
}

} // namespace

class ZogKeyTest : public ZogTest {
protected:
    // Grabs, then picks the key colour at a point of the client area.
    void setKeyAt(QPoint at) {
        // 4010 toggles, so the video must be live when setKeyAt is called. Picking the colour
        // turns it live again, now seen through the key.
        command(4010);
        command(4140);
        ASSERT_TRUE(session().PickingKey());
        QTest::mouseClick(frame().View(), Qt::LeftButton, {}, at);
        ASSERT_FALSE(session().PickingKey());
    }
};

TEST_F(ZogKeyTest, TheMaskIsSetExactlyWhereThePictureHasTheKeyColourAndOnlyThereLiveVideoShows) {
    ASSERT_TRUE(startZog());
    const zog::ZogRect v = session().video;
    board::clearCallTrace();
    setKeyAt(QPoint(60, 40)); // the second bar (yellow on NTSC)
    const QImage frozen = ScreenAtVideo(v);
    const QRgb colour = frozen.pixel(60, 40);
    // The key colour is kept without the top byte, which QImage::pixel fills with alpha.
    EXPECT_EQ(session().keyColour, colour & 0xFFFFFF);
    int keyed = 0;
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) {
            // The mask holds one bit per pixel in rows of 95 bytes, enough for 760 pixels, even
            // when the picture is narrower.
            const bool bit = zog::MaskBit(session().keyMask.data(), zog::kKeyRowBytes, x, y);
            ASSERT_EQ(bit, frozen.pixel(x, y) == colour) << "pixel " << x << ", " << y;
            keyed += bit;
        }
    // The two bounds rule out a mask that is nearly empty or covers most of the picture, where the
    // comparison would say little.
    EXPECT_GT(keyed, 1000);
    EXPECT_LT(keyed, v.width * v.height / 2);
    EXPECT_TRUE(session().keyOn);
    EXPECT_TRUE(session().live);
    EXPECT_EQ(session().blendCount, 0);
    EXPECT_EQ(frame().GrabItemText(), "&Grab");
    EXPECT_FALSE(calls("ZOV_EnableKey").empty());
    const auto loads = calls("ZOV_LoadKeyMask");
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads.back().args, (std::vector<long long>{0, 0, 760, 285, 95}));
    // Moving the clock on makes the live frame differ from the frozen one, so a pixel taken from
    // the wrong source can show up.
    ZOV_WaitMS(1200); // the live stripe is elsewhere by now
    const QImage live = board::simulation::liveFrame();
    const QImage shown = frame().View()->picture();
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x)
            ASSERT_EQ(shown.pixel(x, y), frozen.pixel(x, y) == colour ? live.pixel(x, y) : frozen.pixel(x, y))
                << "pixel " << x << ", " << y;
    EXPECT_NE(live, frozen) << "the live picture differs from the frozen one";
}

TEST_F(ZogKeyTest, ClearKeyEndsKeyingAndKeepsTheMask) {
    ASSERT_TRUE(startZog());
    setKeyAt(QPoint(20, 20));
    // Copied before the command, so the check below compares with the old mask rather than with
    // itself.
    const std::vector<std::uint8_t> mask = session().keyMask;
    board::clearCallTrace();
    command(4150);
    EXPECT_FALSE(session().keyOn);
    EXPECT_EQ(session().keyMask, mask);
    ASSERT_EQ(calls("ZOV_EnableKey").size(), 1u);
    EXPECT_EQ(calls("ZOV_EnableKey")[0].args[0], 0);
    EXPECT_EQ(frame().View()->picture(), board::simulation::liveFrame()) << "live video everywhere";
}

TEST_F(ZogKeyTest, EachBlendKeyUsesLongerSegmentsUpTo25) {
    ASSERT_TRUE(startZog());
    setKeyAt(QPoint(60, 40));
    std::vector<long long> longest;
    for (int i = 0; i < 12; ++i) {
        board::clearCallTrace();
        command(4155);
        // If Blend Key converts nothing, this stays 0 and the list below does not match.
        long long most = 0;
        for (const auto &c : calls("ZOV_ConvertPixels"))
            most = std::max(most, c.args[0]);
        longest.push_back(most);
    }
    // The longest segment starts at 5 and grows by 2 each time: the eleventh use gives 5 + 10 * 2
    // = 25, and the twelfth stays there. blendCount goes on counting past that limit.
    EXPECT_EQ(longest, (std::vector<long long>{5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 25}));
    EXPECT_EQ(session().blendCount, 12);
    EXPECT_FALSE(session().live) << "Blend Key freezes";
}

TEST_F(ZogKeyTest, BlendKeyChangesOnlyPixelsNearTheKeyEdges) {
    ASSERT_TRUE(startZog());
    setKeyAt(QPoint(60, 40));
    // Picking the key has left the video live, so a new grab is needed to have a frozen picture to
    // compare with.
    command(4010);
    const std::vector<std::uint8_t> before = picture();
    command(4155);
    const std::vector<std::uint8_t> after = picture();
    const auto &mask = session().keyMask;
    const int w = session().pictureWidth, h = session().pictureHeight;
    int changed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t at = (std::size_t(y) * w + x) * 4;
            // Only the three colour bytes count as a change; the fourth is ignored.
            if (std::equal(before.begin() + at, before.begin() + at + 3, after.begin() + at))
                continue;
            ++changed;
            bool nearEdge = false;
            // The first blend uses segments of at most 5 pixels, which reach 2 to either side of
            // their middle, hence the 5x5 square. An edge is a mask bit that differs from its
            // right or lower neighbour.
            for (int dx = -2; dx <= 2 && !nearEdge; ++dx)
                for (int dy = -2; dy <= 2 && !nearEdge; ++dy) {
                    const int nx = x + dx, ny = y + dy;
                    // Skips places where the pixel or its right or lower neighbour would lie
                    // outside the picture.
                    if (nx < 0 || ny < 0 || nx + 1 >= w || ny + 1 >= h)
                        continue;
                    nearEdge = zog::MaskBit(mask.data(), 95, nx, ny) != zog::MaskBit(mask.data(), 95, nx + 1, ny) ||
                               zog::MaskBit(mask.data(), 95, nx, ny) != zog::MaskBit(mask.data(), 95, nx, ny + 1);
                }
            ASSERT_TRUE(nearEdge) << "pixel " << x << ", " << y << " changed far from any edge";
        }
    EXPECT_GT(changed, 100);
    EXPECT_EQ(ScreenAtVideo(session().video).constBits()[0], after[0]) << "the blended picture is shown";
}

TEST_F(ZogKeyTest, BlendKeyWithTheKeyOffDoesNothing) {
    ASSERT_TRUE(startZog());
    board::clearCallTrace();
    command(4155);
    // The whole trace must be empty: with the key off the command may not even stop the video.
    EXPECT_TRUE(board::callTrace().empty());
    EXPECT_TRUE(session().live);
    setKeyAt(QPoint(60, 40));
    // The second half reaches the same state another way, with a key that was picked and then
    // cleared while its mask still exists.
    command(4150);
    board::clearCallTrace();
    command(4155);
    EXPECT_TRUE(calls("ZOV_ConvertPixels").empty()) << "nor after Clear Key";
}

TEST_F(ZogKeyTest, ReverseImageMirrorsEachLine) {
    ASSERT_TRUE(startZog());
    command(4010);
    const std::vector<std::uint8_t> before = picture();
    command(4160);
    const std::vector<std::uint8_t> after = picture();
    const int w = session().pictureWidth, h = session().pictureHeight;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_TRUE(std::equal(after.begin() + (y * w + x) * 4, after.begin() + (y * w + x) * 4 + 4,
                                   before.begin() + (y * w + (w - 1 - x)) * 4))
                << "pixel " << x << ", " << y;
    EXPECT_EQ(ScreenAtVideo(session().video).pixel(0, 0), QImage(after.data(), w, h, w * 4, QImage::Format_RGB32).pixel(0, 0))
        << "shown";
    command(4160);
    EXPECT_EQ(picture(), before) << "twice is the picture again";
}
