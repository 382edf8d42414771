// Writing PCX: what the encoder writes comes back pixel for pixel through our decoder and through
// ImageMagick, which paint programs stand for here.
#include "platform/image/image.h"
#include "platform/image/pcx_decoder.h"
#include "platform/image/pcx_encoder.h"
#include "tests/support/temp_site.h"

#include <QFile>
#include <QPainter>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace orvessa;

namespace {

std::span<const std::uint8_t> bytesOf(const QByteArray &b) {
    return {reinterpret_cast<const std::uint8_t *>(b.constData()), static_cast<std::size_t>(b.size())};
}

// Pictures that exercise the runs: long flat rows (runs of more than 63), values that look like
// run markers (0xC0 and above), single pixels between, and odd widths (a padded plane line).
QImage picture(const char *kind) {
    const std::string k = kind;
    if (k == "flat odd width") {
        QImage image(151, 3, QImage::Format_RGB32);
        image.fill(qRgb(0xC5, 0xC0, 0xFF));
        return image;
    }
    if (k == "one pixel") {
        QImage image(1, 1, QImage::Format_RGB32);
        image.fill(qRgb(0xC1, 2, 0xFE));
        return image;
    }
    QImage image(37, 23, QImage::Format_RGB32); // "every value"
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + y * 11) & 0xFF, (x * 29) & 0xFF, x < 20 ? 0xC7 : (y * 13) & 0xFF));
    return image;
}

// Pixels alone: a picture read from a PNG also carries the file's colour space.
bool samePixels(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

} // namespace

TEST(PcxEncoder, WhatItWritesReadsBackExactly) {
    for (const char *kind : {"flat odd width", "one pixel", "every value"}) {
        const QImage source = picture(kind);
        const QByteArray file = image::pcx::encode(source);
        ASSERT_FALSE(file.isEmpty()) << kind;
        const auto header = image::pcx::readHeader(bytesOf(file));
        ASSERT_TRUE(header) << kind;
        EXPECT_EQ(header->bitsPerPixel(), 24) << kind;
        EXPECT_EQ(header->bytesPerLine % 2, 0) << kind;
        const QImage back = image::pcx::decode(bytesOf(file), 1 << 24);
        ASSERT_EQ(back.size(), source.size()) << kind;
        EXPECT_TRUE(samePixels(back.convertToFormat(QImage::Format_RGB32), source)) << kind;
    }
}

TEST(PcxEncoder, FlatRowsAreRunLengthEncoded) {
    const QByteArray file = image::pcx::encode(picture("flat odd width"));
    // 3 lines x 3 planes of 152 bytes: each plane line is three runs (2 bytes each) of its
    // colour and the padding byte.
    EXPECT_LE(file.size(), 128 + 3 * 3 * (3 * 2 + 1));
}

TEST(PcxEncoder, ImageMagickAndTheLibraryReadTheFile) {
    test::TempDir dir;
    const std::string path = (dir / "photo.pcx").string();
    const QImage source = picture("every value");
    QFile out(QString::fromStdString(path));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(image::pcx::encode(source));
    out.close();

    image::ImageInfo info;
    ASSERT_EQ(image::pcxinfo(path, &info), image::kImageOk);
    EXPECT_EQ(info.width, 37);
    EXPECT_EQ(info.height, 23);
    EXPECT_EQ(info.bitsPerPixel, 24);

    const std::string png = (dir / "photo.png").string();
    ASSERT_EQ(std::system(("convert '" + path + "' '" + png + "'").c_str()), 0);
    EXPECT_TRUE(samePixels(QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32), source));
}

TEST(PcxEncoder, RefusesWhatTheFormatCannotHold) {
    EXPECT_TRUE(image::pcx::encode(QImage()).isEmpty());
    EXPECT_TRUE(image::pcx::encode(QImage(65536, 1, QImage::Format_RGB32)).isEmpty());
}
