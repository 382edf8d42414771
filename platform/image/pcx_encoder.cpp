/*
 * Writes a picture as a run-length encoded PCX file in memory, with 8 bits in each of three
 * planes. encode converts to RGB32, puts down the header, then splits each line from the top into
 * red, green and blue and encodes the planes in that order. The line length in the header must be
 * the one given to encodeLine, padding included, or a reader loses its place.
 */
#include "platform/image/pcx_encoder.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orvessa::image::pcx {
namespace {

constexpr int kHeaderSize = 128;
constexpr int kLargestSide = 65535;
constexpr int kLongestRun = 63;
constexpr std::uint8_t kRunMarker = 0xC0;

void put16(QByteArray &bytes, int at, int value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

QByteArray header(int width, int height, int bytesPerLine, int dotsPerInch) {
    QByteArray bytes(kHeaderSize, '\0');
    bytes[0] = 0x0A; // manufacturer
    bytes[1] = 5;    // version
    bytes[2] = 1;    // run-length encoded
    bytes[3] = 8;    // bits per plane
    // The header holds the last column and row, not the size: with the first corner left at 0, a
    // width of 640 is stored as 639.
    put16(bytes, 8, width - 1);
    put16(bytes, 10, height - 1);
    put16(bytes, 12, dotsPerInch);
    put16(bytes, 14, dotsPerInch);
    bytes[65] = 3; // planes
    put16(bytes, 66, bytesPerLine);
    put16(bytes, 68, 1); // colour
    return bytes;
}

// One plane of one line: runs never cross the end of the plane's line, and a single byte
// that looks like a run marker goes as a run of one.
void encodeLine(const std::uint8_t *line, int length, QByteArray &out) {
    // Seventy bytes of 0x20 go out as 0xFF 0x20 and 0xC7 0x20, runs of 63 and 7. A lone 0xC1
    // becomes 0xC1 0xC1, while a lone 0x20 stays one byte.
    for (int at = 0; at < length;) {
        const std::uint8_t value = line[at];
        int run = 1;
        // A run stops at 63 because the length has only the low six bits; a larger one would spill
        // into the marker bits.
        while (at + run < length && run < kLongestRun && line[at + run] == value)
            ++run;
        if (run > 1 || (value & kRunMarker) == kRunMarker)
            out.append(static_cast<char>(kRunMarker | run));
        out.append(static_cast<char>(value));
        at += run;
    }
}

} // namespace

QByteArray encode(const QImage &picture, int dotsPerInch) {
    if (picture.isNull() || picture.width() > kLargestSide || picture.height() > kLargestSide)
        return {};
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int bytesPerLine = width + (width % 2); // each plane's line has an even length
    QByteArray out = header(width, rgb.height(), bytesPerLine, dotsPerInch);
    std::array<std::vector<std::uint8_t>, 3> planes;
    // The buffers are reused for each line, and the loop below writes only width bytes, so the pad
    // byte of an odd width stays 0: width 5 gives 6 bytes, the sixth being zero.
    for (auto &plane : planes)
        plane.assign(static_cast<std::size_t>(bytesPerLine), 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *pixels = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            planes[0][static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(qRed(pixels[x]));
            planes[1][static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(qGreen(pixels[x]));
            planes[2][static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(qBlue(pixels[x]));
        }
        for (const auto &plane : planes)
            encodeLine(plane.data(), bytesPerLine, out);
    }
    return out;
}

} // namespace orvessa::image::pcx
