// Image files and profile strings through the board library: saving in each format and loading
// back, a larger picture's top-left part, damaged and hostile files, the packed DIB, and the
// profile pair on a bare file name.
#include "platform/board/zov.h"
#include "tests/platform/board/board_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cstring>
#include <vector>

using namespace orvessa;
using orvessa::test::BoardTest;

namespace {

// A 40 x 30 picture in the 32-bit display's pixels: four colour quarters.
std::vector<std::uint32_t> quarters() {
    std::vector<std::uint32_t> p(40 * 30);
    // The left half is red above green and the right half blue above white, so a pixel's colour
    // tells its quarter: (35, 25) is index 25 * 40 + 35 = 1035 and white.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            p[static_cast<std::size_t>(y * 40 + x)] =
                0xFF000000u | (x < 20 ? (y < 15 ? 0xFF0000 : 0x00FF00) : (y < 15 ? 0x0000FF : 0xFFFFFF));
    return p;
}

// Compares the low three bytes one by one and returns the largest difference; the top byte is left
// out, so whatever a load puts there does not count. 0xFF0000 against 0xF80300 gives 7.
int channelDistance(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
    return worst;
}

} // namespace

TEST_F(BoardTest, SavedPicturesLoadBackInEveryFormat) {
    const auto picture = quarters();
    struct Case {
        const char *name;
        int bits, tolerance;
    };
    // JPEG is lossy, so its channels may be off by up to 12. The others must match exactly, even
    // at 8 bits, as the picture has just four colours.
    const Case cases[] = {{"P.BMP", 24, 0}, {"P.TGA", 24, 0}, {"P.TIF", 24, 0}, {"P.JPG", 24, 12},
                          {"P8.BMP", 8, 0}, {"P8.TGA", 8, 0}};
    for (const Case &c : cases) {
        const std::string file = (site.root() / c.name).string();
        ASSERT_EQ(ZOV_SaveFile(file.c_str(), 0, 0, 40, 30, c.bits, 90, picture.data(), -1), 0) << c.name;
        std::int16_t size[2] = {};
        ASSERT_EQ(ZOV_GetImageSize(file.c_str(), size), 0) << c.name;
        EXPECT_EQ(size[0], 40) << c.name;
        EXPECT_EQ(size[1], 30) << c.name;
        std::vector<std::uint32_t> back(40 * 30);
        ASSERT_EQ(ZOV_LoadFile(file.c_str(), 0, 0, 40, 30, 0, back.data(), -1), 0) << c.name;
        // One pixel well inside each quarter, away from the borders at x = 20 and y = 15, where
        // JPEG blends neighbouring colours.
        for (std::size_t i : {std::size_t(5 * 40 + 5), std::size_t(5 * 40 + 35), std::size_t(25 * 40 + 5),
                              std::size_t(25 * 40 + 35)})
            EXPECT_LE(channelDistance(back[i], picture[i]), c.tolerance) << c.name << " pixel " << i;
    }
}

TEST_F(BoardTest, LargerPictureLoadsItsTopLeftPartAndLoadsOntoTheScreen) {
    const auto picture = quarters();
    const std::string file = (site.root() / "Q.BMP").string();
    ASSERT_EQ(ZOV_SaveFile(file.c_str(), 0, 0, 40, 30, 24, 0, picture.data(), -1), 0);
    // 16 x 10 lies wholly inside the 20 x 15 red quarter, so a load that scaled the picture down
    // instead of cutting it would bring in other colours.
    std::vector<std::uint32_t> part(16 * 10);
    ASSERT_EQ(ZOV_LoadFile(file.c_str(), 0, 0, 16, 10, 0, part.data(), -1), 0);
    for (std::uint32_t p : part)
        EXPECT_EQ(p & 0xFFFFFF, 0xFF0000u) << "the top-left quarter only";
    ASSERT_EQ(ZOV_LoadFile(file.c_str(), 300, 200, 40, 30, 0, nullptr, -1), 0);
    std::vector<std::uint32_t> screen(40 * 30);
    ZOV_CopyRect(300, 200, 40, 30, screen.data(), 0, 1);
    EXPECT_EQ(screen[25 * 40 + 35] & 0xFFFFFF, 0xFFFFFFu) << "loaded onto the screen without a buffer";
}

TEST_F(BoardTest, DamagedOrHostileFilesGiveAFailureAnswer) {
    const auto picture = quarters();
    const std::string good = (site.root() / "G.BMP").string();
    ASSERT_EQ(ZOV_SaveFile(good.c_str(), 0, 0, 40, 30, 24, 0, picture.data(), -1), 0);
    const std::string bytes = test::readFile(good);
    struct Case {
        const char *name;
        std::string content;
    };
    // These 54 bytes are BMP's 14-byte file header and 40-byte info header, with the width at
    // offset 18 and the height at 22. Both become the largest signed 32-bit value, so their
    // product overflows 32 bits, and no pixel data follows.
    std::string hugeHeader = bytes.substr(0, 54);
    const std::int32_t huge = 0x7FFFFFFF;
    std::memcpy(hugeHeader.data() + 18, &huge, 4);
    std::memcpy(hugeHeader.data() + 22, &huge, 4);
    // The cut file keeps its whole header, yet even the size query must refuse it. PLAIN.TXT holds
    // an undamaged BMP, so its refusal depends on the name.
    const Case cases[] = {{"CUT.BMP", bytes.substr(0, bytes.size() / 2)},
                          {"HUGE.BMP", hugeHeader},
                          {"NOISE.JPG", std::string(500, '\x5A')},
                          {"EMPTY.TGA", ""},
                          {"PLAIN.TXT", bytes}};
    std::vector<std::uint32_t> buffer(40 * 30);
    for (const Case &c : cases) {
        const std::string file = (site.root() / c.name).string();
        test::writeFile(file, c.content);
        std::int16_t size[2] = {};
        EXPECT_NE(ZOV_GetImageSize(file.c_str(), size), 0) << c.name;
        EXPECT_NE(ZOV_LoadFile(file.c_str(), 0, 0, 40, 30, 0, buffer.data(), -1), 0) << c.name;
    }
    EXPECT_NE(ZOV_LoadFile((site.root() / "MISSING.BMP").c_str(), 0, 0, 40, 30, 0, buffer.data(), -1), 0);
    EXPECT_NE(ZOV_SaveFile((site.root() / "no" / "folder.BMP").c_str(), 0, 0, 40, 30, 24, 0, picture.data(), -1), 0);
}

TEST_F(BoardTest, ScreenToDibIsBottomUpAndPadded) {
    const auto picture = quarters();
    ZOV_CopyRect(0, 0, 40, 30, const_cast<std::uint32_t *>(picture.data()), 0, 0);
    const int width = 5, height = 30, stride = 16; // 15 bytes a row, padded to 16
    std::vector<std::uint8_t> dib(static_cast<std::size_t>((width + 3) * height * 3 + 40));
    ASSERT_EQ(ZOV_ScreenToDIB(0, 0, width, height, 0, dib.data()), 0);
    std::int32_t header[10];
    std::memcpy(header, dib.data(), 40);
    EXPECT_EQ(header[0], 40);
    EXPECT_EQ(header[1], width);
    EXPECT_EQ(header[2], height);
    EXPECT_EQ(header[3], 1 | 24 << 16) << "one plane, 24 bits";
    // The bottom row follows the 40-byte header directly; the top row starts 29 strides later, at
    // 40 + 29 * 16 = 504.
    const std::uint8_t *bottomRow = dib.data() + 40, *topRow = dib.data() + 40 + (height - 1) * stride;
    EXPECT_EQ(bottomRow[1], 0xFF) << "bottom row first: green, bytes blue green red";
    EXPECT_EQ(topRow[2], 0xFF) << "top row last: red";
    // A null buffer with 1 before it sends the picture to the clipboard. The rectangle is exactly
    // the blue quarter, columns 20-39 and rows 0-14.
    ASSERT_EQ(ZOV_ScreenToDIB(20, 0, 20, 15, 1, nullptr), 0);
    const QImage clip = QGuiApplication::clipboard()->image();
    ASSERT_EQ(clip.size(), QSize(20, 15));
    EXPECT_EQ(clip.pixel(3, 3) & 0xFFFFFF, 0x0000FFu) << "the blue quarter on the clipboard";
}

TEST_F(BoardTest, ProfilePairKeepsABareNameInTheSiteFolder) {
    EXPECT_EQ(ZOV_WriteProfileString("Options", "QFactor", "75", "ZOG.INI"), 1);
    EXPECT_EQ(ZOV_WriteProfileString("Options", "Baud", "4800", "ZOG.INI"), 1);
    EXPECT_NE(test::readFile(site.root() / "ZOG.INI").find("QFactor=75"), std::string::npos);
    char buffer[80];
    // Section and key are found whatever their case, and the answer is the length of the text
    // without its terminator.
    EXPECT_EQ(ZOV_GetProfileString("options", "qfactor", "1", buffer, sizeof buffer, "ZOG.INI"), 2);
    EXPECT_STREQ(buffer, "75");
    EXPECT_EQ(ZOV_GetProfileString("Options", "Missing", "dflt  ", buffer, sizeof buffer, "ZOG.INI"), 4);
    EXPECT_STREQ(buffer, "dflt") << "the default without trailing blanks";
    // A size of 3 leaves room for two characters and the terminator, and the answer counts the two
    // copied, not the four stored.
    EXPECT_EQ(ZOV_GetProfileString("Options", "Baud", "", buffer, 3, "ZOG.INI"), 2);
    EXPECT_STREQ(buffer, "48") << "cut to the buffer";
    // A null key asks for the section's key names. Each ends in a null, giving 8 + 5 = 13, and one
    // more null closes the list, hence the 14 bytes compared below.
    EXPECT_EQ(ZOV_GetProfileString("Options", nullptr, "", buffer, sizeof buffer, "ZOG.INI"), 13);
    EXPECT_EQ(std::string(buffer, 14), std::string("QFactor\0Baud\0\0", 14)) << "key names";
    EXPECT_EQ(ZOV_WriteProfileString("Options", "Baud", nullptr, "ZOG.INI"), 1);
    EXPECT_EQ(test::readFile(site.root() / "ZOG.INI").find("Baud"), std::string::npos) << "deleted";
    EXPECT_EQ(board::profileFilePath("SYSTEM.INI"), site.root() / "SYSTEM.INI");
}
