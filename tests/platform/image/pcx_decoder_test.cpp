/*
 * Builds PCX files whose every pixel follows a formula, decodes them and compares the result with
 * the same formula. Indexed rows are packed into planes, padded to an even length and handed to
 * the shared file builder; true-colour rows are laid out in their own test. The refusal tests
 * start from a file that decodes and change or cut it, expecting a null picture each time.
 */
#include "platform/image/pcx_decoder.h"
#include "tests/platform/image/handmade_files.h"

#include <gtest/gtest.h>

using namespace orvessa;
using test::Bytes;
using test::handmadeColour;
using test::makePcx;
using test::PcxLayout;

namespace {

constexpr qint64 kLimit = 64 * 1024 * 1024;

// The span only borrows the bytes. A temporary may be passed straight into a decode call, since it
// lives to the end of that expression, but the span must not be kept.
std::span<const std::uint8_t> span(const Bytes &b) { return {b.data(), b.size()}; }

// The colour index of pixel (x, y) in every hand-made indexed picture.
int indexAt(int x, int y, int colours) { return (x * 3 + y * 5) % colours; }

// Packs the expected indexes of one row into the file's planes.
Bytes packRow(int y, int width, int bitsPerPlane, int planes, int bytesPerLine) {
    // Starts at zero because the pixels are merged in with |=; the padding bytes stay 0.
    Bytes line(static_cast<std::size_t>(bytesPerLine * planes), 0);
    const int colours = 1 << (bitsPerPlane * planes);
    for (int x = 0; x < width; ++x) {
        const int index = indexAt(x, y, colours);
        if (planes == 1) {
            // The leftmost pixel takes the highest bits: at 2 bits, pixel 0 is shifted by 6 and
            // pixel 1 by 4. At 8 bits the shift is 0.
            const int perByte = 8 / bitsPerPlane;
            line[x / perByte] |= static_cast<std::uint8_t>(index << (8 - bitsPerPlane * (x % perByte + 1)));
        } else {
            // Bit p of the index goes to plane p: index 5 sets the pixel's bit in planes 0 and 2.
            // Pixel 9 is bit 6 of the plane's second byte.
            for (int p = 0; p < planes; ++p)
                line[p * bytesPerLine + x / 8] |= static_cast<std::uint8_t>(((index >> p) & 1) << (7 - x % 8));
        }
    }
    return line;
}

Bytes indexedFile(PcxLayout layout, bool crossRows = false) {
    // 17 pixels of 8 bits need 17 bytes and get 18, so the decoder must also step over padding.
    if (!layout.bytesPerLine)
        layout.bytesPerLine = ((layout.width * layout.bitsPerPlane + 7) / 8 + 1) & ~1;   // even, as usual
    std::vector<Bytes> lines;
    for (int y = 0; y < layout.height; ++y)
        lines.push_back(packRow(y, layout.width, layout.bitsPerPlane, layout.planes, layout.bytesPerLine));
    return makePcx(layout, lines, crossRows);
}

TEST(PcxDecoder, ReadsEveryIndexedLayout) {
    struct Case {
        const char *name;
        PcxLayout layout;
        bool crossRows;
    };
    const Case cases[] = {
        {"mono, 1 bit", {13, 5, 1, 1, 0, true, false}, false},
        {"4 colours, 2 bits packed", {11, 4, 2, 1, 0, true, false}, false},
        {"16 colours, 4 bits packed", {9, 6, 4, 1, 0, true, false}, false},
        {"8 colours in 3 planes", {19, 3, 1, 3, 0, true, false}, false},
        {"16 colours in 4 planes", {21, 7, 1, 4, 0, true, false}, false},
        {"256 colours with trailing palette", {17, 9, 8, 1, 0, true, true}, false},
        {"256 colours, runs across rows", {17, 9, 8, 1, 0, true, true}, true},
        {"256 colours, not encoded", {17, 9, 8, 1, 0, false, true}, false},
    };
    for (const auto &c : cases) {
        const QImage picture = image::pcx::decode(span(indexedFile(c.layout, c.crossRows)), kLimit);
        ASSERT_FALSE(picture.isNull()) << c.name;
        ASSERT_EQ(picture.size(), QSize(c.layout.width, c.layout.height)) << c.name;
        const int colours = 1 << (c.layout.bitsPerPlane * c.layout.planes);
        for (int y = 0; y < c.layout.height; ++y)
            for (int x = 0; x < c.layout.width; ++x) {
                const int index = indexAt(x, y, colours);
                // Two-colour files are expected in black and white, although their header carries
                // the hand-made colours too.
                const QRgb want = colours == 2 ? (index ? qRgb(255, 255, 255) : qRgb(0, 0, 0)) : handmadeColour(index);
                ASSERT_EQ(picture.pixel(x, y), want) << c.name << " at " << x << "," << y;
            }
    }
}

TEST(PcxDecoder, ReadsTrueColourPlanes) {
    // Six bytes for five pixels leave one padding byte per plane, so the planes start at 0, 6 and
    // 12.
    const int width = 5, height = 3, bytesPerLine = 6;
    std::vector<Bytes> lines;
    for (int y = 0; y < height; ++y) {
        Bytes line(3 * bytesPerLine, 0);
        for (int x = 0; x < width; ++x) {
            // Red follows x, green follows y and blue is constant, so swapped planes or axes would
            // show.
            line[x] = static_cast<std::uint8_t>(10 * x);
            line[bytesPerLine + x] = static_cast<std::uint8_t>(50 * y);
            line[2 * bytesPerLine + x] = 0xC3;   // needs a run code even when single
        }
        lines.push_back(line);
    }
    const QImage picture = image::pcx::decode(span(makePcx({width, height, 8, 3, bytesPerLine}, lines)), kLimit);
    ASSERT_FALSE(picture.isNull());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(picture.pixel(x, y), qRgb(10 * x, 50 * y, 0xC3)) << x << "," << y;
}

TEST(PcxDecoder, EmptyRunsAreSkippedWithoutDeepRecursion) {
    PcxLayout layout{4, 1, 8, 1, 4, true, true};
    Bytes file = makePcx(layout, {{1, 2, 3, 4}});
    Bytes emptyRuns;
    // 0xC0 is a run code with count 0, and the byte after it is to be dropped. A decoder that
    // called itself for each pair would go 200000 calls deep.
    for (int i = 0; i < 200000; ++i)
        emptyRuns.insert(emptyRuns.end(), {0xC0, 0x00});
    // Right after the 128-byte header, so the empty runs come before the first pixel.
    file.insert(file.begin() + 128, emptyRuns.begin(), emptyRuns.end());
    const QImage picture = image::pcx::decode(span(file), kLimit);
    ASSERT_FALSE(picture.isNull());
    // The last pixel has index 4 only if the empty runs added nothing to the row.
    EXPECT_EQ(picture.pixel(3, 0), handmadeColour(4));
}

TEST(PcxDecoder, RefusesDamagedAndHostileFiles) {
    const Bytes good = indexedFile({16, 8, 8, 1, 0, true, true});
    // The unchanged file must decode, or the refusals below would prove nothing about the changes.
    ASSERT_FALSE(image::pcx::decode(span(good), kLimit).isNull());
    // Overwrites bytes of a copy in place; the length stays the same, so at plus the new bytes
    // must fit in the file.
    const auto patched = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    struct Case {
        const char *name;
        Bytes file;
    };
    // The good file has right edge 15 and bottom 7, so a left or top edge of 0x20 lies beyond
    // them. The palette marker is found 769 bytes before the end.
    const Case cases[] = {
        {"empty", {}},
        {"header only", Bytes(good.begin(), good.begin() + 128)},
        {"not a PCX", patched(0, {0x0B})},
        {"unknown encoding", patched(2, {7})},
        {"right edge left of left edge", patched(4, {0x20, 0x00})},
        {"bottom above top", patched(6, {0x20, 0x00})},
        {"8 bits in 2 planes", patched(65, {2})},
        {"0 bits per plane", patched(3, {0})},
        {"lines shorter than the width", patched(66, {2, 0})},
        {"65535 x 65535 from a few bytes", patched(8, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"palette marker missing", patched(good.size() - 769, {0x00})},
        {"data cut before the palette", [&] {
             // Keeps the header and 12 bytes of data, then the whole palette, so the end of the
             // file looks right while the pixels run out.
             Bytes b(good.begin(), good.begin() + 140);
             b.insert(b.end(), good.end() - 769, good.end());
             return b;
         }()},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(image::pcx::decode(span(c.file), kLimit).isNull()) << c.name;
    // 16 x 8 pixels at one byte each need 128 bytes, one more than this limit.
    EXPECT_TRUE(image::pcx::decode(span(good), 16 * 8 - 1).isNull()) << "decoded size above the limit";
}

// Covers plane data without a trailing palette, data with one, and data that is not encoded.
// Padding counts as data: 21 pixels of 1 bit need 3 bytes and are stored in 4, yet losing only the
// last byte must still be refused.
TEST(PcxDecoder, EveryTruncationIsRefused) {
    const Bytes files[] = {indexedFile({21, 7, 1, 4, 0, true, false}), indexedFile({17, 9, 8, 1, 0, true, true}),
                           indexedFile({13, 5, 1, 1, 0, false, false})};
    for (const auto &file : files)
        for (std::size_t length = 0; length < file.size(); ++length)
            ASSERT_TRUE(image::pcx::decode(span(Bytes(file.begin(), file.begin() + static_cast<long>(length))), kLimit)
                            .isNull())
                << "cut to " << length << " of " << file.size();
}

} // namespace
