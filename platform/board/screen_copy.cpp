/*
 * Moves rectangles of pixels between the screen image and plain buffers. The two copy functions
 * clip the rectangle to the screen but keep the buffer laid out for the whole rectangle, so they
 * skip the clipped part on the buffer side. They copy bytes without converting, so bits must match
 * the screen's format. The image functions below them change the depth through the pixel helpers.
 */
#include "platform/board/screen_copy.h"

#include "platform/board/pixels.h"

#include <QPainter>
#include <cstring>

namespace orvessa::board {

int rowBytesFor(int rowBytes, int width, int bits) { return rowBytes > 0 ? rowBytes : width * bytesPerPixel(bits); }

void copyScreenToBuffer(const QImage &screen, const QRect &rect, std::uint8_t *buffer, int rowBytes, int bits) {
    const int bpp = bytesPerPixel(bits), stride = rowBytesFor(rowBytes, rect.width(), bits);
    const QRect part = rect & screen.rect();
    // With rect.x() at -10, a width of 50 and 32 bits, part starts at column 0, so each row skips
    // 40 buffer bytes and copies 160. A rectangle wholly off the screen gives an empty part, whose
    // bottom is above its top, and the loop does not run.
    for (int y = part.top(); y <= part.bottom(); ++y)
        std::memcpy(buffer + static_cast<std::ptrdiff_t>(y - rect.y()) * stride + (part.left() - rect.x()) * bpp,
                    screen.constScanLine(y) + part.left() * bpp, static_cast<std::size_t>(part.width() * bpp));
}

bool copyBufferToScreen(QImage &screen, const QRect &rect, const std::uint8_t *buffer, int rowBytes, int bits) {
    const int bpp = bytesPerPixel(bits), stride = rowBytesFor(rowBytes, rect.width(), bits);
    const QRect part = rect & screen.rect();
    const std::size_t bytes = static_cast<std::size_t>(part.width() * bpp);
    bool changed = false;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const std::uint8_t *from =
            buffer + static_cast<std::ptrdiff_t>(y - rect.y()) * stride + (part.left() - rect.x()) * bpp;
        // Only lines that differ are written, so a program that restores what is there on every
        // paint does not start another one.
        if (std::memcmp(screen.constScanLine(y) + part.left() * bpp, from, bytes) == 0)
            continue;
        // scanLine detaches a shared image, which may copy all of it, so it is called only after
        // the comparison through constScanLine has found a difference.
        std::uint8_t *to = screen.scanLine(y) + part.left() * bpp;
        std::memcpy(to, from, bytes);
        if (bits == 32)
            for (int x = 0; x < part.width(); ++x)
                to[4 * x + 3] = 0xFF;
        changed = true;
    }
    return changed;
}

// The picture must already be in the screen's format. Its own line length is passed because Qt
// pads lines to four bytes: 5 pixels at 24 bits use 15 bytes of a 16-byte line.
bool drawOnScreen(QImage &screen, const QPoint &at, const QImage &picture, int bits) {
    return copyBufferToScreen(screen, QRect(at, picture.size()), picture.constBits(),
                              static_cast<int>(picture.bytesPerLine()), bits);
}

QImage bufferToImage(const std::uint8_t *buffer, int width, int height, int rowBytes, int bits) {
    const int stride = rowBytesFor(rowBytes, width, bits), bpp = bytesPerPixel(bits);
    // The 32-bit and 24-bit displays keep their pixels as Qt does (the unused byte is ignored).
    if (bits == 32)
        return QImage(buffer, width, height, stride, QImage::Format_RGB32);
    // The conversion makes new pixels, so this result does not depend on the buffer afterwards,
    // unlike the 32-bit one.
    if (bits == 24)
        return QImage(buffer, width, height, stride, QImage::Format_BGR888).convertToFormat(QImage::Format_RGB32);
    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        const std::uint8_t *from = buffer + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x)
            line[x] = 0xFF000000u | unpackPixel(readPixel(from + x * bpp, bits), bits);
    }
    return out;
}

void imageToBuffer(const QImage &picture, std::uint8_t *buffer, int bits) {
    const QImage shown = toDisplayFormat(picture, bits);
    // Rows are written without Qt's line padding, so the buffer needs exactly width * height *
    // bytesPerPixel(bits) bytes.
    const std::size_t row = static_cast<std::size_t>(shown.width() * bytesPerPixel(bits));
    for (int y = 0; y < shown.height(); ++y)
        std::memcpy(buffer + row * static_cast<std::size_t>(y), shown.constScanLine(y), row);
}

QImage screenPart(const QImage &screen, const QRect &rect) {
    QImage out(rect.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    const QRect part = rect & screen.rect();
    // The offset keeps the visible part in its place: a rectangle starting at x = -10 has its
    // first screen column at column 10 of the result.
    if (!part.isEmpty())
        QPainter(&out).drawImage(part.topLeft() - rect.topLeft(), screen, part);
    return out;
}

} // namespace orvessa::board
