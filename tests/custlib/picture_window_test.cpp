/*
 * Checks how the picture window recognises, loads and shows picture files. The suite generates
 * small pictures once with ImageMagick's convert command, and the tests share them read-only,
 * copying into folders of their own when files must change. Each test gets a new window and
 * message recorder. Loading results are judged by the allocated picture, the remembered path, the
 * window size and the messages, because ShowFile returns 0 for failed loads as well.
 */
#include "custlib/picture_window.h"
#include "platform/ui/test_hooks.h"
#include "tests/support/temp_site.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace orvessa;
namespace fs = std::filesystem;

namespace {

class PictureWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        // A folder whose name ends like a picture file, to catch code that searches the whole path
        // for an extension.
        fs::create_directories(*dir_ / "pics.bmp");
        // The two names photo.jpg and photo.Jpg must be separate files, which needs a file system
        // that tells letter case apart; otherwise the second would replace the one with the orange
        // corner.
        const char *commands[] = {
            "-size 200x100 xc:navy -fill orange -draw 'rectangle 0,0 9,9' photo.jpg",
            "-size 200x100 xc:navy photo.Jpg",
            "-size 200x100 xc:navy pics.bmp/photo.jpg",
            "-size 60x40 xc:green scan.TIFF",
            "-size 60x40 xc:green -type palette logo.pcx",
            "-size 50x30 xc:red jpeg:unnamed",
            "-size 70x20 xc:blue small.gif",
        };
        for (const char *command : commands) {
            // Changing into the folder first lets the commands use plain relative names, and the
            // quotes keep a path with spaces in one piece.
            const std::string line = "cd '" + dir_->str() + "' && convert " + command;
            ASSERT_EQ(std::system(line.c_str()), 0) << line;
        }
    }
    static void TearDownTestSuite() { delete dir_; }
    static QString path(const std::string &name) { return QString::fromStdString((*dir_ / name).string()); }

    // Held by pointer so that the folder is made in the suite's setup and deleted in its teardown,
    // not at program start and exit.
    static inline test::TempDir *dir_ = nullptr;
    ui::BoxRecorder boxes;
    BitmapWindow window{nullptr, "Picture"};
};

TEST_F(PictureWindowTest, FormatComesFromTheNamesOwnExtensionOrTheContent) {
    struct Case {
        const char *file;
        PictureFormat format;
    };
    // "unnamed" has no extension and is recognised by its JPEG content, while "missing.xyz" offers
    // neither a known extension nor any content.
    const Case cases[] = {
        {"photo.jpg", PictureFormat::Jpeg},      {"photo.Jpg", PictureFormat::Jpeg},
        {"pics.bmp/photo.jpg", PictureFormat::Jpeg}, {"scan.TIFF", PictureFormat::Tiff},
        {"logo.pcx", PictureFormat::Pcx},        {"unnamed", PictureFormat::Jpeg},
        {"small.gif", PictureFormat::Gif},       {"missing.xyz", PictureFormat::Unknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PictureFormatOf(path(c.file)), c.format) << c.file;
}

TEST_F(PictureWindowTest, ShowsEveryFormatAndSizesItselfToThePicture) {
    window.SetAutoSize(true);
    window.show();
    struct Case {
        const char *file;
        int width, height;
    };
    // One window shows all the files in turn, so it must shrink as well as grow, for example from
    // 200x100 to 60x40.
    for (const Case c : {Case{"photo.Jpg", 200, 100}, Case{"pics.bmp/photo.jpg", 200, 100}, Case{"scan.TIFF", 60, 40},
                         Case{"logo.pcx", 60, 40}, Case{"unnamed", 50, 30}, Case{"small.gif", 70, 20}}) {
        EXPECT_EQ(window.ShowFile(path(c.file)), 0);
        EXPECT_EQ(window.CurrentFile(), path(c.file)) << c.file;
        ASSERT_TRUE(window.Picture().isAllocated()) << c.file;
        EXPECT_EQ(window.Scroller()->size(), QSize(c.width, c.height)) << c.file;
        EXPECT_EQ(window.Scroller()->horizontalScrollBar()->value(), 0);
    }
    EXPECT_TRUE(boxes.boxes.empty());

    // The rectangle from 0,0 to 9,9 covers ten by ten pixels, so 3,3 lies in the orange and 100,50
    // in the navy. JPEG does not keep colours exactly, hence limits on the red part instead of
    // equal colours.
    window.ShowFile(path("photo.jpg"));
    const QImage shown = window.Scroller()->widget()->grab().toImage();
    const QColor corner = shown.pixelColor(3, 3), rest = shown.pixelColor(100, 50);
    EXPECT_GT(corner.red(), 200) << "orange corner";
    EXPECT_LT(rest.red(), 60) << "navy elsewhere";
}

TEST_F(PictureWindowTest, UnreadableFilesLeaveAnEmptyWindowAndAMessage) {
    test::TempDir bad;
    test::writeFile(bad / "notes.xyz", "no picture here");
    // The first 300 bytes keep the start of a real JPEG but not the whole picture, so the format
    // is recognised and the reading fails.
    test::writeFile(bad / "cut.jpg", test::readFile((*dir_ / "photo.jpg").string()).substr(0, 300));
    window.show();
    for (const char *file : {"notes.xyz", "cut.jpg", "missing.bmp"}) {
        // A good picture is loaded first, so that an empty window afterwards can only come from
        // the failed load clearing it.
        window.ShowFile(path("small.gif"));
        boxes.boxes.clear();
        EXPECT_EQ(window.ShowFile(QString::fromStdString((bad / file).string())), 0);
        ASSERT_EQ(boxes.boxes.size(), 1u) << file;
        EXPECT_EQ(boxes.boxes[0].text, "Error in reading file") << file;
        EXPECT_FALSE(window.Picture().isAllocated()) << file;
        EXPECT_TRUE(window.CurrentFile().isEmpty()) << file;
        EXPECT_EQ(window.size(), QSize(BitmapWindow::EmptyWidth, BitmapWindow::EmptyHeight)) << file;
    }
}

TEST_F(PictureWindowTest, SamePathIsNotReadAgainUnlessTheLastLoadFailed) {
    test::TempDir pics;
    const std::string file = (pics / "card.pcx").string();
    const QString shown = QString::fromStdString(file);
    // The file does not exist yet. The failed load must not count as the current file, or the
    // second call with the same path would be skipped.
    window.ShowFile(shown);
    EXPECT_EQ(boxes.boxes.size(), 1u) << "missing at first";
    fs::copy_file((*dir_ / "logo.pcx"), file);
    window.ShowFile(shown);
    ASSERT_TRUE(window.Picture().isAllocated()) << "tried again after the failure";
    EXPECT_EQ(window.Picture().width, 60);

    // The old file has to go first, since copy_file refuses to overwrite by default. The new
    // picture is 200 wide, so a width still at 60 shows that the file was not read again.
    fs::remove(file);
    fs::copy_file((*dir_ / "photo.jpg"), file);   // different content, same path
    window.ShowFile(shown);
    EXPECT_EQ(window.Picture().width, 60) << "the same path only repaints";
}

TEST_F(PictureWindowTest, PathsOfAnyLengthAndWindowsForm) {
    test::TempSite site;
    const std::string folder(150, 'p');
    // The site's "c" folder takes the place of drive C:, which is how the Windows path below finds
    // the file.
    fs::create_directories(site.root() / "c" / folder);
    fs::copy_file((*dir_ / "small.gif"), site.root() / "c" / folder / "Event.GIF");
    const QString windowsPath = QString::fromStdString("C:\\" + folder + "\\Event.GIF");
    // The path has 163 characters: 3 for the drive, 150 for the folder and 10 for the separator
    // and file name.
    ASSERT_GT(windowsPath.size(), 128);
    window.ShowFile(windowsPath);
    EXPECT_TRUE(window.Picture().isAllocated());
    // The path is remembered in the form the caller gave, not as the translated one.
    EXPECT_EQ(window.CurrentFile(), windowsPath);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(PictureWindowTest, ExitClosesAndAMinimisedWindowIsRestored) {
    window.show();
    window.showMinimized();
    // Showing a picture must bring a minimised window back, since the picture would otherwise stay
    // out of sight.
    window.ShowFile(path("small.gif"));
    EXPECT_FALSE(window.isMinimized());
    // Both commands report that they were handled, but only the second closes the window.
    EXPECT_TRUE(window.command(BitmapWindow::CmNothing));
    EXPECT_TRUE(window.command(BitmapWindow::CmExit));
    EXPECT_FALSE(window.isVisible());
}

} // namespace
