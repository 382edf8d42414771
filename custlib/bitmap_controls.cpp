/*
 * Paints bitmap resources in place of dialog controls. One control loads its picture late, on
 * first show, and recolours it for the 3-D face; the other loads it in the constructor and takes
 * its size from it once SetupWindow is called. Both paint from the stored pixmap, which stays null
 * when the picture could not be loaded, and then no picture is drawn.
 */
#include "custlib/bitmap_controls.h"

#include "custlib/drawing_tools.h"
#include "custlib/kit_artwork.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/dialog.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>

namespace orvessa {

namespace {

// The picture's light grey (0xC0C0C0) takes the current 3-D face colour.
QPixmap withFaceColour(const QPixmap &picture, const QColor &face) {
    // ARGB32 holds one 32-bit QRgb per pixel, which the cast of the scan line below relies on.
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb grey = qRgb(0xC0, 0xC0, 0xC0);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == grey && qAlpha(line[x]) == 255)
                line[x] = face.rgb();
    }
    return QPixmap::fromImage(image);
}

} // namespace

TXBitmapControl::TXBitmapControl(ui::Dialog *parent, int controlId, int bitmapId) : bitmapId_(bitmapId) {
    RegisterKitArtwork();
    parent->adoptControl(controlId, this);
}

void TXBitmapControl::SetupWindow() {
    if (setUp_)
        return;
    // Set before the load, so a missing picture is not looked for again at each show; width and
    // height then stay 0.
    setUp_ = true;
    const QPixmap picture = ui::loadBitmap(bitmapId_);
    if (picture.isNull())
        return;
    bitmap_ = withFaceColour(picture, palette().color(QPalette::Button));
    width_ = bitmap_.width();
    height_ = bitmap_.height();
}

QPoint TXBitmapControl::PicturePosition(QSize client, QSize picture) {
    const int dx = client.width() - picture.width(), dy = client.height() - picture.height();
    // A 40 by 60 picture in a 100 by 50 client gives dx 60 and dy -10, hence the position (30, 0).
    return {dx < 0 ? 0 : dx / 2, dy < 0 ? 0 : dy / 2};
}

void TXBitmapControl::showEvent(QShowEvent *event) {
    SetupWindow();
    QWidget::showEvent(event);
}

void TXBitmapControl::paintEvent(QPaintEvent *) {
    QPainter dc(this);
    if (!bitmap_.isNull())
        dc.drawPixmap(PicturePosition(size(), bitmap_.size()), bitmap_);
    TDrawingRecord record;
    record.SetRect(rect());
    TDrawingTools tools(record);
    record.style = 1;
    record.width = 1;
    tools.Draw(dc, DrawKindFrames, 0);
}

TBitmapControl::TBitmapControl(ui::Dialog *parent, int controlId, int frameStyle)
    : frameStyle_(frameStyle) {
    RegisterKitArtwork();
    bitmap_ = ui::loadBitmap(controlId);
    parent->adoptControl(controlId, this);
}

void TBitmapControl::SetupWindow() {
    if (bitmap_.isNull())
        return;
    // A layout would set the geometry again and undo the place in the corner, so the control
    // leaves it first.
    if (QWidget *p = parentWidget(); p && p->layout())
        p->layout()->removeWidget(this);
    setFixedSize(bitmap_.width() + 2, bitmap_.height() + 2);
    move(0, 0);
    update();
}

// Style 1: a one-pixel frame in the window-frame colour. Styles 2 and 3: black over shadow
// along the top and left; their bottom and right edges lie outside the control.
void TBitmapControl::paintEvent(QPaintEvent *) {
    QPainter dc(this);
    const int w = bitmap_.width(), h = bitmap_.height();
    if (frameStyle_ == ThinFrame) {
        dc.setPen(palette().color(QPalette::WindowText));
        // drawRect covers one pixel more than the width given: for a 40-pixel picture w + 1 is 41,
        // and the outline spans columns 0 to 41, the control's full 42.
        dc.drawRect(0, 0, w + 1, h + 1);
    } else if (frameStyle_ == Border3D || frameStyle_ == Border3DAlt) {
        dc.setPen(palette().color(QPalette::Dark));
        dc.drawLine(0, 0, w + 2, 0);
        dc.drawLine(0, 0, 0, h + 2);
        dc.setPen(Qt::black);
        dc.drawLine(1, 1, w + 1, 1);
        dc.drawLine(1, 1, 1, h + 1);
    }
    if (!bitmap_.isNull())
        dc.drawPixmap(0, 0, bitmap_);
}

} // namespace orvessa
