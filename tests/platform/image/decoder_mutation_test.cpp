// Seeded random damage to good files: the decoders must refuse or decode, never read or write
// outside their buffers (run this under the sanitizers too).
#include "platform/image/pcx_decoder.h"
#include "platform/image/tga_decoder.h"
#include "tests/platform/image/handmade_files.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <random>

using namespace orvessa;
using test::Bytes;

namespace {

constexpr qint64 kLimit = 4 * 1024 * 1024;
// ORVESSA_MUTATION_ROUNDS runs longer, for a sanitizer build.
int rounds() {
    // Text that is not a number gives 0 rounds, and then the last check in damageAndDecode fails
    // because nothing was decoded.
    const char *text = std::getenv("ORVESSA_MUTATION_ROUNDS");
    return text ? std::atoi(text) : 3000;
}

// Takes values straight from mt19937 with %, not through a standard distribution, whose results
// may differ between libraries, so a seed repeats the same damage.
Bytes mutated(const Bytes &good, std::mt19937 &random) {
    Bytes b = good;
    const int kind = static_cast<int>(random() % 3);
    // An empty file comes here whatever the kind, because the other branches divide by its size;
    // the loop then changes nothing.
    if (kind == 0 || b.empty()) {
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < changes && !b.empty(); ++i)
            b[random() % b.size()] = static_cast<std::uint8_t>(random());
    } else if (kind == 1) {
        // The new length is 0 to size - 1, so at least one byte is lost and the file may become
        // empty.
        b.resize(random() % b.size());
    } else {
        // The noise goes in before an existing byte, so the last byte of the file stays last.
        const std::size_t at = random() % b.size();
        Bytes noise(1 + random() % 64);
        for (auto &n : noise)
            n = static_cast<std::uint8_t>(random());
        b.insert(b.begin() + static_cast<long>(at), noise.begin(), noise.end());
    }
    return b;
}

template <typename Decode, typename ReadHeader>
void damageAndDecode(const std::vector<Bytes> &seeds, Decode decode, ReadHeader readHeader, unsigned seed) {
    std::mt19937 random(seed);
    int decoded = 0;
    const int total = rounds();
    for (int round = 0; round < total; ++round) {
        // Seeds take turns by round number; the list must not be empty, as its size is the
        // divisor.
        const Bytes file = mutated(seeds[round % seeds.size()], random);
        const std::span<const std::uint8_t> bytes(file.data(), file.size());
        const QImage picture = decode(bytes, kLimit);
        if (picture.isNull())
            continue;
        ++decoded;
        // Once a damaged file decodes, the header reader has to accept the same bytes and give the
        // same size.
        const auto header = readHeader(bytes);
        ASSERT_TRUE(header) << "round " << round;
        ASSERT_EQ(picture.size(), QSize(header->width, header->height)) << "round " << round;
    }
    // Without this, a decoder that refused everything would pass.
    EXPECT_GT(decoded, 0) << "some damage (in the pixels) still decodes";
}

TEST(DecoderMutation, PcxNeverReadsOutsideTheFile) {
    std::vector<Bytes> seeds;
    std::vector<Bytes> lines8, lines4planes, linesRgb;
    for (int y = 0; y < 6; ++y) {
        // l4 holds 4 planes of 2 bytes and rgb 3 planes of 10, matching the layouts below.
        Bytes l8(10), l4(8, 0), rgb(3 * 10);
        for (int x = 0; x < 10; ++x) {
            l8[x] = static_cast<std::uint8_t>(x * y);
            rgb[x] = rgb[10 + x] = static_cast<std::uint8_t>(x / 3 + y);
        }
        l4[y % 8] = 0xA5;
        lines8.push_back(l8);
        lines4planes.push_back(l4);
        linesRgb.push_back(rgb);
    }
    seeds.push_back(test::makePcx({10, 6, 8, 1, 10, true, true}, lines8));
    seeds.push_back(test::makePcx({10, 6, 1, 4, 2, true, false}, lines4planes));
    seeds.push_back(test::makePcx({10, 6, 8, 3, 10, true, false}, linesRgb, true));
    damageAndDecode(seeds, image::pcx::decode, image::pcx::readHeader, 20240611u);
}

TEST(DecoderMutation, TgaNeverReadsOutsideTheFile) {
    Bytes rgb, indexes;
    // i / 4 makes groups of equal pixels: the first row is 4, 4 and 1, so the type 10 seed holds
    // both repeated and raw packets.
    for (int i = 0; i < 9 * 5; ++i) {
        rgb.insert(rgb.end(), {static_cast<std::uint8_t>(i / 4), 7, 9});
        indexes.push_back(static_cast<std::uint8_t>(i % 5));
    }
    const std::vector<Bytes> seeds{test::makeTga(10, 9, 5, 24, rgb, false), test::makeTga(2, 9, 5, 24, rgb, true),
                                   test::makeTga(9, 9, 5, 8, indexes, false, 5)};
    damageAndDecode(seeds, image::tga::decode, image::tga::readHeader, 7031u);
}

} // namespace
