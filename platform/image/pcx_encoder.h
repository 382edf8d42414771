#pragma once
// Writing PCX files: true colour as three 8-bit planes (red, green, blue), run-length encoded,
// the layout the decoder reads back (pcx_decoder.h) and paint programs open.
#include <QByteArray>
#include <QImage>

namespace orvessa::image::pcx {

// The whole file for the picture; empty for a null image or one wider or taller than the
// format's 65535 pixels. dotsPerInch goes into the header for programs that print it.
QByteArray encode(const QImage &picture, int dotsPerInch = 254);

} // namespace orvessa::image::pcx
