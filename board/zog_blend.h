#pragma once
// Softening a frozen picture across the edges of the keyed area. The key mask has one bit per
// pixel: bit x of row r (least significant bit first in 32-bit little-endian words, so byte x / 8,
// bit x % 8) is column x; a row covers one picture line, or lines 2r and 2r + 1 when the picture
// is taller than a field. Where two neighbouring bits differ, the pixels around the edge are
// replaced by means of their neighbours over a segment along the line or the column.
#include <cstdint>
#include <vector>

namespace orvessa::zog {

inline constexpr int kLongestSegment = 25;

// Segment length of a Blend Key after count earlier ones: 5, 7, ... and 25 from the eleventh on.
int BlendSegmentLength(int blendCount);

// Means over one segment of 0x00RRGGBB pixels, in place: every inner pixel i becomes the integer
// mean, per channel, of the window of min(2i + 1, 2(n - 1 - i) + 1) pixels centred on it, as they
// were before; the two end pixels keep their values, and a segment under 3 pixels is unchanged.
void BlendSegmentMeans(std::uint32_t *pixels, int n);

// A frozen picture: rows of width pixels of bytesPerPixel bytes each, top row first, in the
// format of the board's frame buffer (frameBufferBits), converted through the board library.
struct FrozenPicture {
    std::uint8_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
    int frameBufferBits = 0;
};

bool MaskBit(const std::uint8_t *mask, int rowBytes, int column, int row);

// One Blend Key over the picture: first along the lines at every edge between columns, then
// along the columns at every edge between rows, each segment seeing the results of those before.
// Only neighbours inside the picture are compared. fieldLines: 240 on NTSC, 285 otherwise.
void BlendAcrossKeyEdges(const FrozenPicture &picture, const std::uint8_t *mask, int rowBytes, int maskRows,
                         int fieldLines, int blendCount);

} // namespace orvessa::zog
