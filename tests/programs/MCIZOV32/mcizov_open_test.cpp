// Opening and closing the overlay device: one device at a time, what an open leaves behind when
// it fails, the driver SYSTEM.INI names, the video window it makes and its size limits, the
// device's capabilities and texts, notifications and direct sends.
#include "tests/programs/MCIZOV32/mcizov_fixture.h"

namespace orvessa::test {
namespace {

using OpenTest = McizovTest;

// Two different checks guard the open. A free alias gets as far as the driver, which refuses a
// second device, while an alias already in use is turned down under its own error. Neither may
// disturb the device that is open, and a close must free both the alias and the driver for the
// next open.
TEST_F(OpenTest, ASecondDeviceIsRefusedWithNothingLeftOpenAndTheFirstOpensAgainAfterClose) {
    ASSERT_EQ(send("open overlay alias v"), "1");
    EXPECT_EQ(error("open overlay alias w"), mci::kErrorDriverRefused);
    // An id of 0 means that no device has this alias.
    EXPECT_EQ(mci::deviceIdOf("w"), 0u);
    EXPECT_EQ(error("open overlay alias v"), mci::kErrorAliasInUse);
    // Widgets may be waiting for a deferred delete; settle carries those out, so the count covers
    // the windows that really remain.
    settle();
    EXPECT_EQ(videoWindows().size(), 1u);

    board::clearCallTrace();
    EXPECT_EQ(send("close v"), "");
    settle();
    EXPECT_TRUE(videoWindows().empty());
    EXPECT_EQ(mci::deviceIdOf("v"), 0u);
    // The trace was emptied just before the close, so this one cleanup belongs to it.
    EXPECT_EQ(calls("ZOV_Cleanup").size(), 1u);
    EXPECT_EQ(error("status v hue"), mci::kErrorUnknownDevice);

    EXPECT_EQ(send("open overlay alias v"), "1");
    EXPECT_EQ(send("status v standard"), "0");
}

TEST_F(OpenTest, TheVideoWindowIsAHiddenUntitledBoardViewWithTheVideoOnItsClientArea) {
    ASSERT_EQ(send("open overlay alias v"), "1");
    QWidget *window = displayWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "MCISPARVEL");
    EXPECT_TRUE(window->isWindow());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "");
    EXPECT_EQ(window->size(), QSize(272, 204));
    EXPECT_EQ(window->pos(), QPoint(184, 144));
    // The board's rectangle equals the window's position and size, which ties the video to the
    // window from the moment of the open, before it is shown.
    EXPECT_EQ(videoRect(), (Rect{184, 144, 272, 204}));
    // 14 is 000E, the autowin word used when SYSTEM.INI has no Config entry.
    EXPECT_EQ(send("status v autowin"), "14");
}

TEST_F(OpenTest, WithAParentTheWindowIsItsChildOrAWindowOfItsOwnAtItsCorner) {
    QWidget parent;
    parent.setGeometry(200, 100, 400, 300);
    // The command string carries the parent as a decimal number, so the widget is first turned
    // into a handle.
    const std::string handle = std::to_string(mci::windowHandle(&parent));
    ASSERT_EQ(send("open overlay alias v parent " + handle + " style child"), "1");
    QWidget *window = displayWindow();
    EXPECT_EQ(window->parentWidget(), &parent);
    EXPECT_FALSE(window->isWindow());
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    // The driver takes one device at a time, so v is closed before the next style is tried.
    send("close v");
    ASSERT_EQ(send("open overlay alias v parent " + handle), "1");
    window = displayWindow();
    // Without "style child" the parent still owns the window, but it is a top-level window and not
    // a part of the parent's surface.
    EXPECT_EQ(window->parentWidget(), &parent);
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    send("close v");
    ASSERT_EQ(send("open overlay alias v style popup"), "1");
    EXPECT_TRUE(displayWindow()->windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(OpenTest, AnOpenThatFailsLeavesNoDeviceAndNoWindow) {
    struct Case {
        const char *command;
        int error;
    };
    // The failures arise at different points: a picture named as an element, a shareable open, and
    // a parent number that belongs to no window, which comes back as the driver's own error.
    const Case cases[] = {
        {"open picture.bmp type overlay alias v", mci::kErrorNoElementAllowed},
        {"open overlay element picture.bmp alias v", mci::kErrorNoElementAllowed},
        {"open overlay shareable alias v", mci::kErrorUnsupportedFunction},
        {"open overlay alias v parent 99999", mci::kErrorDriver},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(error(c.command), c.error) << c.command;
        settle();
        EXPECT_EQ(mci::deviceIdOf("v"), 0u) << c.command;
        EXPECT_TRUE(videoWindows().empty()) << c.command;
    }
    // This open succeeds only if none of the failed ones still holds the driver's single device.
    EXPECT_EQ(send("open overlay alias v"), "1");
}

// The board refusing to start closes the window at once and attaches nothing.
TEST_F(OpenTest, ABoardThatDoesNotStartAnswers262AndLeavesNoWindow) {
    // One failure is asked of the simulated board: the first open uses it up, and the open at the
    // end of the test finds a board that starts.
    useBoard(std::string(kDesktop1024) + "[Board]\nInitFailures=1\n");
    EXPECT_EQ(error("open overlay alias v"), mci::kErrorHardware);
    settle();
    EXPECT_TRUE(videoWindows().empty());
    EXPECT_EQ(mci::deviceIdOf("v"), 0u);
    // The trace is read before the second open, which would add calls of its own.
    EXPECT_TRUE(calls("ZOV_AutoWindow").empty());
    EXPECT_EQ(send("open overlay alias v"), "1");
    EXPECT_EQ(videoWindows().size(), 1u);
}

TEST_F(OpenTest, TheDriverIsTheOneSystemIniNamesAsAPlainFileName) {
    struct Case {
        const char *systemIni;
        int error;
    };
    // No entry for "overlay" gives kErrorNoDriver; an entry whose file is not accepted gives
    // kErrorDriverNotLoaded. A name with a folder in it is not accepted, whether relative or
    // absolute. An ending of .dll or .so may follow the name and further words are ignored, but
    // the letter case of the file name counts, unlike that of the section and the key.
    const Case cases[] = {
        {"", mci::kErrorNoDriver},
        {"[mci]\nvideodisc=MCIZOV32\n", mci::kErrorNoDriver},
        {"[mci]\noverlay=NOSUCHDRV\n", mci::kErrorDriverNotLoaded},
        {"[mci]\noverlay=../mci/MCIZOV32.so\n", mci::kErrorDriverNotLoaded},
        {"[mci]\noverlay=/tmp/MCIZOV32.so\n", mci::kErrorDriverNotLoaded},
        {"[mci]\noverlay=..\n", mci::kErrorDriverNotLoaded},
        {"[mci]\noverlay=mcizov32.dll\n", mci::kErrorDriverNotLoaded}, // names are exact on this host
        {"[mci]\noverlay=MCIZOV32.dll\n", 0},
        {"[mci]\noverlay=MCIZOV32.so extra words\n", 0},
        {"[MCI]\nOVERLAY=MCIZOV32\n", 0},
    };
    for (const Case &c : cases) {
        writeFile(site.root() / "SYSTEM.INI", c.systemIni);
        EXPECT_EQ(error("open overlay alias v"), c.error) << c.systemIni;
        // The last rows open v successfully; left open, it would make the following row fail for
        // its alias and not for its SYSTEM.INI.
        mci::closeAllDevices();
    }
}

TEST_F(OpenTest, CapabilitiesAndProductTextAnswerAsTheOverlayDevice) {
    ASSERT_EQ(send("open overlay alias v"), "1");
    struct Case {
        const char *command;
        const char *answer;
    };
    const Case cases[] = {
        {"capability v has video", "true"},   {"capability v can save", "true"},
        {"capability v can stretch", "true"}, {"capability v can freeze", "true"},
        {"capability v can record", "false"}, {"capability v has audio", "false"},
        {"capability v uses files", "false"}, {"capability v compound device", "false"},
        {"capability v can eject", "false"},  {"capability v can play", "false"},
        {"capability v device type", "overlay"}, {"capability v windows", "1"},
        {"info v product", "Sparvel VGA MCI v3.00"},
        {"status v mode", "stopped"},         {"status v ready", "true"},
        {"status v media present", "true"},   {"status v stretch", "true"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(send(c.command), c.answer) << c.command;
    // The product text has 21 characters, yet a room of 30 is refused and 31 is enough, so the
    // limit does not come from the length of this text. The window's text is refused at 30 as
    // well.
    EXPECT_EQ(error("info v product", 31), 0);
    EXPECT_EQ(error("info v product", 30), mci::kErrorParamOverflow);
    EXPECT_EQ(error("info v text", 30), mci::kErrorParamOverflow);
    EXPECT_EQ(error("info v"), mci::kErrorMissingParameter);
    EXPECT_EQ(error("capability v"), mci::kErrorMissingParameter);
}

TEST_F(OpenTest, NotificationsTellSuccessAndFailureAfterTheCommand) {
    std::vector<std::pair<unsigned, mci::NotifyStatus>> notices;
    mci::NotifyTarget target([&](unsigned device, mci::NotifyStatus status) { notices.emplace_back(device, status); });
    std::string answer;
    ASSERT_EQ(mci::sendString("open overlay alias v notify", &answer, 256, target.handle()), 0);
    EXPECT_EQ(mci::sendString("status v hue notify", &answer, 256, target.handle()), 0);
    // This item is not supported, so the command fails; because it asked for a notification, the
    // failure is told too.
    EXPECT_EQ(mci::sendString("status v position notify", &answer, 256, target.handle()),
              mci::kErrorUnsupportedFunction);
    // Without "notify" nothing is told, even with a target given: four commands leave three
    // notices.
    EXPECT_EQ(mci::sendString("status v hue", &answer, 256, target.handle()), 0);
    const std::vector<std::pair<unsigned, mci::NotifyStatus>> expected{{1, mci::NotifyStatus::Successful},
                                                                        {1, mci::NotifyStatus::Successful},
                                                                        {1, mci::NotifyStatus::Failure}};
    EXPECT_EQ(notices, expected);
}

TEST_F(OpenTest, ADirectSendCarriesMessageFlagsAndBlock) {
    // The block below holds the addresses of these strings, so they are variables that live until
    // the send is over.
    const std::u16string type = u"overlay", alias = u"v";
    mci::OpenParams open{0, 0, reinterpret_cast<mci::Field>(type.c_str()), 0,
                         reinterpret_cast<mci::Field>(alias.c_str()), 0, 0};
    // Sent to device 0 because no id exists yet; the driver's device id comes back in the block's
    // deviceId.
    ASSERT_EQ(mci::sendCommand(0, mci::kOpenCommand, mci::kOpenType | mci::kOpenAlias,
                               reinterpret_cast<mci::Field *>(&open)),
              0);
    EXPECT_EQ(open.deviceId, 1);
    EXPECT_EQ(mci::deviceIdOf("v"), 1u);

    ZOV_SetVideoAdjustments(0, 20);
    mci::Field status[4] = {0, 0, 0x100001, 0}; // callback, answer, item "hue", track
    EXPECT_EQ(mci::sendCommand(1, mci::kStatusCommand, 0x100, status), 0);
    // The board holds 20 and hue is reported at four times the board's value, so the answer field
    // reads 80.
    EXPECT_EQ(status[1], 80);
    // Each of these sends has one fault: an unknown message, no block, a message meant for the
    // driver itself, and an id that is not open. Device 1 stays open through them, as the close
    // after them succeeds.
    EXPECT_EQ(mci::sendCommand(1, 0x900, 0, status), mci::kErrorUnrecognizedCommand);
    EXPECT_EQ(mci::sendCommand(1, mci::kStatusCommand, 0x100, nullptr), mci::kErrorMissingParameter);
    EXPECT_EQ(mci::sendCommand(1, 1 /* a driver message */, 0, status), mci::kErrorDriverMessage);
    EXPECT_EQ(mci::sendCommand(7, mci::kStatusCommand, 0x100, status), mci::kErrorUnknownDevice);
    EXPECT_EQ(mci::sendCommand(1, mci::kCloseCommand, 0, nullptr), 0);
    EXPECT_EQ(mci::deviceIdOf("v"), 0u);
}

TEST_F(OpenTest, TheWindowIsLimitedTo4By3WithinTheDesktopAndTheVideo) {
    struct Case {
        const char *name;
        std::string simulation;
        std::string stored;
        QSize limit;
    };
    // Every limit has a height of three quarters of its width, for example 536 x 3 / 4 = 402 and
    // 596 x 3 / 4 = 447. A first Config field of 1 selects PAL, whose 760 falls to 720 without the
    // scaler; on the small desktop the window stays below 640 x 480.
    const Case cases[] = {
        {"NTSC", kDesktop1024, "", {640, 480}},
        {"PAL", kDesktop1024, "1,0,1,000E,0,1,1,0", {760, 570}},
        {"PAL without a scaler", std::string(kDesktop1024) + "[Record]\nScalerRev=0\n", "1,0,1,000E,0,1,1,0",
         {720, 540}},
        {"24 bits with a width limit", "[Display]\nWidth=1024\nHeight=768\nDepth=24\n[Record]\nBWidthLim=1\n", "",
         {536, 402}},
        {"a small desktop", "[Display]\nWidth=640\nHeight=480\nDepth=32\n", "", {596, 447}},
    };
    for (const Case &c : cases) {
        // Board and settings are both in place before the open, since the limit is checked on the
        // window that the open makes.
        useBoard(c.simulation);
        // The file is replaced as a whole, so the [mci] entry is written again or the driver would
        // not be found. An empty Config gives the defaults, which are NTSC.
        writeFile(site.root() / "SYSTEM.INI", "[mci]\noverlay=MCIZOV32\n[SparvelMCI]\nConfig=" + c.stored + "\n");
        ASSERT_EQ(send("open overlay alias v"), "1") << c.name;
        QWidget *window = displayWindow();
        EXPECT_EQ(window->maximumSize(), c.limit) << c.name;
        // Qt holds a resize within the widget's maximum size, so asking for far too much shows the
        // limit at work.
        window->resize(2000, 2000);
        EXPECT_EQ(window->size(), c.limit) << c.name;
        send("close v");
    }
}

} // namespace
} // namespace orvessa::test
