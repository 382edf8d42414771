/*
 * Shows one picture file in a scrollable frame. A path first becomes a format, by extension or
 * else by content, and the format picks the pair of image library calls that read it. The window
 * owns the decoded image, and the inner view holds only a reference to it, so loading replaces the
 * picture in place and a repaint shows the result. Loading runs in a fixed order: free the old
 * image, read the size and depth, allocate to match, then decode.
 */
#include "custlib/picture_window.h"

#include "platform/paths/paths.h"
#include "platform/ui/message_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace orvessa {

namespace {

// The two library calls for one format: info reports size and depth, and load decodes into an
// image already allocated from them. tellsLoadFailure decides whether a failed decode brings up a
// message box.
struct Loader {
    int (*info)(const std::string &, image::ImageInfo *);
    int (*load)(const std::string &, image::Image *);
    bool tellsLoadFailure;
};

Loader loaderFor(PictureFormat format) {
    switch (format) {
    case PictureFormat::Bmp: return {image::bmpinfo, image::loadbmp, false};
    case PictureFormat::Jpeg: return {image::jpeginfo, image::loadjpg, true};
    case PictureFormat::Pcx: return {image::pcxinfo, image::loadpcx, false};
    case PictureFormat::Gif: return {image::gifinfo, image::loadgif, true};
    case PictureFormat::Tiff: return {image::tiffinfo, image::loadtif, false};
    case PictureFormat::Unknown: break;
    }
    // The null info pointer is what LoadFile tests to recognize an unknown format, before it calls
    // through either pointer.
    return {nullptr, nullptr, false};
}

PictureFormat formatOfExtension(const QString &suffix) {
    const QString s = suffix.toLower();
    if (s == u"bmp")
        return PictureFormat::Bmp;
    if (s == u"jpg" || s == u"jpeg")
        return PictureFormat::Jpeg;
    if (s == u"pcx")
        return PictureFormat::Pcx;
    if (s == u"gif")
        return PictureFormat::Gif;
    if (s == u"tif" || s == u"tiff")
        return PictureFormat::Tiff;
    return PictureFormat::Unknown;
}

// Takes the file in both forms: Qt opens the host path, while the image library gets the path as
// the caller gave it.
PictureFormat formatOfContent(const QString &hostFile, const std::string &path) {
    const QByteArray name = QImageReader::imageFormat(hostFile);
    if (name == "bmp")
        return PictureFormat::Bmp;
    if (name == "jpeg")
        return PictureFormat::Jpeg;
    if (name == "gif")
        return PictureFormat::Gif;
    if (name == "tiff")
        return PictureFormat::Tiff;
    // Any other answer from Qt, an empty one included, leads to a PCX probe. Only the return code
    // matters here, so no info structure is passed.
    return image::pcxinfo(path, nullptr) == image::kImageOk ? PictureFormat::Pcx : PictureFormat::Unknown;
}

// Paints the picture at the origin of the scrolled area.
class PictureView : public QWidget {
public:
    explicit PictureView(const image::Image &picture) : picture_(picture) {}

protected:
    void paintEvent(QPaintEvent *) override {
        // A failed load leaves the image freed, and the view then paints nothing.
        if (!picture_.isAllocated())
            return;
        image::Palette palette;
        image::victowinpal(picture_, &palette);
        QPainter dc(this);
        image::viewimage(dc, palette, 0, 0, picture_);
    }

private:
    const image::Image &picture_;
};

} // namespace

// A known extension settles the format without opening the file: "scan.JPG" is Jpeg whatever it
// holds, while "scan" or "scan.dat" is judged by content.
PictureFormat PictureFormatOf(const QString &path) {
    const std::string given = path.toStdString();
    const QString hostFile = QString::fromStdString(paths::hostPath(given));
    const PictureFormat byName = formatOfExtension(QFileInfo(hostFile).suffix());
    return byName != PictureFormat::Unknown ? byName : formatOfContent(hostFile, given);
}

BitmapWindow::BitmapWindow(QWidget *parent, const std::string &title)
    : ui::FrameWindow(parent, title, nullptr), scroller_(new QScrollArea(this)), view_(new PictureView(image_)) {
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setMinimumSize(1, 1);   // small pictures get a window of their own size
    scroller_->setWidget(view_);
    // The view keeps the size ShowFile gives it, that of the picture, and a window smaller than
    // that scrolls over it.
    scroller_->setWidgetResizable(false);
    // The view moves when the thumb is released.
    scroller_->horizontalScrollBar()->setTracking(false);
    scroller_->verticalScrollBar()->setTracking(false);
    view_->resize(0, 0);
    setCentralWidget(scroller_);
    respondCommand(CmExit, [this] { close(); });
    respondCommand(CmNothing, [] {});
}

BitmapWindow::~BitmapWindow() { image::freeimage(&image_); }

// Records the path before loading, so a repeated call with the same path skips the read and only
// repaints. With auto-size off, a new picture changes the view but leaves the window size and
// scroll position alone.
int BitmapWindow::ShowFile(const QString &path) {
    if (isMinimized())
        showNormal();
    if (path != currentFile_) {
        currentFile_ = path;
        if (LoadFile(path) != image::kImageOk) {
            currentFile_.clear();   // the same path is tried again next time
            view_->resize(0, 0);
            resize(EmptyWidth, EmptyHeight);
        } else {
            view_->resize(imageWidth_, imageHeight_);
            if (autoSize_) {
                resize(imageWidth_, imageHeight_);
                scroller_->horizontalScrollBar()->setValue(0);
                scroller_->verticalScrollBar()->setValue(0);
            }
        }
    }
    // A new picture of the same size as the last causes no resize, so the repaint has to be asked
    // for.
    view_->update();
    return 0;
}

int BitmapWindow::LoadFile(const QString &path) {
    // Freed before anything can fail, so no early return leaves the previous picture on show under
    // a new path.
    image::freeimage(&image_);
    const Loader loader = loaderFor(PictureFormatOf(path));
    if (!loader.info) {
        tell("Error in reading file");
        return UnknownFormat;
    }
    const std::string file = path.toStdString();
    image::ImageInfo info;
    if (const int code = loader.info(file, &info); code != image::kImageOk) {
        tell("Error in reading file");
        return code;
    }
    imageWidth_ = info.width;
    imageHeight_ = info.height;
    if (const int code = image::allocimage(&image_, info.width, info.height, info.bitsPerPixel); code != image::kImageOk) {
        tell("Not enough memory to load file");
        return code;
    }
    if (const int code = loader.load(file, &image_); code != image::kImageOk) {
        // The view checks only that the image is allocated, so without this a partly decoded
        // picture would be painted.
        image::freeimage(&image_);
        if (loader.tellsLoadFailure)
            tell("Could not load file");
        return code;
    }
    return image::kImageOk;
}

void BitmapWindow::tell(const char *text) {
    ui::messageBox(this, text, QCoreApplication::applicationName().toStdString(), ui::BoxOk);
}

} // namespace orvessa
