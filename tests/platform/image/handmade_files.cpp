/*
 * Builds PCX and Targa files in memory for the decoder tests. Both builders fill a zeroed
 * fixed-size header, then append pixel data, and take palette colours from one shared function, so
 * a test can work out the colour it expects from an index alone. PCX puts its 256-colour palette
 * after the data, Targa puts its map before it. Sizes are not checked against the pixel data, so
 * callers must pass rows that fit the layout.
 */
#include "tests/platform/image/handmade_files.h"

#include <algorithm>

namespace orvessa::test {
namespace {

// Low byte first; both bytes must already exist in b, and bits above 16 are dropped.
void put16(Bytes &b, std::size_t at, int v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

// Appends to out: 5 5 5 becomes C3 05, a lone 05 stays 05, and a lone C3 becomes C1 C3.
void encodeRuns(const Bytes &raw, Bytes &out) {
    for (std::size_t i = 0; i < raw.size();) {
        std::size_t run = 1;
        // The count has six bits, so 70 equal bytes become a run of 63 and a run of 7.
        while (i + run < raw.size() && raw[i + run] == raw[i] && run < 63)
            ++run;
        // A byte with both top bits set would be read as a count, so it gets a run code even when
        // single.
        if (run > 1 || (raw[i] & 0xC0) == 0xC0)
            out.push_back(static_cast<std::uint8_t>(0xC0 | run));
        out.push_back(raw[i]);
        i += run;
    }
}

} // namespace

// Laid out as 0xAARRGGBB with full alpha. The factors 37 and 91 are odd, so no value repeats for i
// from 0 to 255; beyond 255 the blue term would wrap into the other channels. Entry 1 is red 37,
// green 91, blue 254.
std::uint32_t handmadeColour(int i) {
    const auto c = static_cast<std::uint32_t>(i);
    return 0xFF000000u | ((c * 37 % 256) << 16) | ((c * 91 % 256) << 8) | (255 - c);
}

Bytes makePcx(const PcxLayout &layout, const std::vector<Bytes> &lines, bool crossRows) {
    const int bytesPerLine = layout.bytesPerLine ? layout.bytesPerLine
                                                 : (layout.width * layout.bitsPerPlane + 7) / 8;
    Bytes file(128, 0);
    file[0] = 0x0A;
    file[1] = 5;
    file[2] = layout.runLengthEncoded ? 1 : 0;
    file[3] = static_cast<std::uint8_t>(layout.bitsPerPlane);
    // The header stores the last column and row, not the size: width 10 is written as 9, with the
    // left and top edges left at 0.
    put16(file, 8, layout.width - 1);
    put16(file, 10, layout.height - 1);
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t c = handmadeColour(i);
        file[16 + 3 * i] = (c >> 16) & 0xFF;
        file[17 + 3 * i] = (c >> 8) & 0xFF;
        file[18 + 3 * i] = c & 0xFF;
    }
    file[65] = static_cast<std::uint8_t>(layout.planes);
    put16(file, 66, bytesPerLine);
    put16(file, 68, 1);
    Bytes all;
    // Encoding row by row ends a run at the row's end; with crossRows the rows are joined first
    // and encoded once after the loop.
    for (const auto &line : lines) {
        if (!layout.runLengthEncoded)
            file.insert(file.end(), line.begin(), line.end());
        else if (crossRows)
            all.insert(all.end(), line.begin(), line.end());
        else
            encodeRuns(line, file);
    }
    if (crossRows)
        encodeRuns(all, file);
    // The marker and 256 * 3 colour bytes make 769 bytes at the end of the file.
    if (layout.trailingPalette) {
        file.push_back(0x0C);
        for (int i = 0; i < 256; ++i) {
            const std::uint32_t c = handmadeColour(i);
            file.push_back((c >> 16) & 0xFF);
            file.push_back((c >> 8) & 0xFF);
            file.push_back(c & 0xFF);
        }
    }
    return file;
}

Bytes makeTga(int type, int width, int height, int pixelBits, const Bytes &pixels, bool topToBottom,
              int mapLength) {
    Bytes file(18, 0);
    const bool mapped = type == 1 || type == 9;
    file[1] = mapped ? 1 : 0;
    file[2] = static_cast<std::uint8_t>(type);
    if (mapped) {
        put16(file, 5, mapLength);
        file[7] = 24;
    }
    put16(file, 12, width);
    put16(file, 14, height);
    file[16] = static_cast<std::uint8_t>(pixelBits);
    file[17] = topToBottom ? 0x20 : 0;
    for (int i = 0; mapped && i < mapLength; ++i) {
        // Map entries are written blue first, unlike the PCX palettes.
        const std::uint32_t c = handmadeColour(i);
        file.push_back(c & 0xFF);
        file.push_back((c >> 8) & 0xFF);
        file.push_back((c >> 16) & 0xFF);
    }
    const int pixelBytes = (pixelBits + 7) / 8;
    // Finds the row of pixels to write as file row y. Without topToBottom the last row comes
    // first: with height 5, file row 0 is picture row 4.
    const auto row = [&](int y) { return pixels.begin() + (topToBottom ? y : height - 1 - y) * width * pixelBytes; };
    for (int y = 0; y < height; ++y) {
        if (type < 9) {
            file.insert(file.end(), row(y), row(y) + width * pixelBytes);
            continue;
        }
        // Alternate raw and repeated packets so both kinds are read.
        for (int x = 0; x < width;) {
            const auto at = row(y) + x * pixelBytes;
            int same = 1;
            // Seven bits hold the count less one, hence at most 128 pixels; stopping at width
            // keeps a packet within its row.
            while (x + same < width && same < 128 && std::equal(at, at + pixelBytes, at + same * pixelBytes))
                ++same;
            if (same > 1) {
                // Four equal pixels give 0x83 and then the pixel once.
                file.push_back(static_cast<std::uint8_t>(0x80 | (same - 1)));
                file.insert(file.end(), at, at + pixelBytes);
            } else {
                // A raw packet here carries one pixel, so its count byte is 0.
                file.push_back(0);
                file.insert(file.end(), at, at + pixelBytes);
            }
            x += same;
        }
    }
    return file;
}

} // namespace orvessa::test
