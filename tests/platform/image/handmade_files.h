#pragma once
// PCX and Targa files written byte by byte, for layouts the standard tools do not write and for
// damaged variants.
#include <cstdint>
#include <vector>

namespace orvessa::test {

using Bytes = std::vector<std::uint8_t>;

struct PcxLayout {
    int width = 0;
    int height = 0;
    int bitsPerPlane = 8;
    int planes = 1;
    int bytesPerLine = 0;          // per plane; 0 = the least that holds a row
    bool runLengthEncoded = true;
    bool trailingPalette = false;  // 256 colours after the data, as 8-bit files carry them
};

// lines: one entry per row, the planes' bytes one after the other (bytesPerLine each).
// Runs are allowed to cross rows when crossRows is set, as some writers do.
Bytes makePcx(const PcxLayout &layout, const std::vector<Bytes> &lines, bool crossRows = false);

// The colour of palette entry i in every hand-made file: distinct in all three channels.
std::uint32_t handmadeColour(int i);

// A Targa file of the given type (1, 2, 3, 9, 10, 11) holding pixels (bytes per pixel as
// pixelBits says, rows top first); colour-mapped types carry a 24-bit map of mapLength entries.
Bytes makeTga(int type, int width, int height, int pixelBits, const Bytes &pixels, bool topToBottom,
              int mapLength = 0);

} // namespace orvessa::test
