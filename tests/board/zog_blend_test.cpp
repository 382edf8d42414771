// Blending across the key's edges on small pictures: segment lengths, the means, short segments,
// pictures of two lines per mask row, and neighbours compared only inside the picture.
#include "board/zog_blend.h"
#include "tests/platform/board/board_fixture.h"

#include <array>
#include <vector>

using namespace orvessa;
using orvessa::test::BoardTest;

namespace {

constexpr int kRowBytes = 95;

// A 32-bit picture (frame buffer of 32 bits), pixel (x, y) from a function.
struct Picture {
    int width, height;
    std::vector<std::uint32_t> pixels;
    Picture(int w, int h, std::uint32_t (*colour)(int, int)) : width(w), height(h), pixels(std::size_t(w) * h) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[std::size_t(y) * w + x] = colour(x, y);
    }
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    zog::FrozenPicture frozen() {
        return {reinterpret_cast<std::uint8_t *>(pixels.data()), width, height, 4, 32};
    }
};

struct Mask {
    std::vector<std::uint8_t> bits = std::vector<std::uint8_t>(286 * kRowBytes, 0);
    void set(int x, int row) { bits[std::size_t(row) * kRowBytes + x / 8] |= std::uint8_t(1u << (x % 8)); }
    void setRow(int row) {
        for (int x = 0; x < 760; ++x)
            set(x, row);
    }
};

std::uint32_t grey(int v) { return std::uint32_t(v) * 0x010101u; }

} // namespace

TEST(ZogBlend, SegmentsGrowByTwoUpTo25) {
    const std::array<std::pair<int, int>, 6> lengths{{{0, 5}, {1, 7}, {9, 23}, {10, 25}, {11, 25}, {40, 25}}};
    for (const auto &[count, length] : lengths)
        EXPECT_EQ(zog::BlendSegmentLength(count), length) << "after " << count << " blends";
}

TEST(ZogBlend, InnerPixelsTakeTheMeanOfTheWidestCentredWindow) {
    // Red 0, 10, 20, 30, 250; green the other way round; blue constant.
    std::uint32_t run[5];
    const int red[5] = {0, 10, 20, 30, 250}, green[5] = {250, 30, 20, 10, 0};
    for (int i = 0; i < 5; ++i)
        run[i] = std::uint32_t(red[i]) << 16 | std::uint32_t(green[i]) << 8 | 7;
    zog::BlendSegmentMeans(run, 5);
    EXPECT_EQ(run[0], 0x00FA07u) << "the ends keep their values";
    EXPECT_EQ(run[1], std::uint32_t(10) << 16 | 100u << 8 | 7) << "window of 3: (0+10+20)/3, (250+30+20)/3";
    EXPECT_EQ(run[2], std::uint32_t(62) << 16 | 62u << 8 | 7) << "window of 5: 310/5";
    EXPECT_EQ(run[3], std::uint32_t(100) << 16 | 10u << 8 | 7) << "window of 3: 300/3, 30/3";
    EXPECT_EQ(run[4], std::uint32_t(250) << 16 | 7u);
    std::uint32_t two[2] = {0, 0xFFFFFF};
    zog::BlendSegmentMeans(two, 2);
    EXPECT_EQ(two[0], 0u);
    EXPECT_EQ(two[1], 0xFFFFFFu) << "under 3 pixels: unchanged";
}

TEST_F(BoardTest, BlendSoftensTheLinesAroundAColumnEdge) {
    Picture p(12, 3, [](int x, int) { return grey(x < 6 ? 0 : 240); });
    Mask mask;
    for (int row = 0; row < 3; ++row)
        for (int x = 6; x < 12; ++x)
            mask.set(x, row); // edge between columns 5 and 6
    zog::BlendAcrossKeyEdges(p.frozen(), mask.bits.data(), kRowBytes, 286, 240, 0);
    // Segment of 5 around column 5: columns 3 to 7 hold 0, 0, 0, 240, 240.
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(p.at(3, y), grey(0)) << "segment end";
        EXPECT_EQ(p.at(4, y), grey(0)) << "(0+0+0)/3";
        EXPECT_EQ(p.at(5, y), grey(96)) << "(0+0+0+240+240)/5";
        EXPECT_EQ(p.at(6, y), grey(160)) << "(0+240+240)/3";
        EXPECT_EQ(p.at(7, y), grey(240)) << "segment end";
        EXPECT_EQ(p.at(2, y), grey(0));
        EXPECT_EQ(p.at(8, y), grey(240));
    }
}

TEST_F(BoardTest, APictureTwoLinesPerRowBlendsBothLinesOfEachRow) {
    Picture p(16, 480, [](int x, int) { return grey(x < 8 ? 0 : 200); });
    Mask mask;
    for (int row = 0; row < 240; ++row)
        for (int x = 8; x < 16; ++x)
            mask.set(x, row);
    zog::BlendAcrossKeyEdges(p.frozen(), mask.bits.data(), kRowBytes, 286, 240, 0);
    for (int y : {0, 1, 10, 11, 478, 479})
        EXPECT_EQ(p.at(7, y), grey(80)) << "line " << y << ": (0+0+0+200+200)/5";
    Picture oneField(16, 240, [](int x, int) { return grey(x < 8 ? 0 : 200); });
    zog::BlendAcrossKeyEdges(oneField.frozen(), mask.bits.data(), kRowBytes, 286, 240, 0);
    for (int y : {0, 1, 239})
        EXPECT_EQ(oneField.at(7, y), grey(80)) << "one line per row, line " << y;
}

TEST_F(BoardTest, SegmentsUnderThreePixelsAreLeftAlone) {
    Picture p(2, 4, [](int x, int y) { return grey(x * 200 + y); });
    const auto before = p.pixels;
    Mask mask;
    for (int row = 0; row < 4; ++row)
        mask.set(1, row);
    zog::BlendAcrossKeyEdges(p.frozen(), mask.bits.data(), kRowBytes, 286, 240, 0);
    EXPECT_EQ(p.pixels, before);
}

// The last column has no right-hand neighbour in the picture: at a width of 760 the bit after it is
// the first of the next mask row, which says nothing of this one.
TEST_F(BoardTest, TheLastColumnIsNotComparedWithTheNextMaskRow) {
    Picture p(760, 2, [](int x, int) { return grey(x % 2 ? 240 : 0); });
    Mask mask;
    mask.set(0, 1); // row 1 begins keyed: in memory the bit right after row 0's last
    zog::BlendAcrossKeyEdges(p.frozen(), mask.bits.data(), kRowBytes, 286, 240, 0);
    for (int x = 0; x < 760; ++x)
        ASSERT_EQ(p.at(x, 0), grey(x % 2 ? 240 : 0)) << "line 0 has no edge; column " << x;
    EXPECT_NE(p.at(1, 1), grey(240)) << "line 1's own edge at column 0 is blended";
}

// Likewise the last row has no row below it in the picture, whatever the mask row below holds.
TEST_F(BoardTest, TheLastRowIsNotComparedWithTheMaskRowBelow) {
    Picture p(20, 6, [](int, int y) { return grey(y * y * 7); }); // not linear, so a mean would show
    const auto before = p.pixels;
    Mask mask;
    mask.setRow(6); // left from an earlier, taller picture
    zog::BlendAcrossKeyEdges(p.frozen(), mask.bits.data(), kRowBytes, 286, 240, 0);
    EXPECT_EQ(p.pixels, before);
}
