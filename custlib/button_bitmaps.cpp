/*
 * Recolours a button picture pixel by pixel and builds the caption font; neither function keeps
 * any state, so a changed face colour needs a new call.
 */
#include "custlib/button_bitmaps.h"

#include "platform/ui/bitmaps.h"

#include <QImage>

namespace orvessa {

QPixmap LoadButtonBitmap(int bitmapId, const QColor &face) {
    const QPixmap picture = ui::loadBitmap(bitmapId);
    if (picture.isNull())
        return picture;
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    // qRgb sets alpha to 255, so only fully opaque grey matches below.
    const QRgb grey = qRgb(0xC0, 0xC0, 0xC0);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == grey)
                line[x] = face.rgb();
    }
    return QPixmap::fromImage(image);
}

QFont KitCaptionFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace orvessa
