/*
 * Paints a badge in card units, tenths of a millimetre, whatever the size of the target. drawBadge
 * maps those units onto the given rectangle and paints background, band, photo and texts in that
 * order, so texts lie over the photo where they overlap. renderBadge runs the same drawing on an
 * image of its own.
 */
#include "tools/badgedesigner/designer/renderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace badgedesigner {

namespace {

const QColor kBand(0x1F, 0x3A, 0x68);
const QColor kPhotoFrame(0xB0, 0xB0, 0xB0);
constexpr int kBandHeight = 50;
// A text's letters take this share of its box's height; a text too long for its box is set
// smaller, down to kSmallestShare of that, before it is cut.
constexpr double kLetterShare = 0.72;
constexpr double kSmallestShare = 0.6;

// Stretches the picture to the photo box without keeping its proportions, so it should already
// have the box's shape. The frame is drawn last, over the picture's edge, and also when there is
// no picture.
void drawPhoto(QPainter &painter, const QRect &photo, const QImage &picture) {
    if (!picture.isNull())
        painter.drawImage(QRectF(photo), picture);
    painter.setPen(QPen(kPhotoFrame, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(photo));
}

// A box 500 wide and 70 high starts at 50 pixels (70 x 0.72, cut to a whole number). A text 700
// wide at that size gets 35; one 1000 wide would need 25 but stops at 30, and drawText then
// shortens it.
QFont textFont(const TextItem &item, const QString &text) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(item.field == BadgeField::Name);
    font.setHintingPreference(QFont::PreferNoHinting);
    const int largest = std::max(1, static_cast<int>(item.box.height() * kLetterShare));
    font.setPixelSize(largest);
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    if (width > item.box.width())
        font.setPixelSize(
            std::max(static_cast<int>(largest * kSmallestShare), static_cast<int>(largest * item.box.width() / width)));
    return font;
}

// Blanks around the value are trimmed before measuring, so padding neither shrinks the letters nor
// brings on the ellipsis.
void drawText(QPainter &painter, const TextItem &item, const std::string &text) {
    const QString full = QString::fromStdString(text).trimmed();
    const QFont font = textFont(item, full);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString shown = QFontMetricsF(font).elidedText(full, Qt::ElideRight, item.box.width());
    painter.drawText(QRectF(item.box), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace

void drawBadge(QPainter &painter, const QRectF &card, const BadgeTemplate &badge, const BadgeContent &content) {
    painter.save();
    // The move comes before the scaling because card is in the caller's coordinates. With a card
    // 428 x 270 the scale is 0.5, and a photo at (40, 70) lands 20 right of and 35 below the
    // card's corner.
    painter.translate(card.topLeft());
    painter.scale(card.width() / kCardWidth, card.height() / kCardHeight);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(QRect(0, 0, kCardWidth, kCardHeight), Qt::white);
    painter.fillRect(QRect(0, 0, kCardWidth, kBandHeight), kBand);
    drawPhoto(painter, badge.photo, content.picture);
    for (const TextItem &item : badge.texts)
        drawText(painter, item, content.text(item.field));
    painter.restore();
}

// Sizes are rounded to whole pixels, and drawBadge takes its scale from the rounded image, so the
// card fills it to the edges. At 2.0 the image is 1712 x 1080.
QImage renderBadge(const BadgeTemplate &badge, const BadgeContent &content, double pixelsPerTenthMm) {
    QImage image(qRound(kCardWidth * pixelsPerTenthMm), qRound(kCardHeight * pixelsPerTenthMm), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawBadge(painter, QRectF(image.rect()), badge, content);
    return image;
}

} // namespace badgedesigner
