/*
 * Checks the TGA decoder against small files built in memory. pixelsOf turns the colourAt and
 * indexAt patterns into pixel bytes, makeTga wraps them in a file, and the decoded picture is
 * compared with expected, which works from the same patterns. A change to a pattern therefore
 * moves input and expectation together, but a change to the packing in pixelsOf needs its
 * counterpart in expected. The second test takes a file that decodes, then feeds in damaged and
 * cut ones and wants a null image.
 */
#include "platform/image/tga_decoder.h"
#include "tests/platform/image/handmade_files.h"

#include <gtest/gtest.h>

using namespace orvessa;
using test::Bytes;
using test::handmadeColour;
using test::makeTga;

namespace {

constexpr qint64 kLimit = 64 * 1024 * 1024;
// Pixels are equal in pairs, so the odd width leaves column 6 without a twin in its row.
constexpr int kWidth = 7, kHeight = 4;

std::span<const std::uint8_t> span(const Bytes &b) { return {b.data(), b.size()}; }

// Rows top first; pixels repeat along a row so run-length files get repeated packets too.
QRgb colourAt(int x, int y) { return qRgb(40 * (x / 2), 60 * y, 200); }
// Stays within the 12 map entries the first test asks makeTga for: pixel (6, 3) gives 3 + 9 = 12,
// which wraps to 0.
int indexAt(int x, int y) { return (x / 2 + 3 * y) % 12; }

Bytes pixelsOf(int bits) {
    Bytes pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const QRgb c = colourAt(x, y);
            if (bits == 8) {
                pixels.push_back(static_cast<std::uint8_t>(indexAt(x, y)));
            } else if (bits == 16) {
                // Five bits a channel, low byte first: (2, 1) is 40, 60, 200, so 5, 7, 25 packs to
                // 0x14F9, stored as F9 14.
                const int v = ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
                pixels.insert(pixels.end(), {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)});
            } else {
                pixels.insert(pixels.end(), {static_cast<std::uint8_t>(qBlue(c)), static_cast<std::uint8_t>(qGreen(c)),
                                             static_cast<std::uint8_t>(qRed(c))});
                // expected returns opaque colours, so this fourth byte must not show up as alpha.
                if (bits == 32)
                    pixels.push_back(0x80);
            }
        }
    return pixels;
}

QRgb expected(int type, int bits, int x, int y) {
    if (type == 1 || type == 9)
        return handmadeColour(indexAt(x, y));
    if (type == 3 || type == 11)
        return qRgb(indexAt(x, y), indexAt(x, y), indexAt(x, y));
    const QRgb c = colourAt(x, y);
    if (bits == 16) {
        // Scales 0..31 back to 0..255, rounding down: blue 200 becomes 25, then 25 * 255 / 31 =
        // 205.
        const auto five = [](int v) { return (v >> 3) * 255 / 31; };
        return qRgb(five(qRed(c)), five(qGreen(c)), five(qBlue(c)));
    }
    return c;
}

TEST(TgaDecoder, ReadsEveryTypeAndOrder) {
    struct Case {
        int type, bits;
        bool topToBottom;
    };
    const Case cases[] = {{2, 24, false}, {2, 24, true}, {2, 32, false}, {2, 16, false}, {10, 24, false},
                          {10, 32, true}, {10, 16, false}, {1, 8, false}, {9, 8, true}, {3, 8, false},
                          {11, 8, false}};
    for (const auto &c : cases) {
        const Bytes file = makeTga(c.type, kWidth, kHeight, c.bits, pixelsOf(c.bits), c.topToBottom, 12);
        const QImage picture = image::tga::decode(span(file), kLimit);
        const std::string name = "type " + std::to_string(c.type) + ", " + std::to_string(c.bits) + " bits" +
                                 (c.topToBottom ? ", top first" : "");
        ASSERT_FALSE(picture.isNull()) << name;
        ASSERT_EQ(picture.size(), QSize(kWidth, kHeight)) << name;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(picture.pixel(x, y), expected(c.type, c.bits, x, y)) << name << " at " << x << "," << y;
    }
}

TEST(TgaDecoder, RefusesDamagedAndHostileFiles) {
    const Bytes good = makeTga(10, kWidth, kHeight, 24, pixelsOf(24), false);
    // Without this check the refusals below could pass merely because the base file never decoded.
    ASSERT_FALSE(image::tga::decode(span(good), kLimit).isNull());
    const auto patched = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    struct Case {
        const char *name;
        Bytes file;
    };
    const Case cases[] = {
        {"empty", {}},
        {"unknown type", patched(2, {4})},
        {"compressed colour map type 32", patched(2, {32})},
        {"zero width", patched(12, {0, 0})},
        {"12-bit pixels", patched(16, {12})},
        {"colour-mapped without a map", makeTga(1, kWidth, kHeight, 8, pixelsOf(8), false, 0)},
        {"map longer than the file", [&] {
             // Byte 1 declares a colour map, so the 65535 entries of 24 bits are really looked
             // for.
             Bytes b = patched(5, {0xFF, 0xFF, 24});
             b[1] = 1;
             return b;
         }()},
        {"65535 x 65535 from a few bytes", patched(12, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"identification longer than the file", patched(0, {0xFF})},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(image::tga::decode(span(c.file), kLimit).isNull()) << c.name;
    // Every shorter prefix must fail, the empty one included, so good must end with bytes the
    // decoder needs.
    for (std::size_t length = 0; length < good.size(); ++length)
        ASSERT_TRUE(image::tga::decode(span(Bytes(good.begin(), good.begin() + static_cast<long>(length))), kLimit)
                        .isNull())
            << "cut to " << length;
}

} // namespace
