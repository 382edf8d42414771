// Pictures of the video window: saved, loaded and copied, all of it or a part within it; frozen
// and live again; and the board's misc settings.
#include "tests/programs/MCIZOV32/mcizov_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <filesystem>

namespace orvessa::test {
namespace {

// Compares pictures that pass through files and the clipboard with the pixels held by the
// simulated board, and the call trace with the rectangle that the driver worked out. SetUp shows
// the window first, so that video is live, and then moves it to 0, 0. With that origin a rectangle
// in a command has the same numbers on the board, which lets screen be called with the command's
// own values. The tests start live, and those that need a still picture freeze it themselves.
class PicturesTest : public McizovTest {
protected:
    // Live video in a 640 x 480 video window at 0, 0: a window without a frame.
    void SetUp() override {
        McizovTest::SetUp();
        openShown(" style popup");
        send("window v at 0 0 640 480");
        ASSERT_EQ(videoRect(), (Rect{0, 0, 640, 480}));
    }
    // The board's graphics at a rectangle, as RGB.
    static QImage screen(int x, int y, int width, int height) {
        // The board copies straight into the image's memory, so it is given the image's own line
        // length in bytes.
        QImage out(width, height, QImage::Format_RGB32);
        ZOV_CopyRect(x, y, width, height, out.bits(), static_cast<int>(out.bytesPerLine()), 1);
        // Qt's RGB32 format expects FF in the top byte of every pixel, so it is set here whatever
        // the board left there.
        for (int row = 0; row < height; ++row) {
            auto *line = reinterpret_cast<QRgb *>(out.scanLine(row));
            for (int col = 0; col < width; ++col)
                line[col] |= 0xFF000000u;
        }
        return out;
    }
    static QImage rgb(const QImage &image) { return image.convertToFormat(QImage::Format_RGB32); }
    std::string file(const std::string &name) const { return (site.root() / name).string(); }
};

TEST_F(PicturesTest, SaveAtTakesThePartWithinTheVideoWindowOfALiveFrame) {
    // SetUp has already made calls to the board; they are dropped so that the lists below hold
    // those of the save.
    board::clearCallTrace();
    send("save v " + file("part.bmp") + " at 600 400 500 500");
    // The part is cut at the window's edge: 640 - 600 = 40 wide and 480 - 400 = 80 high. 24 and 0
    // are the depth and flags when the command gives none.
    EXPECT_EQ(calls("ZOV_SaveFile"), std::vector<std::string>{"ZOV_SaveFile(600, 400, 40, 80, 24, 0)"});
    const QImage saved(QString::fromStdString(file("part.bmp")));
    ASSERT_EQ(saved.size(), QSize(40, 80));
    EXPECT_EQ(rgb(saved), screen(600, 400, 40, 80));
    EXPECT_EQ(rgb(saved), rgb(board::simulation::liveFrame().copy(600, 400, 40, 80)))
        << "the live frame of the moment, held for the picture";
    EXPECT_EQ(ZOV_GetLiveStatus(), 1) << "live again after the save";
    // The video is stopped for the save and started again after it, in that order.
    EXPECT_EQ(calls("ZOV_VideoLive"), (std::vector<std::string>{"ZOV_VideoLive(0, 0x8001)", "ZOV_VideoLive(1, 2)"}));

    send("save v " + file("whole.bmp"));
    EXPECT_EQ(QImage(QString::fromStdString(file("whole.bmp"))).size(), QSize(640, 480));
    send("save v " + file("grey.tga") + " at 0 0 64 48 depth 8 flags 3");
    EXPECT_EQ(calls("ZOV_SaveFile").back(), "ZOV_SaveFile(0, 0, 64, 48, 8, 3)");
}

TEST_F(PicturesTest, ARectangleWithNothingInsideTheWindowAnswers282AndWritesNothing) {
    board::clearCallTrace();
    // A start at 640 or 480 is the first column or row outside the window. A negative start is
    // refused and not cut, although part of the rectangle would lie inside.
    for (const char *at : {"700 0 10 10", "0 480 10 10", "640 0 10 10", "-1 0 10 10", "0 -5 10 10", "10 10 0 5",
                           "10 10 5 -5"}) {
        EXPECT_EQ(error("save v " + file("none.bmp") + " at " + at), mci::kErrorOutOfRange) << at;
        EXPECT_EQ(error("copy v at " + std::string(at)), mci::kErrorOutOfRange) << at;
        if (std::string(at) != "10 10 0 5") { // for a load, a width of 0 takes the rest
            EXPECT_EQ(error("load v " + file("none.bmp") + " at " + at), mci::kErrorOutOfRange) << at;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(file("none.bmp")));
    EXPECT_TRUE(calls("ZOV_SaveFile").empty());
    EXPECT_TRUE(calls("ZOV_ScreenToDIB").empty());
    // The rectangle is checked before anything is done, so a refused command causes no break in
    // the video.
    EXPECT_TRUE(calls("ZOV_VideoLive").empty()) << "live video is not even stopped";
}

TEST_F(PicturesTest, CopyPutsThePartOnTheClipboard) {
    send("copy v at 10 10 50 50");
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(50, 50));
    EXPECT_EQ(rgb(copied), screen(10, 10, 50, 50));
    send("cut v");
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(640, 480)) << "cut copies the whole window";
    EXPECT_EQ(error("paste v"), mci::kErrorUnsupportedFunction);
    EXPECT_EQ(error("delete v"), mci::kErrorUnsupportedFunction);
}

TEST_F(PicturesTest, LoadPutsAFileIntoTheWindowAndZeroSizesTakeTheRest) {
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(picture.save(QString::fromStdString(file("red.bmp"))));
    send("freeze v");
    // Emptied after the freeze, so the trace starts with the load.
    board::clearCallTrace();
    send("load v " + file("red.bmp") + " at 600 400 0 0");
    EXPECT_EQ(calls("ZOV_LoadFile"), std::vector<std::string>{"ZOV_LoadFile(600, 400, 40, 80)"});
    // 39, 79 is the last pixel of the 40 x 80 part, so the picture reaches its far corner.
    EXPECT_EQ(screen(600, 400, 40, 80).pixel(39, 79), qRgb(255, 0, 0));
    EXPECT_EQ(error("load v " + file("missing.bmp")), mci::kErrorInvalidFile);
    // The folder does not exist, so the file cannot be made, and the answer is the same as for a
    // file that cannot be read.
    EXPECT_EQ(error("save v " + site.root().string() + "/no/such/folder/x.bmp"), mci::kErrorInvalidFile);
    EXPECT_EQ(error("save v"), mci::kErrorMissingParameter);
    EXPECT_EQ(error("load v at 0 0 1 1"), mci::kErrorMissingParameter);
}

// A name is never cut short: the cut name would be another file.
TEST_F(PicturesTest, ALongFileNameIsWrittenWhole) {
    // The folder's 200 characters and the file's 104 each fit the usual limit of 255 for one name,
    // while the whole path exceeds 300.
    const std::filesystem::path folder = site.root() / std::string(200, 'f');
    std::filesystem::create_directories(folder);
    const std::string name = (folder / (std::string(100, 'n') + ".bmp")).string();
    ASSERT_GT(name.size(), 300u);
    send("save v \"" + name + "\" at 0 0 16 16");
    EXPECT_TRUE(std::filesystem::exists(name));
    // The folder was empty before, so the entry found is the file just saved, and its name must
    // match in full.
    EXPECT_EQ(std::filesystem::directory_iterator(folder)->path().string(), name);
}

TEST_F(PicturesTest, FreezeGrabsWithTheFlashSettingsAndUnfreezeGoesLive) {
    // The flash delay packs two numbers into one: 515 is 2 x 256 + 3, and the grab receives them
    // as 3 and 2.
    send("set v flashtype 2 flashdelay 515 grabalign 0 fieldrep 1");
    board::clearCallTrace();
    send("freeze v");
    EXPECT_EQ(calls("ZOV_VideoGrab"), std::vector<std::string>{"ZOV_VideoGrab(0, 0xc002, 3, 2)"});
    EXPECT_EQ(ZOV_GetLiveStatus(), 0);
    EXPECT_EQ(send("status v video"), "false");
    // Field replication is the 0x8000 bit of the grab's flags: 0xc002 with it, 0x4002 without it.
    send("set v fieldrep 0");
    send("freeze v at 0 0 10 10");
    EXPECT_EQ(calls("ZOV_VideoGrab").back(), "ZOV_VideoGrab(0, 0x4002, 3, 2)");
    send("unfreeze v");
    EXPECT_EQ(ZOV_GetLiveStatus(), 1);
    EXPECT_EQ(send("status v video"), "true");
}

TEST_F(PicturesTest, MiscSettingsAndAdjustmentsByIndex) {
    send("setmisc v index 12 value 1");
    EXPECT_EQ(send("getmisc v index 12"), "1");
    send("setmisc v adjust 3 value 40");
    EXPECT_EQ(send("getmisc v adjust 3"), "40");
    board::clearCallTrace();
    // Index 2 is turned down before the board is called, as the empty trace shows, while index 40
    // gets as far as the board and its refusal comes back as error 1.
    EXPECT_EQ(error("setmisc v index 2 value 5"), mci::kErrorUnsupportedFunction) << "index 2 takes a rectangle";
    EXPECT_TRUE(calls("ZOV_SetMiscParm").empty());
    EXPECT_EQ(error("setmisc v index 40 value 1"), 1) << "the board refuses";
    EXPECT_EQ(error("getmisc v index 40"), 1);
    EXPECT_EQ(error("setmisc v index 12"), mci::kErrorMissingParameter);
    EXPECT_EQ(error("getmisc v"), mci::kErrorMissingParameter);
}

} // namespace
} // namespace orvessa::test
