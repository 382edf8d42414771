#pragma once
// The image library the card program and the picture windows call: information reads, image
// buffers, loaders per file format, scaling, palettes and drawing. Qt's readers do BMP, JPEG, GIF,
// TGA and TIFF; PCX has a decoder of our own (pcx_decoder.h). Every call answers with a code,
// never throws, and a damaged or hostile file gives the format's unreadable code.
//
// Paths are taken as the suite's settings and tables hold them: "X:\a\b" maps into the site
// folder (platform/paths), POSIX paths are used as given.
#include <QImage>
#include <QRgb>
#include <string>
#include <vector>

class QPainter;

namespace orvessa::image {

// Result codes. The not-found and the BMP and PCX unreadable codes are those the card editor
// tells apart; the rest are ours.
enum ImageResult : int {
    kImageOk = 0,
    kOutOfMemory = -2,          // the buffer cannot be had (or would pass the size limit)
    kFileNotFound = -4,
    kBadImageArgument = -5,     // image not allocated, of another size, or a bad size or depth
    kUnreadableJpeg = -13,
    kUnreadablePcx = -16,
    kUnreadableGif = -17,
    kUnreadableTga = -18,
    kUnreadableTiff = -19,
    kUnreadableBmp = -27,
};

// What the information calls read from a file's header.
struct ImageInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

// An image buffer. Depths of 8 bits or less are held as 8-bit indexed pixels with a colour
// table, deeper ones as 32-bit RGB; bitsPerPixel keeps the depth it was allocated with.
struct Image {
    QImage pixels;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;

    // The descriptor counts as holding an image while its buffer exists.
    bool isAllocated() const { return !pixels.isNull(); }
};

// A palette built from an image's colours; empty for a true-colour image, which needs none.
struct Palette {
    std::vector<QRgb> colours;
};

// Buffers larger than this are refused as out of memory, so a header that claims an
// enormous picture cannot exhaust the machine.
inline constexpr qint64 kMaxImageBytes = 256LL * 1024 * 1024;

int bmpinfo(const std::string &path, ImageInfo *info);
int pcxinfo(const std::string &path, ImageInfo *info);
int jpeginfo(const std::string &path, ImageInfo *info);
int gifinfo(const std::string &path, ImageInfo *info);
int tgainfo(const std::string &path, ImageInfo *info);
int tiffinfo(const std::string &path, ImageInfo *info);

// Allocates a width x height buffer of the given depth (1 to 32 bits), freeing what the
// descriptor held before.
int allocimage(Image *image, int width, int height, int bitsPerPixel);
void freeimage(Image *image);

// Each loads the file into an image already allocated at the file's size.
int loadbmp(const std::string &path, Image *image);
int loadpcx(const std::string &path, Image *image);
int loadjpg(const std::string &path, Image *image);
int loadgif(const std::string &path, Image *image);
int loadtga(const std::string &path, Image *image);
int loadtif(const std::string &path, Image *image);

// Scales the whole source into the destination's width and height; the aspect ratio is not kept.
int resize(const Image &source, Image *destination);

int victowinpal(const Image &image, Palette *palette);

// Draws the image with its top-left corner at (x, y). For an indexed image a non-empty palette
// gives the colours it is drawn in.
int viewimage(QPainter &painter, const Palette &palette, int x, int y, const Image &image);

} // namespace orvessa::image
