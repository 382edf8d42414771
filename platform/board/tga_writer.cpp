/*
 * Builds a Targa file in memory by appending an 18-byte header, the colour map if there is one,
 * and then the pixel rows, all in the order they are to stand in the file.
 */
#include "platform/board/tga_writer.h"

namespace orvessa::board {

namespace {

// Low byte first, as Targa stores its numbers: 640 is written as 80 02 in hex.
void put16(QByteArray &out, int v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8 & 0xFF));
}

void putBgr(QByteArray &out, QRgb c) {
    out.append(static_cast<char>(qBlue(c)));
    out.append(static_cast<char>(qGreen(c)));
    out.append(static_cast<char>(qRed(c)));
}

} // namespace

QByteArray encodeTga(const QImage &picture) {
    const bool mapped = picture.format() == QImage::Format_Indexed8;
    // Any other format becomes RGB32, so the pixel loop can read each row as QRgb values.
    const QImage rgb = mapped ? picture : picture.convertToFormat(QImage::Format_RGB32);
    const QList<QRgb> map = mapped ? picture.colorTable() : QList<QRgb>();
    QByteArray out;
    out.reserve(18 + map.size() * 3 + rgb.width() * rgb.height() * (mapped ? 1 : 3));
    out.append(char(0));                  // no image id
    out.append(char(mapped ? 1 : 0));     // colour map present
    out.append(char(mapped ? 1 : 2));     // colour-mapped or true colour, uncompressed
    put16(out, 0);                        // first map entry
    put16(out, static_cast<int>(map.size()));
    out.append(char(mapped ? 24 : 0));    // map entry bits
    put16(out, 0);                        // x origin
    put16(out, 0);                        // y origin
    put16(out, rgb.width());
    put16(out, rgb.height());
    out.append(char(mapped ? 8 : 24));    // pixel bits
    out.append(char(0));                  // bottom row first, no alpha bits
    // Written in table order, so the picture's indexes stay valid as they are.
    for (QRgb c : map)
        putBgr(out, c);
    for (int y = rgb.height() - 1; y >= 0; --y) {
        if (mapped) {
            // Only width bytes are taken, because QImage pads its rows to 4 bytes: a row of 641
            // pixels occupies 644.
            out.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width());
            continue;
        }
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            putBgr(out, line[x]);
    }
    return out;
}

} // namespace orvessa::board
