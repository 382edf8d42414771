// The grab application at work: its defaults, grab and live, the order of the board calls a grab
// makes, the remote switch, an empty client area, the window kept on the screen, exit.
#include "tests/board/zog_fixture.h"

#include <QMenuBar>
#include <QWindow>
#include <algorithm>

using namespace orvessa;
using orvessa::test::ZogTest;

namespace {

// The position of the first trace line starting with text at or after from; -1 when none.
int find(const std::vector<std::string> &trace, const std::string &text, int from = 0) {
    // rfind with position 0 matches only at the start of a line, so "ZOV_VideoGrab" finds that
    // call whatever its arguments are. from must not be negative, as it becomes an unsigned index.
    for (int i = from; i < static_cast<int>(trace.size()); ++i)
        if (trace[static_cast<std::size_t>(i)].rfind(text, 0) == 0)
            return i;
    return -1;
}

std::string joined(const std::vector<std::string> &trace) {
    std::string out;
    for (const auto &line : trace)
        out += line + "\n";
    return out;
}

} // namespace

TEST_F(ZogTest, StartsLiveWithItsDefaults) {
    ASSERT_TRUE(startZog());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(frame().windowTitle().toStdString(), "Sparvel ZOG 320x240");
    EXPECT_EQ(frame().GrabItemText(), "&Grab");
    EXPECT_EQ(frame().menuBar()->actions().at(4), frame().menuAction(4010)) << "the grab item at position 4";
    EXPECT_TRUE(session().live);
    EXPECT_EQ(ZOV_GetLiveStatus(), 1);
    EXPECT_TRUE(frame().menuAction(4021)->isEnabled()) << "every item offered";
    EXPECT_TRUE(frame().menuAction(4027)->isEnabled());
    // ZOV_GetVideoRect fills in x, y, width and height, in screen coordinates; the client's corner
    // is therefore mapped to the screen before the two are compared.
    std::int16_t video[4] = {};
    ZOV_GetVideoRect(2, video);
    const QPoint client = frame().View()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(QRect(video[0], video[1], video[2], video[3]), QRect(client, QSize(320, 240)))
        << "the video window is the client area";
    EXPECT_EQ(frame().frameGeometry().topLeft(), QPoint(8, 8));
}

TEST_F(ZogTest, GrabFreezesTheFrameUnderTheClientAreaAndGrabAgainGoesLive) {
    ASSERT_TRUE(startZog());
    command(4010);
    // Taking the expected frame after the grab works because the board runs on the virtual clock,
    // which does not move on with real time.
    const QImage expected = board::simulation::liveFrame(); // the camera's picture at the grab's time
    EXPECT_FALSE(session().live);
    EXPECT_EQ(frame().GrabItemText(), "&Live");
    EXPECT_EQ(frame().menuBar()->actions().at(4)->text(), "&Live");
    ASSERT_EQ(session().pictureWidth, 320);
    ASSERT_EQ(session().pictureHeight, 240);
    // Only the first 320 * 240 * 4 bytes of the buffer are looked at; it is larger than this
    // picture.
    const QImage frozen(session().frozen.data(), 320, 240, 320 * 4, QImage::Format_RGB32);
    EXPECT_EQ(frozen, expected) << "the buffer holds the camera frame";
    EXPECT_EQ(frame().View()->picture(), expected) << "and the window shows it";
    command(4010);
    EXPECT_TRUE(session().live);
    EXPECT_EQ(frame().GrabItemText(), "&Grab");
    EXPECT_EQ(ZOV_GetLiveStatus(), 1);
}

TEST_F(ZogTest, FrozenBufferHoldsTheDisplaysPixels) {
    for (int depth : {8, 15, 16, 24}) {
        ASSERT_TRUE(startZog("", "[Display]\nWidth=1024\nHeight=768\nDepth=" + std::to_string(depth) + "\n"))
            << depth;
        command(4010);
        // Rounds up to whole bytes: 15 bits give 22 / 8 = 2, 16 give 2, 24 give 3 and 8 give 1.
        const int bpp = (depth + 7) / 8;
        const zog::ZogRect v = session().video;
        std::vector<std::uint8_t> screen(static_cast<std::size_t>(v.width * v.height * bpp));
        ZOV_CopyRect(v.x, v.y, v.width, v.height, screen.data(), 0, 1);
        // The buffer has room for the largest picture, 760x570, whatever the size of the grab.
        // Only its size in bytes depends on the display's depth.
        ASSERT_EQ(session().frozen.size(), static_cast<std::size_t>(760 * 570 * bpp)) << depth;
        // The comparison ends with the screen copy, so the unused rest of the buffer does not
        // matter.
        EXPECT_TRUE(std::equal(screen.begin(), screen.end(), session().frozen.begin())) << depth << " bits";
        program.reset();
    }
}

TEST_F(ZogTest, FrozenPictureIsRepaintedWhereTheWindowWentTo) {
    ASSERT_TRUE(startZog());
    command(4010);
    // A copy of the picture's part of the buffer, taken before the move so that later changes to
    // the buffer cannot reach it.
    const std::vector<std::uint8_t> picture(session().frozen.begin(), session().frozen.begin() + 320 * 240 * 4);
    QApplication::setActiveWindow(&frame());
    frame().move(frame().x() + 200, frame().y() + 100);
    settle();
    frame().View()->repaint();
    // The rectangle is read only after settle has delivered the move, otherwise the copy would
    // come from the old place on the screen.
    const zog::ZogRect v = session().video;
    std::vector<std::uint8_t> screen(320 * 240 * 4);
    ZOV_CopyRect(v.x, v.y, 320, 240, screen.data(), 0, 1);
    EXPECT_EQ(screen, picture) << "the frozen picture at the client area's new place";
    EXPECT_FALSE(session().live) << "a move leaves the picture frozen";
}

TEST_F(ZogTest, AWindowAskedLargerThanTheLargestPictureIsHeldToIt) {
    // The screen has room for the 1000x800 window asked for, so it must be the picture limit that
    // holds it back. No video standard is set, and the limit is then 640x480.
    ASSERT_TRUE(startZog("[Window]\nWinX=0\nWinY=0\nWinWidth=1000\nWinHeight=800\n",
                         "[Display]\nWidth=1280\nHeight=1024\nDepth=32\n"));
    EXPECT_LE(frame().ClientOnScreen().width, 640);
    EXPECT_LE(frame().ClientOnScreen().height, 480);
    command(4010);
    EXPECT_LE(session().pictureWidth * session().pictureHeight, 760 * 570) << "the grab fits the buffer";
}

TEST_F(ZogTest, GrabCallsTheBoardInItsOrder) {
    struct Case {
        const char *name, *ini;
        std::vector<std::string> order; // lines in this order between the grab's first and last call
        long long align, mode;
    };
    // Each row pairs settings with the calls they must cause and the two arguments of
    // ZOV_VideoGrab. The mode has 0x4000 set in every row; a custom type of 7 makes it 0x4007,
    // strobe makes it 0x4006, and field replication adds 0x8000 to give 0xC007.
    const Case cases[] = {
        {"grab levels differ",
         "[VideoInput]\nBrightness=30\nContrast=31\n[Flash]\nBrightness=20\nContrast=25\n",
         {"ZOV_SetVideoAdjustments(2, 20)", "ZOV_SetVideoAdjustments(3, 25)", "ZOV_WaitMS(32)", "ZOV_VideoGrab",
          "ZOV_CopyRect", "ZOV_SetVideoAdjustments(2, 30)", "ZOV_SetVideoAdjustments(3, 31)"},
         2, 0x4000},
        {"custom flash type 7", "[Flash]\nType=2\nCustomFlashType=7\nAlign=1\n",
         {"ZOV_WaitMS(32)", "ZOV_VideoGrab", "ZOV_CopyRect"}, 1, 0x4007},
        {"field replication", "[Flash]\nType=2\nCustomFlashType=7\n[Options]\nFieldReplicate=1\n",
         {"ZOV_VideoGrab"}, 2, 0xC007},
        {"strobe", "[Flash]\nType=3\n", {"ZOV_VideoGrab"}, 2, 0x4006},
        {"LTE camera", "[Flash]\nAlign=2\n[Config]\nEnableLTE=1\nLTE=400\n", {"ZOV_VideoGrab"}, 0x4002, 0x4000},
        {"iris", "[VideoInput]\nIris=100\n[Flash]\nIris=300\nIrisDelay=150\n",
         {"ZOV_SetIrisLevel(300)", "ZOV_WaitMS(150)", "ZOV_VideoGrab", "ZOV_CopyRect", "ZOV_SetIrisLevel(100)"}, 2,
         0x4000},
    };
    for (const Case &c : cases) {
        const bool iris = std::string(c.name) == "iris";
        std::string simulation = test::kDisplay32;
        // Only the iris row needs another board configuration; the others run on the plain 32-bit
        // display.
        if (iris)
            simulation += "[Record]\nBoardConfig=0x18\n";
        ASSERT_TRUE(startZog(c.ini, simulation)) << c.name;
        // Starting up makes board calls too, and these must not be mistaken for the grab's.
        board::clearCallTrace();
        command(4010);
        const auto trace = traceText();
        int at = 0;
        for (const std::string &line : c.order) {
            // Each search begins at the line found last, which enforces the order while allowing
            // other calls in between. A row must not list the same text twice running, since both
            // would match one line.
            at = find(trace, line, at);
            ASSERT_GE(at, 0) << c.name << ": " << line << " missing or out of order in\n" << joined(trace);
        }
        const auto grabs = calls("ZOV_VideoGrab");
        ASSERT_EQ(grabs.size(), 1u) << c.name;
        EXPECT_EQ(grabs[0].args[0], c.align) << c.name;
        EXPECT_EQ(grabs[0].args[1], c.mode) << c.name;
        // Without flash levels of its own a grab must not touch the adjustments at all, neither
        // before nor after.
        if (std::string(c.name) == "custom flash type 7") {
            EXPECT_EQ(find(trace, "ZOV_SetVideoAdjustments"), -1) << "grab levels as the live ones: none set";
        }
        if (std::string(c.name) == "LTE camera") {
            // 4027 writes the settings to ZOG.INI. The grab was given 0x4002, but that added bit
            // must not find its way into the stored Align.
            command(4027);
            EXPECT_NE(test::readFile(zogIniPath()).find("Align=2"), std::string::npos) << "the setting keeps 2";
        }
        program.reset();
        // startZog leaves an existing ZOG.INI alone when it is given no settings, so the file is
        // removed to keep one case's settings from outliving it.
        std::filesystem::remove(zogIniPath());
    }
}

TEST_F(ZogTest, GoingLiveWithTheLteCameraSetsItsPulseFirst) {
    ASSERT_TRUE(startZog("[Config]\nEnableLTE=1\nLTE=400\n"));
    command(4010);
    board::clearCallTrace();
    // The picture is frozen, so this second 4010 goes live, and the cleared trace holds only what
    // that takes.
    command(4010);
    const auto trace = traceText();
    const int pulse = find(trace, "ZOV_SetMiscParm(13, 400)"), live = find(trace, "ZOV_VideoLive(1, 2)");
    ASSERT_GE(pulse, 0) << joined(trace);
    // This also fails when the live call is missing, because find then gives -1 and pulse is at
    // least 0.
    EXPECT_GT(live, pulse) << joined(trace);
}

TEST_F(ZogTest, RemoteSwitchGrabs) {
    ASSERT_TRUE(startZog("[Options]\nCheckSwitch=1\nSerialBaseIO=0x240\n"));
    ASSERT_TRUE(board::simulation::pressRemoteSwitch(0x240));
    // qWaitFor keeps the event loop running in real time, which the polling needs in order to
    // notice the press.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session().live; }, 2000)) << "a press grabs";
    EXPECT_FALSE(session().SwitchPollingActive()) << "polling rests after a press";
    // This press comes during the pause. It must have no effect after 300 ms, yet it is not lost:
    // the wait below sees it taken once polling resumes.
    ASSERT_TRUE(board::simulation::pressRemoteSwitch(0x240));
    QTest::qWait(300);
    EXPECT_FALSE(session().live) << "a press within the second is not taken yet";
    EXPECT_TRUE(QTest::qWaitFor([&] { return session().live; }, 3000)) << "then the next press goes live";
}

TEST_F(ZogTest, OemSwitchPressWhileFrozenGoesLiveThenGrabsAFreshFrame) {
    ASSERT_TRUE(startZog("[Options]\nCheckSwitch=1\n[Config]\nOEMType=2\n"));
    EXPECT_EQ(frame().View()->size(), QSize(640, 480)) << "OEM start-up window";
    EXPECT_EQ(frame().frameGeometry().topLeft(), QPoint(0, 0));
    command(4010);
    ASSERT_FALSE(session().live);
    // A copy, since the next grab writes new pixels into the session's buffer.
    const std::vector<std::uint8_t> first = session().frozen;
    // Without this step of the virtual clock the second grab would show the same frame and the
    // check for a difference would fail.
    ZOV_WaitMS(700); // the stripe moves on
    board::clearCallTrace();
    ASSERT_TRUE(board::simulation::pressRemoteSwitch(0x200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls("ZOV_VideoGrab").empty(); }, 2000));
    const auto trace = traceText();
    const int live = find(trace, "ZOV_VideoLive(1, 2)"), grab = find(trace, "ZOV_VideoGrab");
    ASSERT_GE(live, 0) << joined(trace);
    // A single press does both steps here, unlike the ordinary switch above, where each press only
    // changes from live to frozen or back.
    EXPECT_GT(grab, live) << "live first, then the grab:\n" << joined(trace);
    EXPECT_FALSE(session().live) << "a fresh frozen frame";
    EXPECT_NE(session().frozen, first) << "the new frame differs from the old one";
    EXPECT_TRUE(session().SwitchPollingActive()) << "OEM switches poll on without a pause";
}

TEST_F(ZogTest, EmptyClientAreaRecordsSixteenByOneAtTheWindow) {
    ASSERT_TRUE(startZog());
    // Taking away exactly the view's height leaves the menu and the frame but a client area zero
    // pixels high.
    frame().resize(frame().width(), frame().height() - frame().View()->height());
    settle();
    ASSERT_EQ(frame().ClientOnScreen().height, 0);
    const auto outer = frame().frameGeometry();
    // The rectangle starts at the outer frame's corner, not the client's, and has the fixed size
    // of 16x1.
    EXPECT_EQ(session().video, (zog::ZogRect{outer.x(), outer.y(), 16, 1}));
    std::int16_t video[4] = {};
    ZOV_GetVideoRect(2, video);
    EXPECT_EQ(QRect(video[0], video[1], video[2], video[3]), QRect(outer.x(), outer.y(), 16, 1))
        << "the video goes there rather than nowhere";
}

TEST_F(ZogTest, WindowIsPutBackWhenMovedOffTheScreenAndAlignedOtherwise) {
    ASSERT_TRUE(startZog());
    const QRect before = frame().frameGeometry();
    frame().move(-40, 20);
    settle();
    EXPECT_EQ(frame().frameGeometry(), before) << "refused";
    // A move and a size in one step: both refused, the window keeps its size too.
    frame().setGeometry(QRect(QPoint(-40, 20), frame().geometry().size() + QSize(40, 30)));
    settle();
    EXPECT_EQ(frame().frameGeometry(), before) << "the move and the size refused";
    // The screen is 768 pixels high, so a shift of 2000 puts the bottom edge past it from whatever
    // height the window starts at.
    frame().setGeometry(QRect(frame().geometry().topLeft() + QPoint(0, 2000), frame().geometry().size() + QSize(8, 6)));
    settle();
    EXPECT_EQ(frame().frameGeometry(), before) << "a bottom edge past the screen";
    frame().move(101, 51);
    // An odd position is chosen on purpose: the left edge is moved to an even one, while the top
    // stays at 51 as asked.
    settle();
    EXPECT_EQ(frame().View()->mapToGlobal(QPoint(0, 0)).x() % 2, 0) << "client left edge on 2 (32-bit display)";
    EXPECT_EQ(frame().frameGeometry().y(), 51);
    // 320 + 3 is not a multiple of four, so the window has to correct the width itself. The title
    // check below uses the width it settled on.
    frame().resize(frame().width() + 3, frame().height());
    settle();
    EXPECT_EQ(frame().View()->width() % 4, 0) << "client width a multiple of 4";
    std::int16_t video[4] = {};
    ZOV_GetVideoRect(2, video);
    EXPECT_EQ(QRect(video[0], video[1], video[2], video[3]),
              QRect(frame().View()->mapToGlobal(QPoint(0, 0)), frame().View()->size()))
        << "the video follows";
    EXPECT_EQ(frame().windowTitle().toStdString(), "Sparvel ZOG " + std::to_string(frame().View()->width()) + "x240");
    EXPECT_TRUE(session().live);
    EXPECT_EQ(ZOV_GetLiveStatus(), 1) << "live again after the move";
}

TEST_F(ZogTest, ActivationAndMenusStopAndStartTheVideo) {
    ASSERT_TRUE(startZog());
    frame().ActivateApp(false);
    EXPECT_EQ(ZOV_GetLiveStatus(), 0);
    EXPECT_FALSE(frame().windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    // The session's flag records that live video is wanted, apart from whether the board shows it
    // now. That is how the video can come back on activation.
    EXPECT_TRUE(session().live) << "the live flag stays";
    frame().ActivateApp(true);
    EXPECT_EQ(ZOV_GetLiveStatus(), 1);
    EXPECT_TRUE(frame().windowHandle()->flags() & Qt::WindowStaysOnTopHint) << "topmost while active";
    QMenu *file = frame().menuBar()->actions().at(0)->menu();
    // Emitting the menu's signals by hand runs the same handlers as opening and closing it,
    // without putting a popup on the screen.
    emit file->aboutToShow();
    EXPECT_EQ(ZOV_GetLiveStatus(), 0) << "a menu open stops the video";
    emit file->aboutToHide();
    EXPECT_EQ(ZOV_GetLiveStatus(), 1);
}

TEST_F(ZogTest, AutoWindowModeLetsTheBoardFollow) {
    ASSERT_TRUE(startZog("[Config]\nAutoWin=1\n"));
    const auto autos = calls("ZOV_AutoWindow");
    ASSERT_EQ(autos.size(), 1u);
    EXPECT_EQ(autos[0].args[5], 0x0E8E);
    const auto windows = calls("ZOV_SetVideoWindow");
    ASSERT_FALSE(windows.empty());
    // With AutoWin the window is set to -1 throughout instead of to coordinates, and the board
    // finds the place itself, as the move below shows.
    EXPECT_EQ(windows.back().args, (std::vector<long long>{-1, -1, -1, -1, 1}));
    frame().move(200, 120);
    settle();
    std::int16_t video[4] = {};
    ZOV_GetVideoRect(2, video);
    EXPECT_EQ(QPoint(video[0], video[1]), frame().View()->mapToGlobal(QPoint(0, 0))) << "the board followed";
    frame().ActivateApp(false);
    EXPECT_EQ(ZOV_GetLiveStatus(), 1) << "the video is not stopped";
}

TEST_F(ZogTest, ExitStopsTheVideoAndReleasesTheBoard) {
    ASSERT_TRUE(startZog());
    board::clearCallTrace();
    command(4026);
    settle();
    EXPECT_FALSE(frame().isVisible());
    program->Exit();
    // Comparing the whole list means that an extra board call fails as surely as a missing or
    // misplaced one; only switch polls and profile reads are filtered out.
    EXPECT_EQ(traceText(), (std::vector<std::string>{"ZOV_VideoLive(0, 2)", "ZOV_WaitMS(32)", "ZOV_Cleanup()"}));
}
