/*
 * Checks the image library's information, load, allocate, resize, palette and drawing calls on six
 * file formats. ImageMagick's convert makes the sample files once for the whole suite, all from
 * one source picture that also serves as the reference for pixel comparisons. Reading goes in a
 * fixed order: the information call gives size and depth, an image is allocated from them, and the
 * load fills it. The failure tests damage copies of the samples in folders of their own, so the
 * shared files stay as they were made.
 */
#include "platform/image/image.h"
#include "tests/support/temp_site.h"

#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace orvessa;
using namespace orvessa::image;
namespace fs = std::filesystem;

namespace {

using InfoCall = int (*)(const std::string &, ImageInfo *);
using LoadCall = int (*)(const std::string &, Image *);

// One format's pair of calls with the code it must answer for a damaged file, so the same checks
// can loop over the formats.
struct Format {
    const char *name;
    InfoCall info;
    LoadCall load;
    int unreadable;
    const char *fixture;   // a good file of the format
};
// Tests pick entries by position (0 is BMP, 1 is PCX, and so on to 5 for TIFF), so a new format
// belongs at the end.
const Format kFormats[] = {
    {"BMP", bmpinfo, loadbmp, kUnreadableBmp, "photo.bmp"},   {"PCX", pcxinfo, loadpcx, kUnreadablePcx, "palette.pcx"},
    {"JPEG", jpeginfo, loadjpg, kUnreadableJpeg, "photo.jpg"}, {"GIF", gifinfo, loadgif, kUnreadableGif, "photo.gif"},
    {"TGA", tgainfo, loadtga, kUnreadableTga, "photo.tga"},   {"TIFF", tiffinfo, loadtif, kUnreadableTiff, "photo.tif"},
};

// Pictures made by ImageMagick from one 37 x 23 source (odd sizes, so row padding matters).
class ImageLibraryTest : public ::testing::Test {
protected:
    // Runs once before the first test. The tests share these files and must not change them.
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        // The first command makes source.png and the others read it, so it has to stay first.
        const char *commands[] = {
            "-size 37x23 gradient:red-blue -fill yellow -draw 'rectangle 3,4 10,12' -alpha off source.png",
            "source.png BMP3:photo.bmp",
            "source.png -type palette BMP3:palette.bmp",
            "source.png -quality 95 photo.jpg",
            "source.png photo.gif",
            // The rows are written as held; -orient says which order that is.
            "source.png -orient TopLeft photo.tga",
            "source.png -flip -orient BottomLeft -compress RLE rle.tga",
            "source.png -orient TopLeft -type palette palette.tga",
            "source.png photo.tif",
            "source.png -type palette palette.pcx",
            "source.png -type truecolor truecolour.pcx",
            "source.png -alpha set -channel A -evaluate set 50% +channel alpha.pcx",
        };
        // Each command gets its own shell, so the cd is repeated every time; the first one that
        // fails ends the setup.
        for (const char *command : commands) {
            const std::string line = "cd '" + dir_->str() + "' && convert " + command;
            ASSERT_EQ(std::system(line.c_str()), 0) << line;
        }
        // RGB32 drops any alpha, leaving plain colours to compare against.
        source_ = QImage(QString::fromStdString(path("source.png"))).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(source_.isNull());
    }
    static void TearDownTestSuite() { delete dir_; }

    static std::string path(const std::string &name) { return (*dir_ / name).string(); }

    // Information, buffer and load, as the card dialogs do it.
    static int readFile(const Format &f, const std::string &file, Image *image, ImageInfo *info) {
        // The first code that is not kImageOk is returned as it is, so kImageOk means all three
        // steps worked.
        if (const int code = f.info(file, info); code != kImageOk)
            return code;
        // The load accepts only an allocated image of the file's size, so the buffer is made from
        // what the information call answered.
        if (const int code = allocimage(image, info->width, info->height, info->bitsPerPixel); code != kImageOk)
            return code;
        return f.load(file, image);
    }

    // Walks a's size, so b must be at least as large. pixel() looks up palette colours, which lets
    // an indexed picture be compared with the RGB32 source; alpha is not compared.
    static int largestDifference(const QImage &a, const QImage &b) {
        int largest = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            }
        return largest;
    }

    // A pointer, so that the folder is made in SetUpTestSuite and not at program start; path() may
    // be called only between setup and teardown.
    static inline test::TempDir *dir_ = nullptr;
    static inline QImage source_;
};

TEST_F(ImageLibraryTest, ReadsFilesMadeByStandardTools) {
    struct Case {
        const char *file;
        const Format &format;
        int bitsPerPixel;   // 0: not checked
        int tolerance;      // largest channel difference from the source
    };
    // The source has at most 24 colours, one for each of the 23 gradient rows and the yellow, so
    // palette formats hold it exactly and get tolerance 0. JPEG is lossy and may differ by 24.
    const Case cases[] = {
        {"photo.bmp", kFormats[0], 24, 0},      {"palette.bmp", kFormats[0], 8, 0},
        {"palette.pcx", kFormats[1], 8, 0},     {"truecolour.pcx", kFormats[1], 24, 0},
        {"alpha.pcx", kFormats[1], 32, 0},      {"photo.jpg", kFormats[2], 24, 24},
        {"photo.gif", kFormats[3], 0, 0},       {"photo.tga", kFormats[4], 24, 0},
        {"rle.tga", kFormats[4], 24, 0},        {"palette.tga", kFormats[4], 8, 0},
        {"photo.tif", kFormats[5], 0, 0},
    };
    for (const auto &c : cases) {
        Image image;
        ImageInfo info;
        ASSERT_EQ(readFile(c.format, path(c.file), &image, &info), kImageOk) << c.file;
        EXPECT_EQ(info.width, 37) << c.file;
        EXPECT_EQ(info.height, 23) << c.file;
        if (c.bitsPerPixel) {
            EXPECT_EQ(info.bitsPerPixel, c.bitsPerPixel) << c.file;
        }
        // The source is 37 x 23, so the size checks above also tell whether this comparison covers
        // the whole picture.
        EXPECT_LE(largestDifference(image.pixels, source_), c.tolerance) << c.file;
        freeimage(&image);
        EXPECT_FALSE(image.isAllocated());
    }
}

// The drive letter becomes a lower-case folder under the site root and the backslashes become
// separators: C:\cordex32\clogo.pcx is found as c/cordex32/clogo.pcx.
TEST_F(ImageLibraryTest, WindowsFormPathsMapIntoTheSiteFolder) {
    test::TempSite site;
    fs::create_directories(site.root() / "c" / "cordex32");
    fs::copy_file(path("palette.pcx"), site.root() / "c" / "cordex32" / "clogo.pcx");
    ImageInfo info;
    EXPECT_EQ(pcxinfo("C:\\cordex32\\clogo.pcx", &info), kImageOk);
    EXPECT_EQ(pcxinfo("C:\\cordex32\\other.pcx", &info), kFileNotFound);
}

TEST_F(ImageLibraryTest, MissingAndUnreadableFilesGiveTheirCodes) {
    test::TempDir broken;
    // A folder exists but holds no picture, so the answer is the unreadable code, not
    // kFileNotFound.
    fs::create_directory(broken / "folder.img");
    for (const auto &f : kFormats) {
        const std::string good = test::readFile(path(f.fixture));
        // 200 bytes hold the whole 54-byte header of the BMP but only part of its pixels, so the
        // information call has to check more than the header.
        const std::string variants[][2] = {
            {"empty", ""},
            {"text", "this is not a picture\n"},
            {"half", good.substr(0, good.size() / 2)},
            {"first 200 bytes", good.substr(0, 200)},
        };
        // Has the size of the good files, so a load that fails does so because of the file and not
        // with kBadImageArgument.
        Image sized;
        ASSERT_EQ(allocimage(&sized, 37, 23, 24), kImageOk);
        ImageInfo info;
        EXPECT_EQ(f.info((broken / "missing.img").string(), &info), kFileNotFound) << f.name;
        EXPECT_EQ(f.load((broken / "missing.img").string(), &sized), kFileNotFound) << f.name;
        EXPECT_EQ(f.info((broken / "folder.img").string(), &info), f.unreadable) << f.name;
        for (const auto &[variant, bytes] : variants) {
            const std::string file = (broken / (std::string(f.name) + "-" + variant)).string();
            test::writeFile(file, bytes);
            EXPECT_EQ(f.info(file, &info), f.unreadable) << f.name << " " << variant;
            EXPECT_EQ(f.load(file, &sized), f.unreadable) << f.name << " " << variant;
        }
        // The last bytes carry pixels in every format but TIFF, which keeps its directory there.
        if (std::string(f.name) != "TIFF") {
            const std::string file = (broken / (std::string(f.name) + "-cut")).string();
            test::writeFile(file, good.substr(0, good.size() - 10));
            EXPECT_EQ(f.info(file, &info), f.unreadable) << f.name << " last 10 bytes cut";
        }
    }
}

TEST_F(ImageLibraryTest, HostileHeadersAreRefusedWithoutHugeBuffers) {
    test::TempDir hostile;
    std::string bmp = test::readFile(path("photo.bmp"));
    // The length is given because the text contains zero bytes, which would otherwise end it
    // early. Only the size fields change; the pixel data is still that of 37 x 23.
    bmp.replace(18, 8, std::string("\x30\x75\x00\x00\x30\x75\x00\x00", 8));   // 30000 x 30000
    test::writeFile(hostile / "huge.bmp", bmp);
    std::string pcx = test::readFile(path("palette.pcx"));
    pcx.replace(8, 4, std::string("\xFF\xFF\xFF\xFF", 4));   // 65536 x 65536
    test::writeFile(hostile / "huge.pcx", pcx);
    std::string tga = test::readFile(path("rle.tga"));
    // Bytes 12 to 15 are width and height, so this claims 65535 x 65535.
    tga.replace(12, 4, std::string("\xFF\xFF\xFF\xFF", 4));
    test::writeFile(hostile / "huge.tga", tga);
    ImageInfo info;
    EXPECT_EQ(bmpinfo((hostile / "huge.bmp").string(), &info), kUnreadableBmp);
    EXPECT_EQ(pcxinfo((hostile / "huge.pcx").string(), &info), kUnreadablePcx);
    EXPECT_EQ(tgainfo((hostile / "huge.tga").string(), &info), kUnreadableTga);

    Image image;
    // 40000 * 40000 * 3 is 4.8 billion bytes, more than 32 bits can count. A zero side or depth is
    // a wrong argument instead, and a refused call leaves the image unallocated.
    EXPECT_EQ(allocimage(&image, 40000, 40000, 24), kOutOfMemory);
    EXPECT_EQ(allocimage(&image, 0, 10, 8), kBadImageArgument);
    EXPECT_EQ(allocimage(&image, 10, 10, 0), kBadImageArgument);
    EXPECT_FALSE(image.isAllocated());
}

TEST_F(ImageLibraryTest, LoadsOnlyIntoAnAllocatedImageOfTheFilesSize) {
    Image none, small;
    // photo.bmp is also 24 bits deep, so for it only the size is wrong.
    ASSERT_EQ(allocimage(&small, 10, 10, 24), kImageOk);
    EXPECT_EQ(loadbmp(path("photo.bmp"), &none), kBadImageArgument);
    EXPECT_EQ(loadbmp(path("photo.bmp"), &small), kBadImageArgument);
    EXPECT_EQ(loadpcx(path("palette.pcx"), &small), kBadImageArgument);
}

TEST_F(ImageLibraryTest, ResizeStretchesWithoutKeepingTheAspectRatio) {
    struct Case {
        int bitsPerPixel;
        const char *name;
    };
    for (const Case c : {Case{8, "indexed"}, Case{24, "true colour"}}) {
        Image logo, shown;
        ASSERT_EQ(allocimage(&logo, 640, 480, c.bitsPerPixel), kImageOk);
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(qRgb(255, 0, 0));
        // The painter is a temporary that ends with this statement, so the picture is no longer
        // being painted when it is used below.
        QPainter(&picture).fillRect(320, 0, 320, 480, QColor(0, 0, 255));
        logo.pixels = c.bitsPerPixel == 8 ? picture.convertToFormat(QImage::Format_Indexed8) : picture;
        ASSERT_EQ(allocimage(&shown, 100, 100, c.bitsPerPixel), kImageOk);
        ASSERT_EQ(resize(logo, &shown), kImageOk) << c.name;
        EXPECT_EQ(shown.pixels.size(), QSize(100, 100)) << c.name;
        // Keeping the ratio would give 100 x 75 and leave row 90 outside the picture. Stretched,
        // the colour border moves from column 320 to 50, so column 10 is red and column 90 blue.
        EXPECT_EQ(shown.pixels.pixel(10, 90), qRgb(255, 0, 0)) << c.name;
        EXPECT_EQ(shown.pixels.pixel(90, 10), qRgb(0, 0, 255)) << c.name;
        EXPECT_EQ(shown.pixels.format(), c.bitsPerPixel == 8 ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    }
    Image empty, target;
    ASSERT_EQ(allocimage(&target, 5, 5, 8), kImageOk);
    EXPECT_EQ(resize(empty, &target), kBadImageArgument);
}

TEST_F(ImageLibraryTest, PaletteAndDrawing) {
    Image indexed;
    ImageInfo info;
    ASSERT_EQ(readFile(kFormats[1], path("palette.pcx"), &indexed, &info), kImageOk);
    Palette palette;
    ASSERT_EQ(victowinpal(indexed, &palette), kImageOk);
    EXPECT_EQ(palette.colours.size(), 256u);

    QImage canvas(60, 40, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The block ends this painter before the canvas is read and before the next one starts, as
        // an image takes one painter at a time.
        QPainter painter(&canvas);
        ASSERT_EQ(viewimage(painter, palette, 5, 7, indexed), kImageOk);
    }
    EXPECT_EQ(canvas.pixel(4, 7), qRgb(255, 255, 255)) << "left of the picture untouched";
    // Canvas (10, 13) shows source (5, 6), which lies inside the rectangle drawn from 3,4 to
    // 10,12.
    EXPECT_EQ(canvas.pixel(5 + 5, 7 + 6), source_.pixel(5, 6)) << "the yellow square, moved by (5, 7)";

    // The palette handed to the drawing gives the colours.
    Palette black{std::vector<QRgb>(256, qRgb(0, 0, 0))};
    {
        QPainter painter(&canvas);
        viewimage(painter, black, 0, 0, indexed);
    }
    // (20, 20) lies inside the 37 x 23 picture now drawn at the origin, where the source has a
    // gradient colour, so black can only come from the palette handed in.
    EXPECT_EQ(canvas.pixel(20, 20), qRgb(0, 0, 0));

    Image trueColour;
    ASSERT_EQ(readFile(kFormats[0], path("photo.bmp"), &trueColour, &info), kImageOk);
    // palette still holds the 256 colours from above, so the call has to empty it.
    ASSERT_EQ(victowinpal(trueColour, &palette), kImageOk);
    EXPECT_TRUE(palette.colours.empty()) << "true colour needs no palette";
    QPainter painter(&canvas);
    EXPECT_EQ(viewimage(painter, palette, 0, 0, Image{}), kBadImageArgument);
}

} // namespace
