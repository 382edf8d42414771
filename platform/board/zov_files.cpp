// Image files through the image library's readers and Qt's writers, a Targa writer of our own,
// and the screen as a packed DIB.
#include "platform/board/board_state.h"
#include "platform/board/pixels.h"
#include "platform/board/screen_copy.h"
#include "platform/board/tga_writer.h"
#include "platform/board/zov.h"
#include "platform/image/image.h"
#include "platform/paths/paths.h"

#include <QFile>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orvessa::board {

namespace {

// The kinds pcx and gif can only be read: readerFor knows them, but writePictureFile refuses them.
enum class FileKind { tga, bmp, tiff, jpeg, pcx, gif, unknown };

FileKind kindOf(const std::string &name) {
    const auto dot = name.rfind('.');
    QString ext = dot == std::string::npos ? QString() : QString::fromStdString(name.substr(dot + 1)).toLower();
    if (ext == "tga") return FileKind::tga;
    if (ext == "bmp" || ext == "dib") return FileKind::bmp;
    if (ext == "tif" || ext == "tiff") return FileKind::tiff;
    if (ext == "jpg" || ext == "jpeg") return FileKind::jpeg;
    if (ext == "pcx") return FileKind::pcx;
    if (ext == "gif") return FileKind::gif;
    return FileKind::unknown;
}

// The two steps of reading one format: info gives the size, so that the image can be allocated
// before load fills it.
struct Reader {
    int (*info)(const std::string &, image::ImageInfo *);
    int (*load)(const std::string &, image::Image *);
};

std::optional<Reader> readerFor(FileKind kind) {
    switch (kind) {
    case FileKind::tga: return Reader{image::tgainfo, image::loadtga};
    case FileKind::bmp: return Reader{image::bmpinfo, image::loadbmp};
    case FileKind::tiff: return Reader{image::tiffinfo, image::loadtif};
    case FileKind::jpeg: return Reader{image::jpeginfo, image::loadjpg};
    case FileKind::pcx: return Reader{image::pcxinfo, image::loadpcx};
    case FileKind::gif: return Reader{image::gifinfo, image::loadgif};
    case FileKind::unknown: break;
    }
    return std::nullopt;
}

// The picture a file holds, as RGB32; a null image when it cannot be read.
QImage readPicture(const std::string &name) {
    const auto reader = readerFor(kindOf(name));
    image::ImageInfo info;
    if (!reader || reader->info(name, &info) != image::kImageOk)
        return {};
    image::Image picture;
    // The order matters: load needs the allocated image, and the || skips it when allocation
    // fails.
    if (image::allocimage(&picture, info.width, info.height, 24) != image::kImageOk ||
        reader->load(name, &picture) != image::kImageOk)
        return {};
    return picture.pixels.convertToFormat(QImage::Format_RGB32);
}

// The top-left width x height of a picture; a smaller picture leaves the rest black.
QImage topLeftPart(const QImage &picture, int width, int height) {
    QImage out(width, height, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter(&out).drawImage(QPoint(0, 0), picture);
    return out;
}

// Qt's writers and ours write an RGB32 picture with 24 bits a pixel.
QImage savedDepth(const QImage &rgb, int bits) {
    if (bits != 8)
        return rgb;
    QImage mapped = toDisplayFormat(rgb, 8);
    // The writers store this table with the indexes, so it must be set before encoding.
    mapped.setColorTable(boardPalette());
    return mapped;
}

bool encode(const QImage &picture, FileKind kind, int quality, QIODevice *out) {
    if (kind == FileKind::tga)
        return out->write(encodeTga(picture)) >= 0;
    // Whatever is not bmp or jpeg is written as TIFF here, so the caller must have sorted out the
    // kinds that cannot be written.
    QImageWriter writer(out, kind == FileKind::bmp ? "bmp" : kind == FileKind::jpeg ? "jpeg" : "tiff");
    if (kind == FileKind::jpeg)
        writer.setQuality(quality >= 1 && quality <= 100 ? quality : 75);
    return writer.write(picture);
}

// Written under a temporary name beside the file, then put in its place in one step: the old
// file stays until the new one is complete, and keeps its permissions; a picture that cannot be
// encoded leaves nothing behind. Not synced to the disk: a series writes a picture a second, and
// the system writes them out in its own time.
bool writePictureFile(const std::string &name, const QImage &picture, int quality) {
    const FileKind kind = kindOf(name);
    // Refused before any file is created, so an unsupported extension leaves the folder untouched.
    if (kind != FileKind::tga && kind != FileKind::bmp && kind != FileKind::tiff && kind != FileKind::jpeg)
        return false;
    static std::atomic<unsigned> serial{0};
    const std::string path = paths::hostPath(name);
    // The process id and the counter keep simultaneous writes apart, as in shot.tga.~4711-0. The
    // same folder also means the same file system, which rename requires.
    const std::string temp = path + ".~" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    // O_EXCL makes the call fail if the name exists, so no other file is overwritten. Mode 0666,
    // less the umask, is what a new picture ends up with.
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok;
    {
        QFile file;
        // AutoCloseHandle hands the descriptor to file, so it must not be closed separately.
        ok = file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle) && encode(picture, kind, quality, &file);
        struct stat old {};
        // Done while the descriptor is still open. When no old file exists, stat fails and the
        // mode from open stays.
        if (ok && ::stat(path.c_str(), &old) == 0)
            ok = ::fchmod(fd, old.st_mode & 07777) == 0;
        // Flush stands first so that it runs even after an earlier failure. Buffered data may only
        // meet a full disk here, and such an error must be known before the old file is replaced.
        ok = file.flush() && ok;
        file.close();
    }
    // If the rename fails, control falls through to the removal of the temporary file.
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

// A 40-byte bitmap header and bottom-up 24-bit rows, each a multiple of 4 bytes long.
void writeDib(const QImage &rgb, std::uint8_t *out) {
    // Rounds up to a multiple of 4: 5 pixels are 15 bytes and take 16.
    const int stride = (rgb.width() * 3 + 3) & ~3;
    // The fourth value packs two 16-bit fields, 1 plane in the low half and 24 bits per pixel in
    // the high half.
    const std::int32_t header[10] = {40, rgb.width(), rgb.height(), 1 | 24 << 16, 0, stride * rgb.height(), 0, 0, 0, 0};
    std::memcpy(out, header, sizeof header);
    std::uint8_t *rows = out + 40;
    for (int y = 0; y < rgb.height(); ++y) {
        std::uint8_t *row = rows + static_cast<std::ptrdiff_t>(rgb.height() - 1 - y) * stride;
        // Clears the whole row so that the padding bytes are 0 and not whatever the buffer held.
        std::memset(row, 0, static_cast<std::size_t>(stride));
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            row[3 * x] = static_cast<std::uint8_t>(qBlue(line[x]));
            row[3 * x + 1] = static_cast<std::uint8_t>(qGreen(line[x]));
            row[3 * x + 2] = static_cast<std::uint8_t>(qRed(line[x]));
        }
    }
}

} // namespace

} // namespace orvessa::board

using namespace orvessa::board;

std::int16_t ZOV_GetImageSize(const char *name, std::int16_t *size) {
    traceCall("ZOV_GetImageSize", {});
    const auto reader = name ? readerFor(kindOf(name)) : std::nullopt;
    orvessa::image::ImageInfo info;
    // A null name gives no reader, so it is never passed on to info. Sizes above 32767 are refused
    // because they do not fit the 16-bit results.
    if (!reader || !size || reader->info(name, &info) != orvessa::image::kImageOk || info.width > 0x7FFF ||
        info.height > 0x7FFF)
        return -1;
    size[0] = static_cast<std::int16_t>(info.width);
    size[1] = static_cast<std::int16_t>(info.height);
    return 0;
}

std::int16_t ZOV_LoadFile(const char *name, int x, int y, int width, int height, int, void *buffer, int) {
    traceCall("ZOV_LoadFile", {x, y, width, height});
    if (!name || width <= 0 || height <= 0)
        return -1;
    const QImage picture = readPicture(name);
    if (picture.isNull())
        return -1;
    Board &board = Board::get();
    const int bits = board.display.bitsPerPixel;
    // The part has exactly the requested size whatever the file holds, so a caller's buffer must
    // have room for width x height pixels at the display's depth.
    const QImage part = topLeftPart(picture, width, height);
    if (buffer) {
        imageToBuffer(part, static_cast<std::uint8_t *>(buffer), bits);
        return 0;
    }
    // The views are repainted only when drawOnScreen returns true; the buffer path above never
    // touches the screen.
    if (drawOnScreen(board.screen, QPoint(x, y), toDisplayFormat(part, bits), bits))
        board.repaintViews();
    return 0;
}

std::int16_t ZOV_SaveFile(const char *name, int x, int y, int width, int height, int bits, int option,
                          const void *buffer, int) {
    traceCall("ZOV_SaveFile", {x, y, width, height, bits, option});
    Board &board = Board::get();
    if (!name || width <= 0 || height <= 0 || board.config.fileWritesFail)
        return -1;
    const int displayBits = board.display.bitsPerPixel;
    // A caller's buffer is read at the display's depth; bits affects only how the file is saved.
    const QImage rgb = buffer ? bufferToImage(static_cast<const std::uint8_t *>(buffer), width, height, 0, displayBits)
                              : screenPart(board.screen, QRect(x, y, width, height));
    // The option serves as the JPEG quality and has no effect on the other formats.
    return writePictureFile(name, savedDepth(rgb, bits), option) ? 0 : -1;
}

std::int16_t ZOV_ScreenToDIB(int x, int y, int width, int height, int toClipboard, void *buffer) {
    traceCall("ZOV_ScreenToDIB", {x, y, width, height, toClipboard});
    if (width <= 0 || height <= 0)
        return -1;
    const QImage rgb = screenPart(Board::get().screen, QRect(x, y, width, height));
    if (toClipboard) {
        // The cast gives null when there is no application object or it is not a GUI one, and then
        // there is no clipboard to use.
        auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        if (!gui)
            return -1;
        gui->clipboard()->setImage(rgb.convertToFormat(QImage::Format_RGB888)); // 24 bits, as a DIB is
        return 0;
    }
    // Checked only on this path, since a clipboard copy needs no buffer.
    if (!buffer)
        return -1;
    writeDib(rgb, static_cast<std::uint8_t *>(buffer));
    return 0;
}
