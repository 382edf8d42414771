#pragma once
// Targa files, which Qt does not write: uncompressed, bottom row first; true colour (type 2,
// 24 bits) or colour-mapped (type 1, 8-bit indexes into a 24-bit map of the picture's colours).
#include <QByteArray>
#include <QImage>

namespace orvessa::board {

// picture: Format_Indexed8 gives a colour-mapped file, any other format a 24-bit one.
QByteArray encodeTga(const QImage &picture);

} // namespace orvessa::board
