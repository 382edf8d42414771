/*
 * Turns a capture source into a stored badge picture. A picture comes from loadPicture or
 * testPortrait, fitPicture cuts it to the size of the template's photo, and storePicture encodes
 * it and writes it under a random name. Loaded, drawn and fitted pictures are all 32-bit RGB, so
 * later steps meet one pixel format. The functions share no state, and those that can fail return
 * nullopt with a reason.
 */
#include "tools/badgedesigner/designer/pictures.h"

#include "platform/filemodes/filemodes.h"
#include "platform/image/image.h"
#include "platform/image/pcx_encoder.h"
#include "platform/ini/ini.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace badgedesigner {

namespace {

// Seven characters out of 36 give about 78 billion names, so a clash is rare and this bound just
// keeps storePicture from looping without end.
constexpr int kNameTries = 32;

// T cannot be deduced from the arguments, so callers name it. why may be null when the caller does
// not want the reason.
template <typename T> std::optional<T> refuse(std::string *why, const std::string &reason) {
    if (why)
        *why = reason;
    return std::nullopt;
}

// Each step runs only if the one before it succeeded, so code keeps the first failure for the
// message. The header is read first because its measures size the image that loadpcx fills.
std::optional<QImage> loadPcx(const std::string &path, std::string *why) {
    namespace image = orvessa::image;
    image::ImageInfo info;
    image::Image picture;
    int code = image::pcxinfo(path, &info);
    if (code == image::kImageOk)
        code = image::allocimage(&picture, info.width, info.height, info.bitsPerPixel);
    if (code == image::kImageOk)
        code = image::loadpcx(path, &picture);
    if (code != image::kImageOk)
        return refuse<QImage>(why, path + " is not a picture (PCX code " + std::to_string(code) + ")");
    return picture.pixels.convertToFormat(QImage::Format_RGB32);
}

// "P" and seven letters or digits, then ".PCX".
std::string freshName() {
    // The 36 characters match bounded(36), which yields 0 to 35. "P", seven characters and ".PCX"
    // make the 12 of kPictureNameLength.
    static constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string name = "P";
    for (int i = 0; i < 7; ++i)
        name += kAlphabet[QRandomGenerator::system()->bounded(36)];
    return name + ".PCX";
}

// write may take fewer bytes than offered, so the loop goes on from done; an interrupted call is
// repeated, and a result of 0 counts as failure so the loop cannot spin. The fsync makes errors
// that surface only on the way to the disk count as well.
bool writeAll(int fd, const QByteArray &bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t wrote = write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return fsync(fd) == 0;
}

} // namespace

std::optional<QImage> loadPicture(const std::string &hostPath, std::string *why) {
    const QString path = QString::fromStdString(hostPath);
    if (!QFileInfo(path).isFile())
        return refuse<QImage>(why, hostPath + " is not found");
    // The extension alone picks the decoder. Case is ignored, as stored names end in ".PCX".
    if (path.endsWith(QLatin1String(".pcx"), Qt::CaseInsensitive))
        return loadPcx(hostPath, why);
    QImageReader reader(path);
    // A picture over the limit makes read return a null image, which ends in the refusal below.
    reader.setAllocationLimit(kLargestSourceMegabytes);
    // Applies the orientation recorded in the file, so a photo taken with the camera turned comes
    // out upright.
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull())
        return refuse<QImage>(why, hostPath + " is not a picture (" + reader.errorString().toStdString() + ")");
    return picture.convertToFormat(QImage::Format_RGB32);
}

// Shapes are placed as shares of the width and height, so they follow any photo size. Order
// matters, as later shapes cover earlier ones: the face hides the middle of the hair. The
// shoulders reach down to 1.28 of the height and are cut off by the lower edge.
QImage testPortrait(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = size.width(), h = size.height();
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x9C, 0xC4, 0xE4));
    sky.setColorAt(1, QColor(0xE8, 0xF1, 0xF8));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3C, 0x4F, 0x6E)); // shoulders
    painter.drawEllipse(QRectF(w * 0.12, h * 0.68, w * 0.76, h * 0.6));
    painter.setBrush(QColor(0x4A, 0x33, 0x22)); // hair, behind the face
    painter.drawEllipse(QRectF(w * 0.27, h * 0.15, w * 0.46, h * 0.38));
    painter.setBrush(QColor(0xE6, 0xC0, 0x9E)); // neck and face
    painter.drawRect(QRectF(w * 0.42, h * 0.55, w * 0.16, h * 0.16));
    painter.drawEllipse(QRectF(w * 0.31, h * 0.23, w * 0.38, h * 0.4));
    return image;
}

// For example, 640 x 480 fitted to 250 x 320 is scaled to 426 x 320, then cut from x = 88, which
// drops 88 pixels on each side.
QImage fitPicture(const QImage &picture, QSize size) {
    const QImage scaled = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QPoint corner((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2);
    return scaled.copy(QRect(corner, size)).convertToFormat(QImage::Format_RGB32);
}

// Encoding comes first, so a picture that cannot be encoded leaves neither a folder nor a file
// behind.
std::optional<std::string> storePicture(const QImage &picture, const std::string &folder, std::string *why) {
    const QByteArray file = orvessa::image::pcx::encode(picture);
    if (file.isEmpty())
        return refuse<std::string>(why, "the picture cannot be written as PCX");
    const auto access = orvessa::ini::siteAccess();
    if (const std::error_code error = orvessa::filemodes::makeFolders(folder, access))
        return refuse<std::string>(why, "cannot make the picture folder " + folder + ": " + error.message());
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const std::string name = freshName();
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        const int fd = orvessa::filemodes::createNew(path, O_WRONLY | O_CLOEXEC, access);
        // A taken name shows up in the creation itself, and another is tried. Other errors end the
        // attempt, as a new name would not cure them.
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return refuse<std::string>(why, "cannot write " + path.string() + ": " + std::strerror(errno));
        const bool written = writeAll(fd, file);
        close(fd);
        // A partly written file is removed so that it cannot pass for a picture. A failed removal
        // is ignored, since the write error is the one to report.
        if (!written) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            return refuse<std::string>(why, "cannot write " + path.string());
        }
        return name;
    }
    return refuse<std::string>(why, "no free picture name in " + folder);
}

} // namespace badgedesigner
