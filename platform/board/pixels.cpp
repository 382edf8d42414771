/*
 * Converts single pixels, runs of pixels and whole pictures between the display depths. Colours
 * pass through 0x00RRGGBB on the way: unpackPixel widens a stored value to it and packPixel
 * narrows it again. convertPixels checks its arguments once, picks the loop compiled for the two
 * depths and runs it. The 8-bit depth uses a fixed palette whose index is computed from the
 * colour, so no search is needed.
 */
#include "platform/board/pixels.h"

#include <cstring>

namespace orvessa::board {

// Rounds up to whole bytes: 15 bits give (15 + 7) / 8 = 2, while 4 bits share the one byte of the
// 8-bit depth.
int bytesPerPixel(int bits) { return bits <= 8 ? 1 : (bits + 7) / 8; }

QImage::Format surfaceFormat(int bits) {
    switch (bits) {
    case 15: return QImage::Format_RGB555;
    case 16: return QImage::Format_RGB16;
    case 24: return QImage::Format_BGR888;
    case 32: return QImage::Format_RGB32;
    default: return QImage::Format_Indexed8;
    }
}

bool isKnownDepth(int bits) { return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32; }

const QList<QRgb> &boardPalette() {
    static const QList<QRgb> palette = [] {
        QList<QRgb> p(256);
        // The index holds red in its top three bits, then green, then blue in the lowest two, so
        // 0xE0 is level 7 of red alone, which is 255, 0, 0.
        for (int i = 0; i < 256; ++i)
            p[i] = qRgb((i >> 5) * 255 / 7, ((i >> 2) & 7) * 255 / 7, (i & 3) * 255 / 3);
        return p;
    }();
    return palette;
}

std::uint8_t paletteIndex(QRgb colour) {
    // Adding 127 rounds to the nearest level instead of down: red 128 gives (896 + 127) / 255 = 4,
    // where plain division would give 3. Each palette colour therefore maps back to its own index.
    const int r = (qRed(colour) * 7 + 127) / 255, g = (qGreen(colour) * 7 + 127) / 255;
    const int b = (qBlue(colour) * 3 + 127) / 255;
    return static_cast<std::uint8_t>(r << 5 | g << 2 | b);
}

namespace {
// Repeating the top bits in the low ones stretches the range to its full width: 31 becomes 248 | 7
// = 255, where a shift alone would leave white at 248.
std::uint32_t expand5(std::uint32_t v) { return v << 3 | v >> 2; }
std::uint32_t expand6(std::uint32_t v) { return v << 2 | v >> 4; }
} // namespace

// The low bits of each channel are dropped, not rounded. 0xFF8000 at 16 bits is 31 << 11 | 32 << 5
// = 0xFC00.
std::uint32_t packPixel(std::uint32_t rgb, int bits) {
    const std::uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    switch (bits) {
    case 15: return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    case 16: return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    case 24:
    case 32: return rgb & 0xFFFFFF;
    default: return paletteIndex(rgb);
    }
}

std::uint32_t unpackPixel(std::uint32_t value, int bits) {
    switch (bits) {
    case 15: return expand5(value >> 10 & 31) << 16 | expand5(value >> 5 & 31) << 8 | expand5(value & 31);
    case 16: return expand5(value >> 11 & 31) << 16 | expand6(value >> 5 & 63) << 8 | expand5(value & 31);
    case 24:
    case 32: return value & 0xFFFFFF;
    // The mask removes the alpha byte that qRgb sets, keeping the result in the same form as the
    // other depths.
    default: return boardPalette()[value & 0xFF] & 0xFFFFFF;
    }
}

std::uint32_t readPixel(const std::uint8_t *p, int bits) {
    switch (bytesPerPixel(bits)) {
    case 1: return p[0];
    case 2: return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
    case 3: return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
    default: return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    }
}

void writePixel(std::uint8_t *p, std::uint32_t value, int bits) {
    const int n = bytesPerPixel(bits);
    // Writes the lowest byte first, the order in which readPixel puts the bytes together.
    for (int i = 0; i < n; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

namespace {

// One run of pixels between two known depths, the depths fixed at compile time so the loop does
// no choosing per pixel: programs convert short runs hundreds of thousands of times.
template <int From, int To> void convertRun(int count, const std::uint8_t *in, std::uint8_t *out) {
    constexpr int inStep = From <= 8 ? 1 : (From + 7) / 8, outStep = To <= 8 ? 1 : (To + 7) / 8;
    for (int i = 0; i < count; ++i, in += inStep, out += outStep) {
        // Cleared for each pixel because the copy fills only inStep bytes, and the rest must be
        // zero.
        std::uint32_t value = 0;
        std::memcpy(&value, in, inStep); // little-endian, as the pixels are kept
        const std::uint32_t rgb = unpackPixel(value, From);
        const std::uint32_t packed = packPixel(rgb, To);
        std::memcpy(out, &packed, outStep);
    }
}

using RunConverter = void (*)(int, const std::uint8_t *, std::uint8_t *);

template <int From> RunConverter converterTo(int to) {
    switch (to) {
    case 8: return convertRun<From, 8>;
    case 15: return convertRun<From, 15>;
    case 16: return convertRun<From, 16>;
    case 24: return convertRun<From, 24>;
    default: return convertRun<From, 32>;
    }
}

RunConverter converter(int from, int to) {
    switch (from) {
    case 8: return converterTo<8>(to);
    case 15: return converterTo<15>(to);
    case 16: return converterTo<16>(to);
    case 24: return converterTo<24>(to);
    default: return converterTo<32>(to);
    }
}

} // namespace

bool convertPixels(int count, int fromBits, int toBits, const void *source, void *target) {
    // The depths must be checked before the lookup, since converter treats an unknown depth as 32
    // bits and would then step too far through the buffers. A count of 0 succeeds and writes
    // nothing.
    if (count < 0 || !isKnownDepth(fromBits) || !isKnownDepth(toBits) || !source || !target)
        return false;
    converter(fromBits, toBits)(count, static_cast<const std::uint8_t *>(source), static_cast<std::uint8_t *>(target));
    return true;
}

QImage toDisplayFormat(const QImage &picture, int bits) {
    if (surfaceFormat(bits) != QImage::Format_Indexed8)
        return picture.convertToFormat(surfaceFormat(bits));
    // The 8-bit case is done by hand so that pictures get the same indexes as packPixel gives for
    // single colours.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QImage out(rgb.size(), QImage::Format_Indexed8);
    out.setColorTable(boardPalette());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        std::uint8_t *line = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            line[x] = paletteIndex(in[x]);
    }
    return out;
}

} // namespace orvessa::board
