// Picture files of the grab application: names from the file dialog, saving and loading back in
// each format, the 8-bit display, an existing file, a folder that refuses, damaged files, a picture
// larger than the window may be, and the clipboard.
#include "board/zog_file_names.h"
#include "tests/board/zog_fixture.h"
#include "tests/support/file_access.h"

#include <QClipboard>
#include <QImage>
#include <cstring>

using namespace orvessa;
using orvessa::test::ZogTest;

namespace {

// The values are one-based positions in the dialog's filter list, so kOther (5) is the "*.*" entry
// that ParseFilterText returns at index 4. They start at 1 because answerFile takes 0 to mean the
// filter the dialog offers.
enum Filter { kTga = 1, kBmp = 2, kTif = 3, kJpeg = 4, kOther = 5 };

// The picture depth a file's header gives (BMP, Targa), or -1.
int FileDepth(const std::filesystem::path &file) {
    const std::string bytes = test::readFile(file);
    // Bytes up to index 29 are read below, so a file shorter than 30 bytes gives -1 instead of a
    // read past its end.
    if (bytes.size() < 30)
        return -1;
    // A BMP starts with "BM" and keeps its depth as a little-endian 16-bit number at bytes 28 and
    // 29, so 24 then 0 gives 24. The casts keep a byte of 0x80 or more from turning negative.
    if (bytes.compare(0, 2, "BM") == 0)
        return static_cast<unsigned char>(bytes[28]) | static_cast<unsigned char>(bytes[29]) << 8;
    // Targa has no mark at its start, so whatever is not a BMP is read as one. The result means
    // nothing for a TIFF or JPEG file.
    return static_cast<unsigned char>(bytes[16]);
}

// Mean and largest difference of the colour channels of two pictures in 32-bit pixels, and the
// share of channels more than 40 off.
struct Difference {
    double mean = 0;
    int largest = 0;
    // A fraction from 0 to 1, so a limit of 0.02 stands for 2 %.
    double farOff = 0;
};
Difference Compare(const std::vector<std::uint8_t> &a, const std::vector<std::uint8_t> &b) {
    Difference d;
    // Pictures of different size, or empty ones, get a mean that exceeds every tolerance used
    // here, so the check on the mean fails. Leaving early also avoids a division by zero channels
    // below.
    if (a.size() != b.size() || a.empty())
        return {1e9, 255};
    long long sum = 0, channels = 0, far = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The fourth byte of a 32-bit pixel carries no colour. It is left out of the count as well
        // as the sum, so each pixel adds three channels.
        if (i % 4 == 3)
            continue;
        const int diff = std::abs(int(a[i]) - int(b[i]));
        sum += diff;
        ++channels;
        // The comparison adds 1 or 0, and a difference of exactly 40 does not count as far off.
        far += diff > 40;
        d.largest = std::max(d.largest, diff);
    }
    // One pixel whose channels differ by 0, 6 and 60 gives a mean of 22, a largest difference of
    // 60 and a far-off share of 1/3.
    d.mean = double(sum) / double(channels);
    d.farOff = double(far) / double(channels);
    return d;
}

} // namespace

TEST(ZogFileNames, FilterExtensionsAndSeriesNames) {
    EXPECT_EQ(zog::ParseFilterText(zog::kImageFilterText).size(), 5u);
    EXPECT_EQ(zog::ParseFilterText(zog::kImageFilterText)[4].pattern, "*.*");
    struct Name {
        const char *path;
        int filter;
        const char *named;
    };
    // A name without an extension takes the filter's, and "*.*" falls back to .TGA. A dot in a
    // folder name is no extension, an extension already typed wins over the filter, and a trailing
    // dot is completed rather than doubled.
    for (const Name &n : {Name{"/p/NAME", kOther, "/p/NAME.TGA"}, Name{"/p/NAME", kTga, "/p/NAME.TGA"},
                          Name{"/p/NAME", kBmp, "/p/NAME.BMP"}, Name{"/p/NAME", kTif, "/p/NAME.TIF"},
                          Name{"/p/NAME", kJpeg, "/p/NAME.JPG"}, Name{"/p/a.b/NAME", kBmp, "/p/a.b/NAME.BMP"},
                          Name{"/p/x.jpg", kTga, "/p/x.jpg"}, Name{"/p/NAME.", kTif, "/p/NAME.TIF"}})
        EXPECT_EQ(zog::WithFilterExtension(n.path, n.filter), n.named) << n.path << " with filter " << n.filter;
    struct Series {
        const char *base;
        std::uint32_t number;
        const char *named;
    };
    // The number goes before the last dot of the file name, padded to three digits and growing
    // beyond them when needed. The row with 65536 shows that it is not cut to 16 bits.
    for (const Series &s : {Series{"SER.BMP", 0, "SER000.BMP"}, Series{"SER.BMP", 999, "SER999.BMP"},
                            Series{"SER.BMP", 1000, "SER1000.BMP"}, Series{"SER.BMP", 65536, "SER65536.BMP"},
                            Series{"my.pics/SER.BMP", 7, "my.pics/SER007.BMP"},
                            Series{"/a/my.pics.2/SER.x.TIF", 3, "/a/my.pics.2/SER.x003.TIF"}})
        EXPECT_EQ(zog::SeriesPictureName(s.base, s.number), s.named) << s.base << " " << s.number;
}

TEST_F(ZogTest, OtherWithABareNameWritesATargaFile) {
    ASSERT_TRUE(startZog());
    // The answer has to be queued before the command, because the file dialog takes it while the
    // command runs.
    answerFile(site.root() / "NAME", kOther);
    command(4021);
    EXPECT_TRUE(boxes.boxes.empty());
    // An assertion rather than an expectation, since the next check indexes into the file's bytes
    // and needs them to be there.
    ASSERT_TRUE(std::filesystem::exists(site.root() / "NAME.TGA"));
    // Byte 2 of a Targa header is the image type, and 2 means uncompressed true colour.
    EXPECT_EQ(test::readFile(site.root() / "NAME.TGA")[2], 2) << "a true-colour Targa file";
    EXPECT_EQ(session().filterIndex, kOther) << "the filter is remembered";
    EXPECT_FALSE(session().live) << "Save Image freezes";
}

TEST_F(ZogTest, SavedPictureLoadsBackInEveryFormat) {
    struct Case {
        const char *file;
        int filter;
        double meanTolerance, farOffTolerance;
        int largestTolerance;
    };
    // JPEG at the default quality (75) loses a little at the colour bars' edges and around the
    // label's letters (colour is kept at half resolution): a mean of at most 4 per channel, at most
    // 2 % of channels more than 40 off.
    const Case cases[] = {{"P.BMP", kBmp, 0, 0, 0}, {"P.TGA", kTga, 0, 0, 0}, {"P.TIF", kTif, 0, 0, 0},
                          {"P.JPG", kJpeg, 4.0, 0.02, 255}};
    for (const Case &c : cases) {
        ASSERT_TRUE(startZog()) << c.file;
        command(4010);
        const std::vector<std::uint8_t> saved = picture();
        answerFile(site.root() / c.file, c.filter);
        command(4021);
        // The first 4010 goes live again and the second grabs a later frame. The buffer then no
        // longer holds the saved picture, so a load that did nothing could not pass.
        command(4010);
        ZOV_WaitMS(900); // the stripe moves on
        command(4010);
        ASSERT_NE(picture(), saved) << c.file << ": a new picture meanwhile";
        answerFile(site.root() / c.file, c.filter);
        command(4022);
        EXPECT_TRUE(boxes.boxes.empty()) << c.file << ": " << (boxes.boxes.empty() ? "" : boxes.boxes[0].text);
        EXPECT_EQ(session().pictureWidth, 320) << c.file;
        EXPECT_EQ(session().pictureHeight, 240) << c.file;
        const Difference d = Compare(picture(), saved);
        // Zero tolerances demand identical colour bytes. For JPEG the largest difference may be
        // 255, which cannot fail, so the mean and the far-off share decide there.
        EXPECT_LE(d.mean, c.meanTolerance) << c.file;
        EXPECT_LE(d.largest, c.largestTolerance) << c.file;
        EXPECT_LE(d.farOff, c.farOffTolerance) << c.file;
        EXPECT_FALSE(session().live) << c.file << ": the loaded picture stays frozen";
        // The program has to be gone before the next round's startZog resets the simulation and
        // builds a new one.
        program.reset();
    }
}

TEST_F(ZogTest, OnlyTheBmpFilterSavesEightBitsOnAnEightBitDisplay) {
    struct Case {
        const char *file;
        int filter, bits;
    };
    // C.BMP with the "*.*" filter is saved at 24 bits, which shows that the chosen filter and not
    // the file's extension decides the depth.
    const Case cases[] = {{"A.BMP", kBmp, 8}, {"B.TGA", kTga, 24}, {"C.BMP", kOther, 24}, {"D.TIF", kTif, 24}};
    ASSERT_TRUE(startZog("", "[Display]\nWidth=1024\nHeight=768\nDepth=8\n[Record]\nBoardConfig=0x10\n"));
    for (const Case &c : cases) {
        // Clearing the trace for each case lets the count of one ZOV_SaveFile below speak for this
        // save alone.
        board::clearCallTrace();
        answerFile(site.root() / c.file, c.filter);
        command(4021);
        const auto saves = calls("ZOV_SaveFile");
        ASSERT_EQ(saves.size(), 1u) << c.file;
        EXPECT_EQ(saves[0].args[4], c.bits) << c.file;
        // FileDepth cannot read a TIFF header, so for that format the depth passed to the board
        // call is the only evidence.
        if (c.filter != kTif) {
            EXPECT_EQ(FileDepth(site.root() / c.file), c.bits) << c.file;
        }
    }
}

TEST_F(ZogTest, AnExistingFileIsOverwrittenOnlyWhenTheOperatorSaysSo) {
    ASSERT_TRUE(startZog());
    const auto file = site.root() / "OLD.BMP";
    test::writeFile(file, "keep me");
    // Cancel is listed for the first save only; the second save further down has to go through.
    boxes.answers = {ui::AnswerCancel};
    answerFile(file, kBmp);
    command(4021);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Image file exists.  Overwrite?");
    EXPECT_EQ(boxes.boxes[0].caption, "Save Image");
    EXPECT_EQ(boxes.boxes[0].style, unsigned(ui::BoxOkCancel | ui::BoxIconExclamation));
    EXPECT_EQ(test::readFile(file), "keep me") << "Cancel keeps the file";
    answerFile(file, kBmp);
    command(4021);
    // The seven bytes of "keep me" would give -1, so 24 proves that a real BMP header has replaced
    // them.
    EXPECT_EQ(FileDepth(file), 24) << "OK writes over it";
}

TEST_F(ZogTest, AFolderThatRefusesGivesFileSaveError) {
    ASSERT_TRUE(startZog());
    const auto folder = site.root() / "readonly";
    std::filesystem::create_directory(folder);
    // Without the write permission the folder can still be entered and listed, but no file can be
    // created in it.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
        test::HeldToFileModes modes;
        answerFile(folder / "P.BMP", kBmp);
        command(4021);
    }
    // The permissions come back before the first assertion, because a failing ASSERT leaves the
    // test and would leave the folder locked.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "File Save Error");
    EXPECT_EQ(boxes.boxes[0].caption, "");
    EXPECT_EQ(boxes.boxes[0].style, unsigned(ui::BoxIconExclamation));
    // The failed save must not leave an empty or partial file behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(ZogTest, ADamagedFileGivesFileLoadErrorAndKeepsTheFrozenPicture) {
    ASSERT_TRUE(startZog());
    command(4010);
    // Two good files are saved first, so that the cut ones below begin with valid headers and
    // break off in the middle of the data.
    answerFile(site.root() / "GOOD.JPG", kJpeg);
    command(4021);
    answerFile(site.root() / "GOOD.TGA", kTga);
    command(4021);
    const std::string jpeg = test::readFile(site.root() / "GOOD.JPG");
    const std::string targa = test::readFile(site.root() / "GOOD.TGA");
    struct Case {
        const char *name;
        std::string bytes;
    };
    const Case cases[] = {{"NOISE.BMP", std::string(600, '\x33')},
                          {"CUT.JPG", jpeg.substr(0, jpeg.size() / 3)},
                          {"CUT.TGA", targa.substr(0, targa.size() / 2)},
                          {"EMPTY.TGA", ""},
                          {"MISSING.TIF", {}}};
    const std::vector<std::uint8_t> before = picture();
    for (const Case &c : cases) {
        // EMPTY.TGA and MISSING.TIF both have no bytes here, and only the name tells them apart:
        // the first is written with zero length, the second is never created.
        if (std::string(c.name) != "MISSING.TIF")
            test::writeFile(site.root() / c.name, c.bytes);
        // Boxes pile up in the recorder, so it is emptied to make the count of one belong to this
        // case.
        boxes.boxes.clear();
        answerFile(site.root() / c.name, kOther);
        command(4022);
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes.boxes[0].text, "File Load Error") << c.name;
        EXPECT_EQ(boxes.boxes[0].style, unsigned(ui::BoxIconExclamation)) << c.name;
        EXPECT_EQ(picture(), before) << c.name << ": the frozen picture stays";
        EXPECT_FALSE(session().live) << c.name;
    }
}

TEST_F(ZogTest, ALargePictureLoadsAtTheLargestClientOfThePalBoard) {
    // With Standard=1 the largest client is 760x570. The screen is made larger than that, so that
    // it is not what limits the window.
    ASSERT_TRUE(startZog("[VideoInput]\nStandard=1\n", "[Display]\nWidth=1280\nHeight=1024\nDepth=32\n"));
    QImage large(1000, 800, QImage::Format_RGB32);
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 1000; ++x)
            large.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    ASSERT_TRUE(large.save(QString::fromStdString((site.root() / "LARGE.BMP").string())));
    answerFile(site.root() / "LARGE.BMP", kBmp);
    command(4022);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(session().pictureWidth, 760);
    EXPECT_EQ(session().pictureHeight, 570);
    EXPECT_EQ(frame().View()->size(), QSize(760, 570)) << "the window's client takes the picture's size";
    // This QImage only wraps the session's buffer, whose rows follow each other without gaps at
    // 760 * 4 bytes.
    const QImage held(session().frozen.data(), 760, 570, 760 * 4, QImage::Format_RGB32);
    EXPECT_EQ(held, large.copy(0, 0, 760, 570)) << "the picture's top-left part";
    EXPECT_EQ(frame().View()->picture(), large.copy(0, 0, 760, 570)) << "and the window shows it";
}

TEST_F(ZogTest, ANarrowPictureLoadsAtAWidthOfFours) {
    ASSERT_TRUE(startZog());
    QImage narrow(203, 101, QImage::Format_RGB32);
    narrow.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(narrow.save(QString::fromStdString((site.root() / "N.TIF").string())));
    answerFile(site.root() / "N.TIF", kTif);
    command(4022);
    // The width drops to the next lower multiple of four, 203 to 200, while the height of 101 is
    // kept.
    EXPECT_EQ(session().pictureWidth, 200);
    EXPECT_EQ(session().pictureHeight, 101);
    EXPECT_EQ(frame().View()->size(), QSize(200, 101));
}

TEST_F(ZogTest, ASaveAfterTheFrozenWindowWasSizedKeepsThePictureAsGrabbed) {
    ASSERT_TRUE(startZog());
    command(4010);
    const std::vector<std::uint8_t> grabbed = picture();
    frame().resize(frame().width() + 80, frame().height() + 60);
    settle();
    // If the window had not grown, its width would equal the picture's and the checks below could
    // not tell the two apart.
    ASSERT_GT(session().video.width, 320);
    answerFile(site.root() / "S.BMP", kBmp);
    command(4021);
    const auto saves = calls("ZOV_SaveFile");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].args[2], 320) << "the picture's width, not the window's";
    EXPECT_EQ(saves[0].args[3], 240);
    const QImage file(QString::fromStdString((site.root() / "S.BMP").string()));
    const QImage held(grabbed.data(), 320, 240, 320 * 4, QImage::Format_RGB32);
    // The file holds 24-bit pixels and is converted for the comparison. Had the rows been taken at
    // the window's width, each would start further off than the one before.
    EXPECT_EQ(file.convertToFormat(QImage::Format_RGB32), held) << "rows not sheared";
}

TEST_F(ZogTest, CopyPutsTheVideoRectangleOnTheClipboardAndGoesOnLive) {
    ASSERT_TRUE(startZog());
    command(4010);
    const QImage frozen = frame().View()->picture();
    command(4130);
    const QImage clip = QGuiApplication::clipboard()->image();
    EXPECT_EQ(clip.depth(), 24) << "a 24-bit picture";
    EXPECT_EQ(clip.convertToFormat(QImage::Format_RGB32), frozen);
    EXPECT_FALSE(session().live) << "frozen before, frozen after";
    // The picture is frozen at this point, so this 4010 goes live and the second copy starts from
    // running video.
    command(4010);
    board::clearCallTrace();
    command(4130);
    EXPECT_TRUE(session().live);
    EXPECT_EQ(ZOV_GetLiveStatus(), 1) << "live again after the copy";
    // The first ZOV_VideoLive call of the copy has to switch the video off; the live status above
    // shows that it was switched on again afterwards.
    EXPECT_EQ(calls("ZOV_VideoLive").front().args[0], 0) << "the video stopped for the copy";
}

TEST_F(ZogTest, CancelledFileDialogsChangeNothing) {
    ASSERT_TRUE(startZog());
    command(4010);
    const std::vector<std::uint8_t> before = picture();
    board::clearCallTrace();
    for (int id : {4021, 4022, 4023}) {
        // An empty path queues a cancelled dialog, one for each of the three commands.
        answerFile({});
        command(id);
    }
    EXPECT_TRUE(calls("ZOV_SaveFile").empty());
    EXPECT_TRUE(calls("ZOV_LoadFile").empty());
    EXPECT_EQ(picture(), before);
    EXPECT_TRUE(session().seriesBase.empty());
    EXPECT_EQ(session().filterIndex, kBmp);
}
