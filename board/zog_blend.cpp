/*
 * Softens a frozen picture wherever the key mask changes between neighbouring pixels.
 * BlendAcrossKeyEdges walks the mask and hands each edge to a SegmentBlender, which converts the
 * pixels around it to 32 bits, averages them with BlendSegmentMeans and converts them back in
 * place. Segments overlap and later ones read what earlier ones wrote, so the order of the scan is
 * part of the result.
 */
#include "board/zog_blend.h"

#include "platform/board/zov.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace orvessa::zog {

// The cap keeps a segment within the arrays sized by kLongestSegment: count 9 gives 23, count 10
// and above 25.
int BlendSegmentLength(int blendCount) { return std::min(2 * blendCount + 5, kLongestSegment); }

bool MaskBit(const std::uint8_t *mask, int rowBytes, int column, int row) {
    return mask[static_cast<std::size_t>(row) * static_cast<std::size_t>(rowBytes) + static_cast<std::size_t>(column / 8)] >>
               (column % 8) &
           1;
}

// Running sums per channel make every window's sum two look-ups.
void BlendSegmentMeans(std::uint32_t *pixels, int n) {
    if (n < 3)
        return;
    // sums[c][k] totals the first k pixels as they were, so overwriting pixels below cannot
    // disturb later windows.
    std::array<std::array<std::uint32_t, kLongestSegment + 1>, 3> sums{};
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            sums[c][i + 1] = sums[c][i] + (pixels[i] >> (8 * c) & 0xFF);
    for (int i = 1; i + 1 < n; ++i) {
        // The window shrinks towards the ends to stay centred: with n = 5, pixels 1, 2 and 3
        // average 3, 5 and 3 pixels.
        const int half = std::min(i, n - 1 - i), size = 2 * half + 1;
        std::uint32_t mean = 0;
        for (int c = 0; c < 3; ++c)
            mean |= (sums[c][i + half + 1] - sums[c][i - half]) / static_cast<std::uint32_t>(size) << (8 * c);
        pixels[i] = mean;
    }
}

namespace {

class SegmentBlender {
public:
    SegmentBlender(const FrozenPicture &picture, int length) : p_(picture), length_(length) {}

    // The segment around column x on line y.
    void alongLine(int x, int y) {
        // At the left edge the segment shifts, at the right it is cut: with length 5, x = 1 covers
        // 0 to 4, while x = 638 in a width of 640 covers 636 to 639.
        const int start = std::max(x - length_ / 2, 0), end = std::min(start + length_, p_.width), n = end - start;
        if (n < 3)
            return;
        blend(at(start, y), n);
    }

    // The segment around line y in column x: gathered into one run, blended, put back.
    void alongColumn(int x, int y) {
        const int start = std::max(y - length_ / 2, 0), end = std::min(start + length_, p_.height), n = end - start;
        if (n < 3)
            return;
        // run_ has room for four bytes a pixel, so bytesPerPixel must not exceed 4.
        const int bpp = p_.bytesPerPixel;
        for (int i = 0; i < n; ++i)
            std::memcpy(run_.data() + i * bpp, at(x, start + i), static_cast<std::size_t>(bpp));
        blend(run_.data(), n);
        for (int i = 0; i < n; ++i)
            std::memcpy(at(x, start + i), run_.data() + i * bpp, static_cast<std::size_t>(bpp));
    }

private:
    std::uint8_t *at(int x, int y) const {
        return p_.pixels + (static_cast<std::ptrdiff_t>(y) * p_.width + x) * p_.bytesPerPixel;
    }

    void blend(std::uint8_t *pixels, int n) {
        ZOV_ConvertPixels(n, p_.frameBufferBits, 32, pixels, rgb_.data(), 0);
        BlendSegmentMeans(rgb_.data(), n);
        ZOV_ConvertPixels(n, 32, p_.frameBufferBits, rgb_.data(), pixels, 0);
    }

    const FrozenPicture &p_;
    int length_;
    std::array<std::uint32_t, kLongestSegment> rgb_{};
    std::array<std::uint8_t, kLongestSegment * 4> run_{};
};

} // namespace

void BlendAcrossKeyEdges(const FrozenPicture &picture, const std::uint8_t *mask, int rowBytes, int maskRows,
                         int fieldLines, int blendCount) {
    const bool twoLines = picture.height > fieldLines;
    const int rows = std::min(twoLines ? picture.height / 2 : picture.height, maskRows);
    const int columns = std::min(picture.width, rowBytes * 8);
    SegmentBlender blender(picture, BlendSegmentLength(blendCount));
    for (int r = 0; r < rows; ++r)
        for (int x = 0; x + 1 < columns; ++x)
            if (MaskBit(mask, rowBytes, x, r) != MaskBit(mask, rowBytes, x + 1, r)) {
                blender.alongLine(x, twoLines ? 2 * r : r);
                if (twoLines)
                    blender.alongLine(x, 2 * r + 1);
            }
    for (int x = 0; x < columns; ++x)
        for (int r = 0; r + 1 < rows; ++r)
            if (MaskBit(mask, rowBytes, x, r) != MaskBit(mask, rowBytes, x, r + 1))
                blender.alongColumn(x, twoLines ? 2 * r : r);
}

} // namespace orvessa::zog
