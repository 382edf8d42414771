#pragma once
// The display's pixel formats as the board keeps its screen: 8 bits (indexes into the board's
// palette), 15 (x555), 16 (565), 24 (blue, green, red bytes) and 32 (blue, green, red, unused).
// Displays of fewer than 8 bits are kept as 8-bit indexes.
#include <QImage>
#include <cstdint>

namespace orvessa::board {

int bytesPerPixel(int bits);
QImage::Format surfaceFormat(int bits);

// The 8-bit palette: 3 bits red, 3 green, 2 blue.
const QList<QRgb> &boardPalette();
std::uint8_t paletteIndex(QRgb colour);

// A colour as the display's pixel value, and back (0x00RRGGBB).
std::uint32_t packPixel(std::uint32_t rgb, int bits);
std::uint32_t unpackPixel(std::uint32_t value, int bits);
std::uint32_t readPixel(const std::uint8_t *p, int bits);
void writePixel(std::uint8_t *p, std::uint32_t value, int bits);

// count pixels from one format to another; false for a depth the board does not know.
bool convertPixels(int count, int fromBits, int toBits, const void *source, void *target);
bool isKnownDepth(int bits);

// An RGB32 picture in the display's format (8 bits through the board's palette).
QImage toDisplayFormat(const QImage &picture, int bits);

} // namespace orvessa::board
