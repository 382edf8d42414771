// The display window: shown and hidden with live video, moved, titled, replaced by a window of
// the program's own; where the video goes in it (put and where); live video restarted when the
// window gets the focus; and the commands that need the window once it is closed.
#include "tests/programs/MCIZOV32/mcizov_fixture.h"

#include <QFocusEvent>

namespace orvessa::test {
namespace {

// Drives the driver with command strings and checks three things against each other: the text it
// answers, the Qt window on screen, and the state and recorded calls of the board library. SetUp
// opens the device as "v" for each test, so the test bodies use that alias at once. Several tests
// need the window shown first, because showing it is what starts live video.
class WindowTest : public McizovTest {
protected:
    void SetUp() override {
        McizovTest::SetUp();
        // A fatal failure here makes gtest skip the test body, so no command runs against an alias
        // that was never opened.
        ASSERT_EQ(send("open overlay alias v"), "1");
    }
};

TEST_F(WindowTest, HidingStopsLiveVideoAndOnlyTheFirstShowingStateStartsIt) {
    send("window v state show");
    EXPECT_TRUE(displayWindow()->isVisible());
    EXPECT_EQ(ZOV_GetLiveStatus(), 1);
    EXPECT_EQ(send("status v video"), "true");
    send("window v state hide");
    EXPECT_FALSE(displayWindow()->isVisible());
    EXPECT_EQ(ZOV_GetLiveStatus(), 0);
    EXPECT_EQ(send("status v video"), "false");
    // The second showing brings back the window but not the picture: the status stays 0 until
    // unfreeze sets it to 1.
    send("window v state show normal");
    EXPECT_TRUE(displayWindow()->isVisible());
    EXPECT_EQ(ZOV_GetLiveStatus(), 0) << "live video starts only at the first showing";
    send("unfreeze v");
    EXPECT_EQ(ZOV_GetLiveStatus(), 1);
}

TEST_F(WindowTest, TheWindowIsPlacedFrameIncludedAndTheVideoFollowsItsClientArea) {
    send("window v state show");
    send("window v at 0 0 640 480");
    EXPECT_EQ(displayWindow()->frameGeometry(), QRect(0, 0, 640, 480));
    EXPECT_EQ(videoRect(), clientArea());
    // QWidget::width() leaves the frame out while frameGeometry() includes it, so a framed window
    // placed at 640 wide must report less.
    EXPECT_LT(displayWindow()->width(), 640) << "the frame is part of the size";
    send("window v at 30 40 0 0");
    EXPECT_EQ(displayWindow()->frameGeometry(), QRect(30, 40, 640, 480)) << "a size of 0 x 0 keeps the size";
    EXPECT_EQ(videoRect(), clientArea());
    displayWindow()->move(100, 50);
    settle();
    EXPECT_EQ(videoRect(), clientArea());

    // The alias has to be free before the device is opened again with another style. Without a
    // frame the client area is the whole 640 x 480, so the video rectangle can be given as plain
    // numbers.
    send("close v");
    openShown(" style popup");
    send("window v at 0 0 640 480");
    EXPECT_EQ(videoRect(), (Rect{0, 0, 640, 480})) << "a window without a frame";
}

TEST_F(WindowTest, PutDestinationPlacesTheVideoAndWhereAnswersIt) {
    send("window v state show");
    displayWindow()->resize(320, 240);
    settle();
    // The commands count from the client area's corner, videoRect() in screen coordinates. "10 20
    // 100 80" is therefore expected at client.x + 10, client.y + 20, with its size unchanged.
    const Rect client = clientArea();
    EXPECT_EQ(send("where v destination"), "0 0 320 240");
    send("put v destination at 10 20 100 80");
    EXPECT_EQ(send("where v destination"), "10 20 100 80");
    EXPECT_EQ(send("status v autowin"), "6") << "the video is no longer sized to the window";
    EXPECT_EQ(videoRect(), (Rect{client.x + 10, client.y + 20, 100, 80}));

    // Emptying the trace lets the comparison below demand exactly one ZOV_AutoWindow call from the
    // put without a rectangle. Its mode 14 differs from the earlier 6 by the bit of value 8.
    board::clearCallTrace();
    send("put v destination");
    EXPECT_EQ(send("status v autowin"), "14");
    EXPECT_EQ(calls("ZOV_AutoWindow"), std::vector<std::string>{"ZOV_AutoWindow(1, 0, 0, 0, 0, 14)"});
    EXPECT_EQ(videoRect(), client);
    EXPECT_EQ(send("where v destination"), "0 0 320 240");
}

TEST_F(WindowTest, PutAndWhereOfSourceVideoAndSelectionBox) {
    send("put v source");
    EXPECT_EQ(send("where v source"), "0 0 640 480");
    send("put v source at 8 6 320 240");
    EXPECT_EQ(send("where v source"), "8 6 320 240");
    send("put v video");
    EXPECT_EQ(send("where v video"), "118 18 640 480");
    send("put v selbox at 1 2 3 4");
    EXPECT_EQ(send("where v selbox"), "1 2 3 4");
    // Without a rectangle the selection box goes back to all zeros, whereas the source above goes
    // to the full 640 x 480.
    send("put v selbox");
    EXPECT_EQ(send("where v selbox"), "0 0 0 0");
    EXPECT_EQ(error("put v frame"), mci::kErrorUnsupportedFunction);
    EXPECT_EQ(error("where v frame"), mci::kErrorUnsupportedFunction);
    EXPECT_EQ(error("put v at 1 2 3 4"), mci::kErrorMissingParameter);
    EXPECT_EQ(error("where v"), mci::kErrorMissingParameter);
}

TEST_F(WindowTest, TheProgramsOwnWindowCanShowTheVideo) {
    QWidget own;
    // setGeometry() excludes the frame, so the video must match these four numbers exactly.
    own.setGeometry(300, 200, 200, 150);
    own.show();
    send("window v handle " + std::to_string(mci::windowHandle(&own)));
    EXPECT_EQ(displayWindow(), &own);
    EXPECT_EQ(videoRect(), (Rect{300, 200, 200, 150}));
    send("window v text Camera");
    EXPECT_EQ(own.windowTitle(), "Camera");
    EXPECT_EQ(send("info v text"), "Camera");
    // A refused handle must leave the window chosen before in use.
    EXPECT_EQ(error("window v handle 987654"), mci::kErrorNoWindow);
    EXPECT_EQ(displayWindow(), &own);
    // Also detaches the driver from `own`, which is destroyed at the end of this body, before the
    // fixture's tear-down.
    send("window v handle default");
    EXPECT_EQ(displayWindow()->objectName(), "MCISPARVEL");
}

TEST_F(WindowTest, TheTitleIsCutAt255Characters) {
    send("window v text \"" + std::string(300, 'T') + "\"");
    EXPECT_EQ(displayWindow()->windowTitle().size(), 255);
    // 512 bytes hold 256 wide characters, just enough for 255 and a terminator; 64 bytes hold 32,
    // which leaves 31.
    EXPECT_EQ(send("info v text", 512), std::string(255, 'T'));
    EXPECT_EQ(send("info v text", 64), std::string(31, 'T')) << "half the room, as wide text";
}

TEST_F(WindowTest, TheFocusRestartsLiveVideoThatTheBoardStopped) {
    send("window v state show");
    ZOV_VideoLive(0, 2); // another program took the board
    QFocusEvent focus(QEvent::FocusIn);
    // sendEvent() calls the handler directly, so the test doesn't depend on the desktop really
    // granting focus.
    QCoreApplication::sendEvent(displayWindow(), &focus);
    EXPECT_EQ(ZOV_GetLiveStatus(), 1);
    // This stop goes through the driver's own command, unlike the direct board call above, and so
    // the focus must not undo it.
    send("freeze v");
    QFocusEvent again(QEvent::FocusIn);
    QCoreApplication::sendEvent(displayWindow(), &again);
    EXPECT_EQ(ZOV_GetLiveStatus(), 0) << "frozen video stays frozen";
}

TEST_F(WindowTest, StretchAndFixedScaleTheVideoOrNot) {
    send("window v fixed");
    // Only the last argument may change between fixed and stretch, 0 then 1; the rectangle stays
    // the same. back() needs at least one recorded call.
    EXPECT_EQ(calls("ZOV_SetVideoWindow").back(), "ZOV_SetVideoWindow(184, 144, 272, 204, 0)");
    send("window v stretch");
    EXPECT_EQ(calls("ZOV_SetVideoWindow").back(), "ZOV_SetVideoWindow(184, 144, 272, 204, 1)");
    EXPECT_EQ(error("window v"), mci::kErrorMissingParameter);
}

TEST_F(WindowTest, WithItsWindowClosedTheCommandsThatNeedItAnswer346AndNotifyNothing) {
    displayWindow()->close();
    settle();
    EXPECT_TRUE(videoWindows().empty());
    // Declared before the target because its callback counts through a reference.
    int notices = 0;
    mci::NotifyTarget target([&](unsigned, mci::NotifyStatus) { ++notices; });
    for (const char *command : {"freeze v notify", "unfreeze v notify", "put v destination notify",
                                "where v destination notify", "window v state show notify",
                                "load v picture.bmp notify", "save v picture.bmp notify"}) {
        std::string answer;
        EXPECT_EQ(mci::sendString(command, &answer, 256, target.handle()), mci::kErrorNoWindow) << command;
    }
    // Checked before the set command, so that the 1 expected afterwards can only come from that
    // command.
    EXPECT_EQ(notices, 0);
    std::string answer;
    EXPECT_EQ(mci::sendString("set v video on notify", &answer, 256, target.handle()), mci::kErrorNoWindow);
    EXPECT_EQ(notices, 1) << "set answers it itself, and notifies";
    // The device itself is still open: a setting that needs no window is answered as usual.
    EXPECT_EQ(send("status v hue"), "128");
}

} // namespace
} // namespace orvessa::test
