#pragma once
// BitmapWindow: a top-level frame that shows one picture file. Its owner hands it a path
// (ShowFile); the window reads the file through the image library in the format the file's
// own extension names (BMP, JPEG, PCX, GIF, TIFF, without regard to case) or, without a known
// extension, the format its content shows. A file that cannot be read leaves an empty
// 300 x 200 window and a message box. The operator stations' cardholder-picture and
// event-graphic windows derive from it.
#include "platform/image/image.h"
#include "platform/ui/frame.h"

#include <QString>

class QScrollArea;

namespace orvessa {

enum class PictureFormat { Unknown, Bmp, Jpeg, Pcx, Gif, Tiff };

// The format of a picture file, by the extension of its name, else by its content.
PictureFormat PictureFormatOf(const QString &path);

class BitmapWindow : public ui::FrameWindow {
    Q_OBJECT
public:
    static constexpr int CmExit = 24310;
    static constexpr int CmNothing = 184;
    // LoadFile's answer for a file of no known format.
    static constexpr int UnknownFormat = -1;
    static constexpr int EmptyWidth = 300, EmptyHeight = 200;

    BitmapWindow(QWidget *parent, const std::string &title);
    ~BitmapWindow() override;

    // Whether a successful load sizes the window to the picture.
    void SetAutoSize(bool on) { autoSize_ = on; }
    // Shows the picture at path (not read again when it is the one shown); answers 0.
    int ShowFile(const QString &path);

    const QString &CurrentFile() const { return currentFile_; }
    const image::Image &Picture() const { return image_; }
    QScrollArea *Scroller() const { return scroller_; }

protected:
    // 0, or the failing call's code after the operator was told.
    int LoadFile(const QString &path);

private:
    void tell(const char *text);

    image::Image image_;
    QString currentFile_;
    bool autoSize_ = false;
    int imageWidth_ = 0, imageHeight_ = 0;
    QScrollArea *scroller_;
    QWidget *view_;
};

} // namespace orvessa
