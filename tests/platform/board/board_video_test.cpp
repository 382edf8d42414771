// Live video and grabs on the simulated board: a grab freezes the camera picture into the
// graphics under the video window, adjustments act on it, the key lets live video through only
// on masked pixels, windows show the screen under their place, and the auto-window follows one.
#include "platform/board/board_view.h"
#include "platform/board/zov.h"
#include "tests/platform/board/board_fixture.h"

#include <QMainWindow>
#include <QTest>
#include <vector>

using namespace orvessa;
using orvessa::test::BoardTest;

namespace {

// The screen's pixels in a rectangle, as 32-bit values (the test display has 32 bits).
QImage screenAt(int x, int y, int w, int h) {
    QImage out(w, h, QImage::Format_RGB32);
    // EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a
    // value. The image's own row length goes along as the stride.
    EXPECT_EQ(ZOV_CopyRect(x, y, w, h, out.bits(), static_cast<int>(out.bytesPerLine()), 1), 0);
    return out;
}

// Averages Qt's weighted grey value, from 0 for black to 255 for white. The image needs at least
// one pixel, since the sum is divided by their number.
double meanLuma(const QImage &image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / (image.width() * image.height());
}

} // namespace

TEST_F(BoardTest, GrabFreezesTheCameraPictureIntoTheGraphics) {
    ASSERT_EQ(ZOV_Init(), 0);
    ZOV_SetVideoWindow(100, 50, 320, 240, 1);
    ZOV_VideoLive(1, 2);
    EXPECT_EQ(ZOV_GetLiveStatus(), 1);
    // Taken before the grab: the fixture's virtual clock keeps the moving picture still in
    // between, so the grabbed pixels can be compared exactly.
    const QImage expected = board::simulation::liveFrame();
    ASSERT_EQ(ZOV_VideoGrab(2, 0x4000, 1, 0), 0);
    EXPECT_EQ(ZOV_GetLiveStatus(), 0) << "a grab stops live video";
    EXPECT_EQ(screenAt(100, 50, 320, 240), expected) << "the graphics hold the frame under the video window";
    std::uint8_t state[32] = {};
    ZOV_GetOverlayState(state);
    // Bytes 16 and 17 form one 16-bit value, low byte first.
    EXPECT_EQ(state[16] | state[17] << 8, 1) << "the frozen picture sits under the video window";
    ZOV_SetVideoWindow(104, 50, 320, 240, 1);
    ZOV_GetOverlayState(state);
    EXPECT_EQ(state[16] | state[17] << 8, 0) << "after the video window moved it must be repainted";
}

TEST_F(BoardTest, LivePictureMovesWithTheClock) {
    ZOV_SetVideoWindow(0, 0, 320, 240, 1);
    const QImage before = board::simulation::liveFrame();
    ZOV_WaitMS(500);
    const QImage after = board::simulation::liveFrame();
    EXPECT_NE(before, after) << "the stripe moved";
    EXPECT_EQ(board::simulation::clockMs() >= 500, true);
}

TEST_F(BoardTest, AdjustmentsAndInputChangeThePicture) {
    ZOV_SetVideoWindow(0, 0, 320, 240, 1);
    const double normal = meanLuma(board::simulation::liveFrame());
    ZOV_SetVideoAdjustments(2, 10);
    const double darker = meanLuma(board::simulation::liveFrame());
    EXPECT_LT(darker, normal - 40) << "brightness 10 against the factory 32";
    // Brightness goes back to the factory value first, so the grey frame differs from the normal
    // one in saturation only.
    ZOV_SetVideoAdjustments(2, 32);
    ZOV_SetVideoAdjustments(1, 0);
    const QImage grey = board::simulation::liveFrame();
    // With seven bars across, 3/14 of the width is the middle of the second: 320 * 3 / 14 = 68.
    // Yellow has much red and little blue, so equal channels show that the colour is gone.
    const QRgb bar = grey.pixel(grey.width() * 3 / 14, 20); // the yellow bar
    EXPECT_EQ(qRed(bar), qBlue(bar)) << "no saturation leaves no colour";
    EXPECT_EQ(ZOV_SetVideoConfig(1, 1, 1, 0), 0);
    EXPECT_EQ(ZOV_GetVideoAdjustments(1), ZOV_GetDefaultAdjustment(1, 1, 1))
        << "another standard and input start from the factory values";
    EXPECT_EQ(ZOV_GetVideoAdjustments(3), ZOV_GetDefaultAdjustment(1, 1, 3));
    EXPECT_NE(board::simulation::liveFrame(), grey) << "PAL bars and the input's label";
}

TEST_F(BoardTest, KeyLetsLiveVideoThroughOnlyOnMaskedPixels) {
    ZOV_SetVideoWindow(0, 0, 64, 48, 1);
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    ZOV_CopyRect(0, 0, 64, 48, red.bits(), static_cast<int>(red.bytesPerLine()), 0);
    QImage blue(8, 48, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    ZOV_CopyRect(8, 0, 8, 48, blue.bits(), static_cast<int>(blue.bytesPerLine()), 0);
    // One bit stands for one pixel, so 95 bytes a row cover the 760 columns given to the load
    // call. Starting from 0xFF makes a 0x00 in the first byte proof that the build cleared it.
    std::vector<std::uint8_t> mask(286 * 95, 0xFF);
    ASSERT_EQ(ZOV_BuildKeyMask(0x0000FF, 0, 0, 64, 48, mask.data(), 95), 0);
    EXPECT_EQ(mask[0], 0x00) << "columns 0-7 are red";
    EXPECT_EQ(mask[1], 0xFF) << "columns 8-15 are the key colour";
    ZOV_LoadKeyMask(0, 0, 760, 285, 95, mask.data());
    ZOV_EnableKey(1);
    ZOV_VideoLive(1, 2);
    QWidget window;
    window.setGeometry(0, 0, 64, 48);
    board::BoardView view(&window);
    view.resize(64, 48);
    window.show();
    view.move(0, 0);
    const QImage shown = view.picture();
    const QImage live = board::simulation::liveFrame();
    // The window system may place the window elsewhere than asked, so the screen points (10, 30)
    // and (3, 30) are shifted by the view's real origin to find them in its picture.
    const QPoint origin = view.mapToGlobal(QPoint(0, 0));
    const QPoint keyed = QPoint(10, 30) - origin, plain = QPoint(3, 30) - origin;
    ASSERT_TRUE(shown.rect().contains(keyed) && shown.rect().contains(plain));
    EXPECT_EQ(shown.pixel(keyed), live.pixel(10, 30)) << "live video on a keyed pixel";
    EXPECT_EQ(shown.pixel(plain), qRgb(255, 0, 0)) << "the graphics elsewhere";
}

TEST_F(BoardTest, ViewShowsTheScreenUnderItsPlace) {
    QImage square(10, 10, QImage::Format_RGB32);
    square.fill(qRgb(0, 200, 0));
    QWidget window;
    window.setGeometry(200, 100, 120, 90);
    board::BoardView view(&window);
    view.setGeometry(0, 0, 120, 90);
    window.show();
    const QPoint origin = view.mapToGlobal(QPoint(0, 0));
    // The square covers the view's columns 30-39 and rows 20-29, so (35, 25) falls inside it and
    // (5, 5) on untouched screen.
    ZOV_CopyRect(origin.x() + 30, origin.y() + 20, 10, 10, square.bits(), static_cast<int>(square.bytesPerLine()), 0);
    const QImage shown = view.picture();
    EXPECT_EQ(shown.pixel(35, 25), qRgb(0, 200, 0));
    EXPECT_EQ(shown.pixel(5, 5), qRgb(0, 0, 0));
}

TEST_F(BoardTest, AutoWindowKeepsTheVideoOnTheClientArea) {
    QMainWindow window;
    auto *client = new QWidget;
    // The main window takes ownership through setCentralWidget, so the test does not delete the
    // widget.
    window.setCentralWidget(client);
    window.setGeometry(40, 60, 320, 240);
    window.show();
    ASSERT_EQ(ZOV_AutoWindow(&window, 0, 0, 0, 0, 0x0E8E), 0);
    std::int16_t rect[4] = {};
    auto videoRect = [&] {
        ZOV_GetVideoRect(2, rect);
        return QRect(rect[0], rect[1], rect[2], rect[3]);
    };
    EXPECT_EQ(videoRect(), QRect(client->mapToGlobal(QPoint(0, 0)), client->size()));
    window.setGeometry(100, 120, 400, 300);
    // Moves and resizes arrive as events, so the event loop has to run before the video rectangle
    // is read again.
    QTest::qWait(20);
    EXPECT_EQ(videoRect(), QRect(client->mapToGlobal(QPoint(0, 0)), client->size())) << "after a move and size";
    EXPECT_TRUE(window.windowHandle()->flags() & Qt::WindowStaysOnTopHint) << "flag bit 9";
    // A null window ends the following. The rectangle read next is the reference that the later
    // move must leave unchanged.
    ZOV_AutoWindow(nullptr, 0, 0, 0, 0, 0);
    const QRect detached = videoRect();
    window.move(300, 300);
    QTest::qWait(20);
    EXPECT_EQ(videoRect(), detached) << "detached";
}
