#pragma once
// Copies between the board's screen (the display's format) and callers' pixel buffers, clipped to
// the screen: pixels off the screen are left alone in the buffer and never written.
#include <QImage>
#include <cstdint>

namespace orvessa::board {

// rowBytes <= 0: rows of width pixels without gaps.
int rowBytesFor(int rowBytes, int width, int bits);
void copyScreenToBuffer(const QImage &screen, const QRect &rect, std::uint8_t *buffer, int rowBytes, int bits);
// True when a screen pixel changed.
bool copyBufferToScreen(QImage &screen, const QRect &rect, const std::uint8_t *buffer, int rowBytes, int bits);
// Writes a picture in the display's format at a place on the screen.
bool drawOnScreen(QImage &screen, const QPoint &at, const QImage &picture, int bits);

// Pixel rows in the display's format as RGB32, and back. A 32-bit buffer is only looked at, not
// copied: the picture must not outlive it.
QImage bufferToImage(const std::uint8_t *buffer, int width, int height, int rowBytes, int bits);
void imageToBuffer(const QImage &picture, std::uint8_t *buffer, int bits);
// The rectangle of the screen as RGB32; off the screen black.
QImage screenPart(const QImage &screen, const QRect &rect);

} // namespace orvessa::board
