#pragma once
// What the kit's owner-drawn buttons share: pictures whose light grey (0xC0C0C0) shows in the
// current 3-D face colour, and the caption font.
#include <QColor>
#include <QFont>
#include <QPixmap>

namespace orvessa {

// A button bitmap: the picture with its light-grey pixels in the face colour; null when
// the bitmap resource does not exist.
QPixmap LoadButtonBitmap(int bitmapId, const QColor &face);

// "MS Sans Serif" at the size of the dialogs' 8-point font, normal weight.
QFont KitCaptionFont();

} // namespace orvessa
