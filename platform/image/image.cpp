/*
 * Reads picture files into Image buffers, and scales and draws those buffers. Each format is one
 * FileFormat row, and the public information and load calls only pick a row for the shared
 * imageInfo and loadImage, which read the file, check it and decode it. A load needs a buffer of
 * the picture's exact size, so a caller asks for the information first, allocates with it, then
 * loads. Pixels are kept in two forms, Indexed8 for depths up to 8 and RGB32 above, and both
 * loading and scaling finish in store, which converts to the destination's depth.
 */
#include "platform/image/image.h"

#include "platform/image/complete_files.h"
#include "platform/image/pcx_decoder.h"
#include "platform/image/tga_decoder.h"
#include "platform/paths/paths.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPixelFormat>

namespace orvessa::image {
namespace {

enum class Decoder { Qt, Pcx, Tga };

// One format's route through the shared code. qtName is set only for the Qt decoder, unreadable is
// the code for a file that exists but cannot be used, and a null complete means no cut-off check
// runs before decoding.
struct FileFormat {
    Decoder decoder;
    const char *qtName;
    int unreadable;
    bool (*complete)(std::span<const std::uint8_t>);
};
constexpr FileFormat kBmp{Decoder::Qt, "bmp", kUnreadableBmp, bmpComplete};
constexpr FileFormat kJpeg{Decoder::Qt, "jpeg", kUnreadableJpeg, jpegComplete};
constexpr FileFormat kGif{Decoder::Qt, "gif", kUnreadableGif, gifComplete};
constexpr FileFormat kTiff{Decoder::Qt, "tiff", kUnreadableTiff, nullptr};   // libtiff finds cut strips itself
constexpr FileFormat kPcx{Decoder::Pcx, nullptr, kUnreadablePcx, nullptr};
constexpr FileFormat kTga{Decoder::Tga, nullptr, kUnreadableTga, nullptr};

QString hostFile(const std::string &path) { return QString::fromStdString(paths::hostPath(path)); }

std::span<const std::uint8_t> bytesOf(const QByteArray &data) {
    return {reinterpret_cast<const std::uint8_t *>(data.constData()), static_cast<std::size_t>(data.size())};
}

// The whole file. Not found only when nothing is there; a folder, a file we may not read, one
// too big to be a picture we would show, or one cut short is unreadable.
int readImageFile(const std::string &path, const FileFormat &format, QByteArray *bytes) {
    const QString file = hostFile(path);
    const QFileInfo entry(file);
    if (!entry.exists())
        return kFileNotFound;
    QFile in(file);
    // The size is tested before readAll, so an oversized file is not brought into memory. The same
    // limit is applied again to the decoded pixels, which can be far larger than the file.
    if (!entry.isFile() || in.size() > kMaxImageBytes || !in.open(QIODevice::ReadOnly))
        return format.unreadable;
    *bytes = in.readAll();
    if (format.complete && !format.complete(bytesOf(*bytes)))
        return format.unreadable;
    return kImageOk;
}

// With detection off, the bytes are judged as the named format alone, so a picture of another
// format is not accepted under this one's name. The allocation limit is in megabytes, which makes
// it 256 here.
void prepareReader(QImageReader &reader, const FileFormat &format) {
    reader.setFormat(format.qtName);
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(static_cast<int>(kMaxImageBytes / (1024 * 1024)));
}

// Whichever decoder runs, the callers take a null picture as the sign of failure and turn it into
// the format's unreadable code.
QImage decode(const QByteArray &bytes, const FileFormat &format) {
    switch (format.decoder) {
    case Decoder::Pcx:
        return pcx::decode(bytesOf(bytes), kMaxImageBytes);
    case Decoder::Tga:
        return tga::decode(bytesOf(bytes), kMaxImageBytes);
    case Decoder::Qt:
        break;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    prepareReader(reader, format);
    return reader.read();
}

bool isIndexedDepth(int bitsPerPixel) { return bitsPerPixel <= 8; }

// Deep pictures (16 bits a channel) are shown at 8 bits a channel.
int depthOf(const QImage &picture) {
    if (picture.format() == QImage::Format_Mono || picture.format() == QImage::Format_MonoLSB)
        return 1;
    if (picture.format() == QImage::Format_Indexed8 || picture.format() == QImage::Format_Grayscale8)
        return 8;
    // Only the alpha channel decides here, so a picture with 16 bits a channel counts as 24 or 32,
    // not 48 or 64.
    return picture.hasAlphaChannel() ? 32 : 24;
}

QList<QRgb> greyTable(int colours) {
    QList<QRgb> table(colours);
    for (int i = 0; i < colours; ++i) {
        // Spreads the levels evenly from black to white: 4 colours give 0, 85, 170 and 255. The
        // test keeps a one-colour table from dividing by zero.
        const int level = colours > 1 ? i * 255 / (colours - 1) : 0;
        table[i] = qRgb(level, level, level);
    }
    return table;
}

QImage toIndexed(const QImage &picture) {
    if (picture.format() == QImage::Format_Indexed8)
        return picture;
    if (picture.format() == QImage::Format_Grayscale8) {
        // With 256 entries, level i sits at index i, so each grey has an exact match.
        return picture.convertToFormat(QImage::Format_Indexed8, greyTable(256));
    }
    return picture.convertToFormat(QImage::Format_Indexed8);
}

QImage toImageFormat(const QImage &picture, int bitsPerPixel) {
    return isIndexedDepth(bitsPerPixel) ? toIndexed(picture) : picture.convertToFormat(QImage::Format_RGB32);
}

// Hands a decoded picture to an image allocated at its size.
int store(const QImage &picture, Image *image) {
    // The sizes must agree because the image's width and height are not updated here. Its depth
    // stays too: a 24-bit picture loaded into an 8-bit image becomes indexed.
    if (!image || !image->isAllocated() || picture.size() != image->pixels.size())
        return kBadImageArgument;
    QImage converted = toImageFormat(picture, image->bitsPerPixel);
    if (converted.isNull())
        return kOutOfMemory;
    // Replaced only once the conversion has succeeded, so a failure leaves the old pixels in
    // place.
    image->pixels = std::move(converted);
    return kImageOk;
}

// The depth the file stores, where the decoded picture does not tell it.
int storedDepth(const QByteArray &bytes, const FileFormat &format, const QImage &picture) {
    // Call this only after decode has succeeded: pcx::decode starts with the same readHeader, so a
    // picture means the header is there. A file of 1 bit in 4 planes reports 4, although its
    // decoded pixels take 8 bits each.
    if (format.decoder == Decoder::Pcx)
        return pcx::readHeader(bytesOf(bytes))->bitsPerPixel();
    if (format.decoder == Decoder::Tga) {
        const int bits = tga::readHeader(bytesOf(bytes))->pixelBits;
        return bits == 15 ? 16 : bits;
    }
    return depthOf(picture);
}

// Every information call decodes the whole file, so a damaged file is found here, where the
// callers tell the operator, rather than at the load.
int imageInfo(const std::string &path, ImageInfo *info, const FileFormat &format) {
    QByteArray bytes;
    if (const int code = readImageFile(path, format, &bytes); code != kImageOk)
        return code;
    const QImage picture = decode(bytes, format);
    if (picture.isNull())
        return format.unreadable;
    // A null info is allowed; the call then only tells whether the file can be read.
    if (info)
        *info = ImageInfo{picture.width(), picture.height(), storedDepth(bytes, format, picture)};
    return kImageOk;
}

int loadImage(const std::string &path, Image *image, const FileFormat &format) {
    QByteArray bytes;
    if (const int code = readImageFile(path, format, &bytes); code != kImageOk)
        return code;
    // Tested after the file is read, so a missing or cut-off file is reported as such even when
    // the image is bad too.
    if (!image || !image->isAllocated())
        return kBadImageArgument;
    const QImage picture = decode(bytes, format);
    return picture.isNull() ? format.unreadable : store(picture, image);
}

} // namespace

int bmpinfo(const std::string &path, ImageInfo *info) { return imageInfo(path, info, kBmp); }
int pcxinfo(const std::string &path, ImageInfo *info) { return imageInfo(path, info, kPcx); }
int jpeginfo(const std::string &path, ImageInfo *info) { return imageInfo(path, info, kJpeg); }
int gifinfo(const std::string &path, ImageInfo *info) { return imageInfo(path, info, kGif); }
int tgainfo(const std::string &path, ImageInfo *info) { return imageInfo(path, info, kTga); }
int tiffinfo(const std::string &path, ImageInfo *info) { return imageInfo(path, info, kTiff); }

int loadbmp(const std::string &path, Image *image) { return loadImage(path, image, kBmp); }
int loadpcx(const std::string &path, Image *image) { return loadImage(path, image, kPcx); }
int loadjpg(const std::string &path, Image *image) { return loadImage(path, image, kJpeg); }
int loadgif(const std::string &path, Image *image) { return loadImage(path, image, kGif); }
int loadtga(const std::string &path, Image *image) { return loadImage(path, image, kTga); }
int loadtif(const std::string &path, Image *image) { return loadImage(path, image, kTiff); }

int allocimage(Image *image, int width, int height, int bitsPerPixel) {
    if (!image || width <= 0 || height <= 0 || bitsPerPixel <= 0 || bitsPerPixel > 32)
        return kBadImageArgument;
    const bool indexed = isIndexedDepth(bitsPerPixel);
    // Counts one byte a pixel for indexed images and four for the rest. 8192 x 8192 at 24 bits
    // comes to exactly 256 MB and still passes.
    if (qint64(width) * height * (indexed ? 1 : 4) > kMaxImageBytes)
        return kOutOfMemory;
    // Freed only after the checks above, so a refused request leaves the old buffer as it was. If
    // the allocation below fails, the image is left empty.
    freeimage(image);
    QImage pixels(width, height, indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (pixels.isNull())
        return kOutOfMemory;
    // The table follows the depth, not the byte each pixel takes: 4 bits give 16 greys.
    if (indexed)
        pixels.setColorTable(greyTable(1 << bitsPerPixel));
    pixels.fill(0);
    *image = Image{std::move(pixels), width, height, bitsPerPixel};
    return kImageOk;
}

void freeimage(Image *image) {
    if (image)
        *image = Image{};
}

int resize(const Image &source, Image *destination) {
    if (!source.isAllocated() || !destination || !destination->isAllocated())
        return kBadImageArgument;
    const QSize size = destination->pixels.size();
    QImage scaled;
    if (source.pixels.format() == QImage::Format_Indexed8 && isIndexedDepth(destination->bitsPerPixel)) {
        // Nearest pixel keeps the colour indexes, so the source's palette still fits.
        scaled = source.pixels.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        scaled = scaled.convertToFormat(QImage::Format_Indexed8, source.pixels.colorTable());
    } else {
        // Smooth scaling mixes neighbouring pixels, and a mix of colour indexes would name an
        // unrelated colour, so the indexes become real colours first. store turns the result back
        // into indexes when the destination needs them.
        scaled = source.pixels.convertToFormat(QImage::Format_RGB32)
                     .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return store(scaled, destination);
}

int victowinpal(const Image &image, Palette *palette) {
    if (!image.isAllocated() || !palette)
        return kBadImageArgument;
    // A true-colour image has no table, so the palette comes out empty, which viewimage takes to
    // mean the image is drawn as it is.
    const QList<QRgb> table = image.pixels.colorTable();
    palette->colours.assign(table.begin(), table.end());
    return kImageOk;
}

int viewimage(QPainter &painter, const Palette &palette, int x, int y, const Image &image) {
    if (!image.isAllocated())
        return kBadImageArgument;
    if (image.pixels.format() != QImage::Format_Indexed8 || palette.colours.empty()) {
        painter.drawImage(x, y, image.pixels);
        return kImageOk;
    }
    // Setting the table on this copy leaves the caller's image with its own colours. Entries are
    // replaced from index 0 up to the shorter of the two lengths: 16 palette colours over a table
    // of 256 leave entries 16 to 255 unchanged.
    QImage shown = image.pixels;
    QList<QRgb> table = shown.colorTable();
    for (std::size_t i = 0; i < palette.colours.size() && i < static_cast<std::size_t>(table.size()); ++i)
        table[static_cast<qsizetype>(i)] = palette.colours[i];
    shown.setColorTable(table);
    painter.drawImage(x, y, shown);
    return kImageOk;
}

} // namespace orvessa::image
