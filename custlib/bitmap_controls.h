#pragma once
// Picture controls that take the place of a dialog control and paint a bitmap resource.
// TXBitmapControl: the picture centred (top-left where it is too large) inside a one-pixel
//   sunken edge; light grey in the picture shows in the 3-D face colour.
// TBitmapControl: moves itself to its parent's top-left corner at the picture's size + 2,
//   so the parent can size itself to the picture (the splash window).
#include <QPixmap>
#include <QWidget>

namespace orvessa {

namespace ui {
class Dialog;
}

class TXBitmapControl : public QWidget {
    Q_OBJECT
public:
    TXBitmapControl(ui::Dialog *parent, int controlId, int bitmapId);

    // Loads the picture (done on first show).
    void SetupWindow();
    int BitmapWidth() const { return width_; }
    int BitmapHeight() const { return height_; }
    // Where the picture's top-left corner goes in a client area of that size.
    static QPoint PicturePosition(QSize client, QSize picture);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int bitmapId_;
    QPixmap bitmap_;
    int width_ = 0, height_ = 0;
    bool setUp_ = false;
};

class TBitmapControl : public QWidget {
    Q_OBJECT
public:
    enum FrameStyle { NoFrame = 0, ThinFrame = 1, Border3D = 2, Border3DAlt = 3 };
    // Loads the bitmap whose number equals the control id.
    TBitmapControl(ui::Dialog *parent, int controlId, int frameStyle);

    void SetupWindow();
    const QPixmap &Bitmap() const { return bitmap_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap bitmap_;
    int frameStyle_;
};

} // namespace orvessa
