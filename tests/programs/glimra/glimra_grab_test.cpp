// Grabbing into the frame buffer (from the capture surface, or from the screen when the board
// refuses one), lines in and out of it with grey mode and clipping, the trigger wait, and live
// video over the host window.
#include "tests/programs/glimra/glimra_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <chrono>
#include <thread>
#include <QWidget>

using namespace orvessa;
using orvessa::test::PluginTest;

namespace {

// Settings that make the board refuse a capture surface, so that a grab has to take the path that
// reads the screen.
const std::string kScreenReading = test::kWideDisplay + "[Faults]\nCaptureRefused=1\n";

// Row y of the board's screen (32 bits: blue, green, red, unused) as red, green, blue bytes.
std::vector<std::uint8_t> screenRow(int y, int width) {
    // Four bytes per pixel are right only on a 32-bit display, so a test that calls this has to
    // start with that depth.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * 4);
    // The last argument picks the surface: 1 reads the screen here, 2 reads the capture surface in
    // captureRow, and 0 writes to the screen in the pixel depth test.
    ZOV_CopyRect(0, y, width, 1, pixels.data(), 0, 1);
    std::vector<std::uint8_t> out;
    // Pixel 1 occupies bytes 4 to 7: bytes 6, 5 and 4 are appended in that order and byte 7 is
    // dropped.
    for (int x = 0; x < width; ++x)
        out.insert(out.end(), {pixels[4 * x + 2], pixels[4 * x + 1], pixels[4 * x]});
    return out;
}

// Row y of the capture surface (24 bits: blue, green, red) as red, green, blue bytes.
std::vector<std::uint8_t> captureRow(int y, int width) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * 3);
    ZOV_CopyRect(0, y, width, 1, pixels.data(), 0, 2);
    // Swapping the outer two bytes in place is enough, since green is in the middle in both
    // orders.
    for (int x = 0; x < width; ++x)
        std::swap(pixels[3 * x], pixels[3 * x + 2]);
    return pixels;
}

// An event filter that counts the key presses reaching the object it is installed on, which tells
// a test when the host gets its key.
class KeyCounter : public QObject {
public:
    int keys = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::KeyPress)
            ++keys;
        // False lets the event go on to the window; true would swallow it, and the count would no
        // longer stand for a key the host received.
        return false;
    }
};

} // namespace

TEST_F(PluginTest, SnapTakesTheFrameFromTheCaptureSurface) {
    for (const char *build : {test::kGlimra32, test::kGlimraNT}) {
        start(build);
        control(6, 1);
        factoryAdjustments();
        // Drops the calls made so far, so that at(0) below means the first call of the grab
        // itself.
        board::clearCallTrace();
        plugin().AcqSnap();
        EXPECT_EQ(calls("ZOV_AllocCapture").at(0).text(), "ZOV_AllocCapture(760, 570, 24, 1)") << build;
        EXPECT_EQ(calls("ZOV_WaitFields").at(0).text(), "ZOV_WaitFields(6)") << build;
        // Counted before captureRow runs below, because that helper calls ZOV_CopyRect too.
        EXPECT_EQ(calls("ZOV_CopyRect").size(), 570u) << build << ": a row at a time";
        for (const int y : {0, 100, 300, 569})
            EXPECT_EQ(row(y), captureRow(y, 760)) << build << ": row " << y;
        EXPECT_EQ(ZOV_GetLiveStatus(), 0) << build << ": without pass-through the board shows the grab";
    }
}

TEST_F(PluginTest, WhenTheBoardRefusesACaptureSurfaceTheScreenIsRead) {
    start(test::kGlimra32, kScreenReading);
    // Puts the video window somewhere else first, so that the move to 0, 0 seen in the trace can
    // only come from the grab.
    ZOV_SetVideoWindow(200, 100, 320, 240, 1);
    board::clearCallTrace();
    plugin().AcqSnap();
    const std::string trace = joined(traceText());
    // The two lines are searched for as one string, so the window has to be set directly after the
    // refused allocation with no board call between them.
    EXPECT_NE(trace.find("ZOV_AllocCapture(640, 480, 24, 1)\nZOV_SetVideoWindow(0, 0, 640, 480, 1)\n"),
              std::string::npos)
        << "the video window on the preview window\n" << trace;
    // The trace text leaves out the pixel pointer, which is why six values stand for seven
    // arguments.
    EXPECT_EQ(calls("ZOV_CopyRect").at(0).text(), "ZOV_CopyRect(0, 0, 640, 1, 0, 1)");
    for (const int y : {0, 240, 479})
        EXPECT_EQ(row(y), screenRow(y, 640)) << "row " << y;
    // The test has no pointer to the preview window, so it goes through all the top-level widgets
    // of the application.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << "the preview window is hidden again";
    // Qt keeps override cursors on a stack; null means that each one set during the grab was also
    // restored.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is shown again";
}

TEST_F(PluginTest, ScreenPixelsOfEachDepthBecomeRedGreenBlueBytes) {
    struct Case {
        int depth;
        std::vector<std::uint8_t> screen; // one pixel as the display keeps it
        std::vector<std::uint8_t> frame;  // red, green, blue
    };
    // Pixels of 15 and 16 bits are stored low byte first. {0x00, 0x30} is 0x3000, a red field of
    // 12 in five bits, expected as 97 where a plain shift by three gives 96. {0x00, 0x04} is
    // 0x0400, a green field of 32 in six bits, expected as 130 where a shift by two gives 128.
    // Full fields have to reach 255.
    const Case cases[] = {
        {15, {0xFF, 0x7F}, {255, 255, 255}}, {15, {0x00, 0x7C}, {255, 0, 0}},  {15, {0x00, 0x30}, {97, 0, 0}},
        {15, {0x1F, 0x00}, {0, 0, 255}},     {16, {0xE0, 0x07}, {0, 255, 0}},  {16, {0x00, 0x04}, {0, 130, 0}},
        {16, {0x00, 0xF8}, {255, 0, 0}},     {16, {0xFF, 0xFF}, {255, 255, 255}},
        {24, {0x10, 0x20, 0x30}, {0x30, 0x20, 0x10}}, {32, {0x10, 0x20, 0x30, 0xFF}, {0x30, 0x20, 0x10}},
    };
    for (const Case &c : cases) {
        start(test::kGlimra32, "[Display]\nWidth=1024\nHeight=768\nDepth=" + std::to_string(c.depth) +
                                   "\n[Faults]\nCaptureRefused=1\n");
        // The table is const, so a copy supplies the writable pointer that ZOV_CopyRect takes.
        std::vector<std::uint8_t> screen = c.screen;
        // Writes the one pixel at column 5, row 7 of the screen. The grab reads the screen from
        // its top-left corner, so the same position is looked up in the frame below.
        ZOV_CopyRect(5, 7, 1, 1, screen.data(), 0, 0);
        // The key on without a mask: the grab leaves the screen as it is.
        ZOV_EnableKey(1);
        plugin().AcqSnap();
        EXPECT_EQ(row(7, 5, 1), c.frame) << c.depth << "-bit pixel " << int(c.screen[0]) << ", " << int(c.screen[1]);
    }
}

TEST_F(PluginTest, GreyModeGivesTheLuminanceOfEachPixel) {
    start();
    const std::vector<std::uint8_t> pixels = {0, 255, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255, 10, 20, 30};
    plugin().AcqPutLine(100, 200, 5, pixels.data());
    EXPECT_EQ(row(200, 100, 5), pixels) << "colour lines give the pixels as they were put";
    // The line is not put again: the buffer keeps its colours and the mode acts when a line is
    // read. Fractions are dropped, so green gives 255 * 587 / 1000 = 149.685, hence 149, and the
    // pixel 10, 20, 30 gives 18.15, hence 18.
    control(13, 1);
    EXPECT_EQ(row(200, 100, 5), (std::vector<std::uint8_t>{149, 76, 29, 255, 18}))
        << "green 587, red 299, blue 114 per 1000";
}

TEST_F(PluginTest, LinesAreClippedToTheFrameBuffer) {
    start();
    // Twenty pixels of three bytes. From column 750 only ten of them fit before the buffer ends at
    // column 759, although the frame itself is 640 wide after start().
    std::vector<std::uint8_t> ones(60, 1);
    plugin().AcqPutLine(750, 5, 20, ones.data());
    EXPECT_EQ(row(6, 0, 10), std::vector<std::uint8_t>(30, 0)) << "nothing ran on into the next row";
    std::vector<std::uint8_t> got(60, 0xEE);
    plugin().AcqGetLine(750, 5, 20, got.data());
    // The ten pixels inside the buffer fill the first 30 bytes; the 0xEE filling shows which bytes
    // were never written.
    EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.begin() + 30), std::vector<std::uint8_t>(30, 1));
    EXPECT_EQ(std::vector<std::uint8_t>(got.begin() + 30, got.end()), std::vector<std::uint8_t>(30, 0xEE))
        << "past column 759 the host's buffer is left alone";
    // Each start lies just outside one edge. A line starting at column -3 would reach column 0
    // with its fourth pixel, yet it is dropped whole: only the right end of a line is clipped.
    for (const auto &[x, y] : {std::pair{0, 570}, std::pair{0, -1}, std::pair{-3, 0}, std::pair{760, 0}}) {
        std::vector<std::uint8_t> untouched(12, 0xEE);
        plugin().AcqPutLine(x, y, 4, ones.data());
        plugin().AcqGetLine(x, y, 4, untouched.data());
        EXPECT_EQ(untouched, std::vector<std::uint8_t>(12, 0xEE)) << "line at " << x << ", " << y;
    }
    plugin().AcqClearScreen();
    EXPECT_EQ(row(5, 750, 10), std::vector<std::uint8_t>(30, 0));
}

TEST_F(PluginTest, CallsBeforeOpeningDoNothing) {
    // Loads the library without calling AcqOpen, unlike start().
    load();
    std::vector<std::uint8_t> line(12, 0xEE);
    // A value that no size can have, so a write by a refused call would show.
    std::int32_t w = -5, h = -5;
    plugin().AcqSnap();
    plugin().AcqGetLine(0, 0, 4, line.data());
    plugin().AcqHardPassThruPaint(nullptr, 0, 0, 320, 240);
    plugin().AcqFreeze();
    EXPECT_EQ(plugin().AcqHardPassThruOpen(&w, &h), 1);
    EXPECT_EQ(plugin().AcqSoftPassThruOpen(0, 0, &w, &h), 1);
    EXPECT_EQ(plugin().AcqGetImage(-1), -1);
    EXPECT_EQ(plugin().AcqAdd(2, 2, nullptr), -1);
    EXPECT_EQ(plugin().AcqTimeLapse("x", 1, 1, 2, nullptr, nullptr, 0), 1);
    EXPECT_EQ(line, std::vector<std::uint8_t>(12, 0xEE));
    EXPECT_EQ(w, -5);
    // Checked before control() is called, so it covers the refused calls alone.
    EXPECT_TRUE(board::callTrace().empty()) << joined(traceText());
    EXPECT_EQ(control(0), 640) << "control answers before the open";
}

TEST_F(PluginTest, TriggerWaitEndsOnTheRemoteSwitch) {
    start(test::kGlimra32, test::kWideDisplay, "[Options]\nSerialBaseIO=0x300\n");
    // The first grab runs with the wait off, to show that the switch is not polled by default.
    plugin().AcqSnap();
    EXPECT_TRUE(calls("ZOV_CheckSwitch").empty()) << "no wait unless asked for";
    control(12, 1);
    // Another program presses the switch while the plug-in waits.
    board::clearCallTrace();
    // AcqSnap blocks this thread until the switch is pressed, so the press has to come from
    // another one. The delay lets the polling begin first; an earlier press could end the wait at
    // the first poll and fail the count below.
    std::thread presser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        board::simulation::pressRemoteSwitch(0x300);
    });
    plugin().AcqSnap();
    // Joined before the assertion, which may return from the test: destroying a thread that is
    // still joinable ends the process.
    presser.join();
    const auto polls = calls("ZOV_CheckSwitch");
    ASSERT_GE(polls.size(), 2u) << "polled until pressed";
    // The address is traced in decimal: 0x300 is 768.
    EXPECT_EQ(polls.back().text(), "ZOV_CheckSwitch(768, 0)");
    EXPECT_EQ(calls("ZOV_VideoGrab").size(), 1u) << "then grabbed";
}

TEST_F(PluginTest, TriggerWaitEndsOnAKeyThatStillReachesTheHost) {
    for (const char *build : {test::kGlimra32, test::kGlimraNT}) {
        start(build);
        control(12, 1);
        KeyCounter counter;
        host->window().installEventFilter(&counter);
        // Posted, not sent: the key stays in the event queue, where the wait can find it, and Qt
        // takes over the event object. Sending would deliver it before the grab even started.
        QCoreApplication::postEvent(&host->window(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier));
        plugin().AcqSnap();
        EXPECT_EQ(calls("ZOV_VideoGrab").size(), 1u) << build << ": the key ended the wait";
        EXPECT_EQ(counter.keys, 0) << build << ": the key waits for the host until the grab is done";
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.keys, 1) << build << ": the host got its key";
        host->window().removeEventFilter(&counter);
    }
}

TEST_F(PluginTest, PassThroughShowsLiveVideoOverTheHostWindow) {
    start();
    QWidget &window = host->window();
    window.move(100, 80);
    window.show();
    std::int32_t w = 0, h = 0;
    ASSERT_EQ(plugin().AcqHardPassThruOpen(&w, &h), 0);
    board::clearCallTrace();
    plugin().AcqHardPassThruPaint(nullptr, 10, 20, w, h);
    // The whole trace is compared, so the order of the three calls counts and an extra call fails
    // the test.
    EXPECT_EQ(joined(traceText()), "ZOV_SetVideoWindow(0, 0, 320, 240, 1)\nZOV_AutoWindow(1, 10, 20, 0, 0, 1158)\n"
                                   "ZOV_VideoLive(1, 2)\n");
    const QPoint origin = window.mapToGlobal(QPoint(10, 20));
    std::int16_t video[4] = {};
    ZOV_GetVideoRect(2, video);
    EXPECT_EQ(QPoint(video[0], video[1]), origin) << "the video on the host window's client area";
    EXPECT_EQ(ZOV_GetLiveStatus(), 1);
    board::clearCallTrace();
    plugin().AcqHardPassThruPaint(nullptr, 10, 20, w, h);
    EXPECT_EQ(joined(traceText()), "ZOV_VideoLive(1, 2)\n") << "already passing through";

    plugin().AcqSnap();
    std::int16_t after[4] = {};
    ZOV_GetVideoRect(2, after);
    // Copied into vectors because comparing the arrays themselves would compare their addresses.
    EXPECT_EQ(std::vector<int>(after, after + 4), std::vector<int>(video, video + 4)) << "back where it was";
    EXPECT_EQ(ZOV_GetLiveStatus(), 1) << "live again after the grab";
    // The second paint made no such call after the trace was cleared, so this one comes from the
    // grab, which attaches the video to the window again.
    EXPECT_EQ(calls("ZOV_AutoWindow").back().text(), "ZOV_AutoWindow(1, 10, 20, 0, 0, 1158)");
    window.move(150, 90);
    // Delivers the pending window events; no paint call is made, so the video has to follow the
    // move without one.
    QCoreApplication::processEvents();
    ZOV_GetVideoRect(2, after);
    EXPECT_EQ(QPoint(after[0], after[1]), window.mapToGlobal(QPoint(10, 20))) << "and it follows the window";

    plugin().AcqFreeze();
    EXPECT_EQ(ZOV_GetLiveStatus(), 0);
    EXPECT_EQ(calls("ZOV_AutoWindow").back().text(), "ZOV_AutoWindow(0, 0, 0, 0, 0, 0)");
}

TEST_F(PluginTest, OlderBuildFreezeKeepsLiveVideoAndCloseStaysAttached) {
    start(test::kGlimraNT);
    host->window().show();
    plugin().AcqHardPassThruPaint(nullptr, 0, 0, 320, 240);
    EXPECT_EQ(calls("ZOV_AutoWindow").back().text(), "ZOV_AutoWindow(1, 0, 0, 0, 0, 134)");
    plugin().AcqFreeze();
    EXPECT_EQ(ZOV_GetLiveStatus(), 1) << "the older build's freeze does nothing";
    // Cleared so that the empty list below speaks for the close alone and not for the paint.
    board::clearCallTrace();
    plugin().AcqHardPassThruClose();
    EXPECT_EQ(ZOV_GetLiveStatus(), 0);
    EXPECT_TRUE(calls("ZOV_AutoWindow").empty()) << "the video stays attached";
}

TEST_F(PluginTest, PassThroughSizeOnANarrowScreen) {
    start(test::kGlimra32, "[Display]\nWidth=640\nHeight=480\nDepth=32\n", "[Lumetra]\nPreviewSize=600\n");
    std::int32_t w = 0, h = 0;
    plugin().AcqHardPassThruOpen(&w, &h);
    // A size of 600 in the shape of 4 to 3 would be 600 by 450; on this 640-wide screen the answer
    // is smaller but keeps the shape.
    EXPECT_EQ(std::pair(w, h), std::pair(480, 360));
}

TEST_F(PluginTest, EightBitDisplayRealizesThePaletteForTheHostWindow) {
    start(test::kGlimra32, "[Display]\nWidth=1024\nHeight=768\nDepth=8\n");
    plugin().AcqHardPassThruPaint(nullptr, 0, 0, 320, 240);
    std::vector<std::string> modes;
    for (const auto &e : calls("ZOV_SetPalette"))
        modes.push_back(e.text());
    // Comparing the list as a whole fixes both the number of palette calls and their order.
    EXPECT_EQ(modes, (std::vector<std::string>{"ZOV_SetPalette(0)", "ZOV_SetPalette(3)", "ZOV_SetPalette(3)"}));
}
