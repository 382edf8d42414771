// The frame buffer by line, and the display's pixels turned into its 3-byte colour pixels.
#include "board/acq_plugin.h"

#include <algorithm>
#include <cstring>

namespace orvessa::acq {

namespace {

// 5-bit colour values spread over 0 to 255.
constexpr std::uint8_t kFiveBits[32] = {0,   8,   16,  25,  33,  41,  49,  58,  66,  74,  82,
                                        90,  97,  107, 115, 123, 132, 140, 148, 156, 165, 173,
                                        181, 189, 197, 206, 214, 222, 230, 239, 247, 255};

std::uint16_t word(const std::uint8_t *p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// How many of count pixels from column x of row y lie in the frame buffer; 0 when none.
std::uint32_t pixelsInBuffer(std::int32_t x, std::int32_t y, std::uint32_t count) {
    if (x < 0 || y < 0 || x >= kBufferWidth || y >= kBufferHeight)
        return 0;
    return std::min<std::uint32_t>(count, static_cast<std::uint32_t>(kBufferWidth - x));
}

std::uint32_t load32(const std::uint8_t *p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void store32(std::uint8_t *p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Blue, green, red pixels turned round; four at a time as three 32-bit words (a grab converts
// every row of every frame).
void convertBgrRun(int count, const std::uint8_t *source, std::uint8_t *target) {
    int i = 0;
    for (; i + 4 <= count; i += 4, source += 12, target += 12) {
        const std::uint32_t w0 = load32(source), w1 = load32(source + 4), w2 = load32(source + 8);
        // w0 = b0 g0 r0 b1, w1 = g1 r1 b2 g2, w2 = r2 b3 g3 r3 (lowest byte first)
        store32(target, (w0 >> 16 & 0xFF) | (w0 & 0xFF00) | (w0 & 0xFF) << 16 | (w1 >> 8 & 0xFF) << 24);
        store32(target + 4, (w1 & 0xFF) | (w0 >> 24) << 8 | (w2 & 0xFF) << 16 | (w1 & 0xFF000000));
        store32(target + 8, (w1 >> 16 & 0xFF) | (w2 >> 24) << 8 | (w2 & 0xFF0000) | (w2 >> 8 & 0xFF) << 24);
    }
    for (; i < count; ++i, source += 3, target += 3) {
        target[0] = source[2];
        target[1] = source[1];
        target[2] = source[0];
    }
}

} // namespace

void ConvertLine(int count, int depth, const std::uint8_t *source, std::uint8_t *target) {
    switch (depth) {
    case 15:
        for (int i = 0; i < count; ++i, source += 2, target += 3) {
            const std::uint16_t w = word(source);
            target[0] = kFiveBits[(w >> 10) & 31];
            target[1] = kFiveBits[(w >> 5) & 31];
            target[2] = kFiveBits[w & 31];
        }
        break;
    case 16:
        for (int i = 0; i < count; ++i, source += 2, target += 3) {
            const std::uint16_t w = word(source);
            const int g = (w >> 5) & 63;
            target[0] = kFiveBits[w >> 11];
            target[1] = static_cast<std::uint8_t>(g * 4 + g / 16);
            target[2] = kFiveBits[w & 31];
        }
        break;
    case 24:
        convertBgrRun(count, source, target);
        break;
    case 32:
        for (int i = 0; i < count; ++i, source += 4, target += 3) {
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
        }
        break;
    default: break;
    }
}

// Luminance by the usual weights (red 299, green 587, blue 114 per 1000) of a pixel kept as red,
// green, blue.
std::uint8_t GreyOf(const std::uint8_t *pixel) {
    return static_cast<std::uint8_t>((299u * pixel[0] + 587u * pixel[1] + 114u * pixel[2]) / 1000u);
}

void AcqGetLine(std::int32_t x, std::int32_t y, std::uint32_t count, void *buffer) {
    PluginState &s = state();
    const std::uint32_t n = pixelsInBuffer(x, y, count);
    if (!s.open || !buffer || n == 0)
        return;
    auto *out = static_cast<std::uint8_t *>(buffer);
    const std::uint8_t *from = s.frameRow(y) + static_cast<std::ptrdiff_t>(x) * s.bytesPerPixel;
    if (s.eightBitMode || !s.greyMode) {
        std::memcpy(out, from, n * static_cast<std::uint32_t>(s.bytesPerPixel));
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i, from += 3)
        out[i] = GreyOf(from);
}

void AcqPutLine(std::int32_t x, std::int32_t y, std::uint32_t count, const void *buffer) {
    PluginState &s = state();
    const std::uint32_t n = pixelsInBuffer(x, y, count);
    if (!s.open || !buffer || n == 0)
        return;
    std::memcpy(s.frameRow(y) + static_cast<std::ptrdiff_t>(x) * s.bytesPerPixel, buffer,
                n * static_cast<std::uint32_t>(s.bytesPerPixel));
}

void AcqClearScreen() {
    PluginState &s = state();
    if (s.open)
        std::fill(s.frameBuffer.begin(), s.frameBuffer.end(), 0);
}

} // namespace orvessa::acq
