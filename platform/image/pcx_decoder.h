#pragma once
// PCX files (Qt has no reader for them). Understands the layouts paint programs and ImageMagick
// write: 1, 2, 4 or 8 bits in one plane, 1 bit in 2 to 4 planes, and 8 bits in 3 or 4 planes
// (true colour), run-length encoded or plain. The decoder trusts nothing in the file: every
// count is checked against the data present, and a file that does not hold what its header
// promises is refused.
#include <QImage>
#include <QRgb>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace orvessa::image::pcx {

inline constexpr int kHeaderSize = 128;

struct Header {
    int version = 0;
    bool runLengthEncoded = true;
    int bitsPerPlane = 0;
    int planes = 0;
    int bytesPerLine = 0;   // per plane
    int width = 0;
    int height = 0;
    std::array<QRgb, 16> headerPalette{};

    int bitsPerPixel() const { return bitsPerPlane * planes; }
};

// The header of a PCX file, or nothing when the bytes are not one this decoder can read.
std::optional<Header> readHeader(std::span<const std::uint8_t> file);

// The whole picture: 8-bit indexed with its colour table for depths up to 8 bits, 32-bit RGB
// for true colour. A null image when the file is damaged, truncated or larger than maxBytes
// once decoded.
QImage decode(std::span<const std::uint8_t> file, qint64 maxBytes);

} // namespace orvessa::image::pcx
