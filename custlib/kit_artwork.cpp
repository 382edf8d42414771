/*
 * Paints the kit's pictures with QPainter and registers the painting functions under the numbers
 * and the name that programs use to ask for them. Each painter makes a filled canvas, switches on
 * antialiasing and returns the finished pixmap; the emblem is shared by the icon, the About
 * picture and the splash, and the tool bar pictures share one 20 x 20 frame. RegisterKitArtwork
 * passes functions rather than pixmaps, since a QPixmap needs a running QGuiApplication before it
 * can be made.
 */
#include "custlib/kit_artwork.h"

#include "platform/ui/bitmaps.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <mutex>

namespace orvessa {

namespace {

const QColor Navy(0x1F, 0x3A, 0x5F);
const QColor Teal(0x2A, 0x7F, 0x8F);
const QColor Amber(0xE8, 0xA3, 0x3D);
const QColor Face(0xC0, 0xC0, 0xC0); // shows as the dialog face colour in picture controls

// Sizes in pixels, so the pictures look the same at any screen resolution.
QFont pixelFont(int pixels, bool bold = false) {
    // With a pixel size the text keeps fitting the fixed rectangles below; a point size would grow
    // with the screen's resolution and run out of them.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QPixmap canvas(int w, int h, const QColor &fill = Qt::transparent) {
    // A new QPixmap holds undefined pixels, so it must be filled before anything is drawn; the
    // transparent default also gives it an alpha channel.
    QPixmap p(w, h);
    p.fill(fill);
    return p;
}

// A shield with a keyhole: the suite's emblem, centred in r.
void drawEmblem(QPainter &p, const QRectF &r, const QColor &shield, const QColor &hole) {
    // Points are fractions of r, so the same shape serves the 24 x 28 icon and the 120 x 146
    // splash emblem.
    const qreal w = r.width(), h = r.height();
    QPainterPath outline;
    // The outline runs clockwise from the top centre: right shoulder 18% down, a curve to the
    // bottom point, then its mirror image up to the left shoulder. closeSubpath draws the last
    // edge back to the top.
    outline.moveTo(r.center().x(), r.top());
    outline.lineTo(r.right(), r.top() + h * 0.18);
    outline.cubicTo(r.right(), r.top() + h * 0.62, r.center().x() + w * 0.2, r.bottom() - h * 0.1, r.center().x(),
                    r.bottom());
    outline.cubicTo(r.center().x() - w * 0.2, r.bottom() - h * 0.1, r.left(), r.top() + h * 0.62, r.left(),
                    r.top() + h * 0.18);
    outline.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(shield);
    p.drawPath(outline);
    // On the splash, with r at (40, 62) and 120 x 146, the hole's centre is (100, 123.32) and its
    // radius 16.8. The stem widens from 9.24 to 15.12 on either side of the centre and is 43.8
    // high.
    const qreal cx = r.center().x(), cy = r.top() + h * 0.42, rad = w * 0.14;
    QPainterPath keyhole;
    keyhole.addEllipse(QPointF(cx, cy), rad, rad);
    QPolygonF stem;
    stem << QPointF(cx - rad * 0.55, cy) << QPointF(cx + rad * 0.55, cy) << QPointF(cx + rad * 0.9, cy + h * 0.3)
         << QPointF(cx - rad * 0.9, cy + h * 0.3);
    keyhole.addPolygon(stem);
    // Circle and stem overlap and both run clockwise, so the winding rule fills the overlap; the
    // default odd-even rule would leave a gap there. The rule must be set before simplified(),
    // which uses it to merge the two into one outline.
    keyhole.setFillRule(Qt::WindingFill);
    p.setBrush(hole);
    p.drawPath(keyhole.simplified());
}

QPixmap aboutIcon() {
    QPixmap px = canvas(32, 32);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    // 24 + 2 x 4 wide and 28 + 2 x 2 high: the margins centre the emblem in the 32 x 32 icon.
    drawEmblem(p, QRectF(4, 2, 24, 28), Navy, Amber);
    return px;
}

QPixmap aboutPicture() {
    QPixmap px = canvas(240, 84, Face);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    drawEmblem(p, QRectF(14, 10, 54, 64), Navy, Amber);
    p.setFont(pixelFont(19, true));
    p.setPen(Navy);
    // The text starts 12 pixels right of the emblem, which ends at x = 68, and its rectangle stops
    // 4 pixels short of the picture's edge.
    p.drawText(QRectF(80, 14, 156, 32), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Velcor Access"));
    p.setFont(pixelFont(12));
    p.setPen(QColor(0x33, 0x33, 0x33));
    p.drawText(QRectF(80, 46, 156, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Orvessa access control"));
    return px;
}

QPixmap splashPicture() {
    QPixmap px = canvas(430, 279);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    // The end points are opposite corners, so the colour changes along the diagonal.
    QLinearGradient sky(0, 0, 430, 279);
    sky.setColorAt(0, Navy);
    sky.setColorAt(1, Teal);
    p.fillRect(px.rect(), sky);
    drawEmblem(p, QRectF(40, 62, 120, 146), QColor(0xF4, 0xF6, 0xF8), Navy);
    p.setPen(Qt::white);
    p.setFont(pixelFont(27, true));
    p.drawText(QRectF(180, 78, 240, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Velcor Access"));
    p.setFont(pixelFont(15));
    p.drawText(QRectF(182, 122, 240, 28), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Orvessa access control"));
    p.setPen(QPen(Amber, 3));
    p.drawLine(QPointF(182, 160), QPointF(300, 160));
    p.setPen(QColor(0xDD, 0xE6, 0xEE));
    p.setFont(pixelFont(12));
    // Right aligned to x = 418, 12 pixels from the edge. The words are part of the picture, so a
    // progress text drawn over it would have to cover them.
    p.drawText(QRectF(182, 232, 236, 24), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Starting..."));
    return px;
}

// Glyphs: drawn at 20 x 20 on a transparent ground, two colours each.
template <typename Draw> QPixmap glyph(Draw draw) {
    // A new painter starts with a thin black pen and no brush, so a drawing sets its own before
    // its first shape. The template takes a capturing lambda as it is.
    QPixmap px = canvas(20, 20);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return px;
}

QPixmap exitGlyph() {
    return glyph([](QPainter &p) {
        p.setPen(QPen(Navy, 1.6));
        p.setBrush(QColor(0xE9, 0xEE, 0xF4));
        p.drawRect(QRectF(3, 2.5, 9, 15));
        p.setPen(QPen(QColor(0xC0, 0x39, 0x2B), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Drawn after the box so that the arrow lies over its right edge at x = 12; shaft and head
        // meet at (17.5, 10).
        p.drawLine(QPointF(8, 10), QPointF(17.5, 10));
        p.drawPolyline(QPolygonF{QPointF(14.5, 7), QPointF(17.5, 10), QPointF(14.5, 13)});
    });
}

QPixmap circledGlyph(const QString &mark) {
    // Capturing mark by reference works because glyph runs the lambda before it returns.
    return glyph([&mark](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Navy);
        p.drawEllipse(QRectF(1.5, 1.5, 17, 17));
        p.setPen(Qt::white);
        p.setFont(pixelFont(13, true));
        p.drawText(QRectF(1.5, 1.5, 17, 17), Qt::AlignCenter, mark);
    });
}

QPixmap cardGlyph() {
    return glyph([](QPainter &p) {
        p.setPen(QPen(Navy, 1.4));
        p.setBrush(QColor(0xF4, 0xF6, 0xF8));
        // Half coordinates put the outline's middle on pixel centres: a 1.4 wide stroke at x = 1.5
        // covers pixel 1 fully and its neighbours by a fifth.
        p.drawRoundedRect(QRectF(1.5, 4.5, 17, 11), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(Amber);
        p.drawRect(QRectF(3.5, 7, 4, 3.5));
        p.setBrush(Navy);
        p.drawRect(QRectF(9.5, 7.5, 7, 1.4));
        p.drawRect(QRectF(9.5, 10.5, 5, 1.4));
    });
}

QPixmap hardwareGlyph() {
    return glyph([](QPainter &p) {
        p.setPen(QPen(Navy, 1.4));
        p.setBrush(QColor(0xE9, 0xEE, 0xF4));
        p.drawRoundedRect(QRectF(3.5, 2.5, 13, 15), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2E, 0x9E, 0x5B));
        p.drawEllipse(QRectF(6, 5, 3, 3));
        p.setBrush(Amber);
        p.drawEllipse(QRectF(11, 5, 3, 3));
        p.setBrush(Navy);
        // The bars start at y = 10, 12.3 and 14.6; the last ends at 15.8, inside the case's lower
        // edge at 17.5.
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(6, 10 + i * 2.3, 8, 1.2));
    });
}

QPixmap logonGlyph() {
    return glyph([](QPainter &p) {
        p.setPen(QPen(Amber.darker(130), 1.4));
        p.setBrush(Amber);
        p.drawEllipse(QRectF(2, 6, 8, 8));
        // Flat caps end the strokes exactly at their points; the square caps a QPen has by default
        // would lengthen shaft and teeth by 1.1 at each end.
        p.setPen(QPen(Amber.darker(130), 2.2, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(10, 10), QPointF(18, 10));
        p.drawLine(QPointF(15, 10), QPointF(15, 13.5));
        p.drawLine(QPointF(17.5, 10), QPointF(17.5, 12.5));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // Shares its centre (6, 10) with the amber circle and comes last, or the circle would
        // cover it.
        p.drawEllipse(QRectF(4.5, 8.5, 3, 3));
    });
}

QPixmap reportsGlyph() {
    return glyph([](QPainter &p) {
        p.setPen(QPen(Navy, 1.4));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 1.5, 12, 17));
        p.setPen(QPen(Teal, 1.2));
        // Lines at y = 5.5, 8.5, 11.5 and 14.5, within the sheet's 1.5 to 18.5.
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(6.5, 5.5 + i * 3), QPointF(13.5, 5.5 + i * 3));
    });
}

} // namespace

void RegisterKitArtwork() {
    // Further calls do nothing, and one from another thread waits until the first has finished
    // registering.
    static std::once_flag once;
    std::call_once(once, [] {
        ui::registerBitmap(BitmapAboutPicture, aboutPicture);
        ui::registerBitmap(BitmapSplash, splashPicture);
        ui::registerBitmap(IconAboutBox, aboutIcon);
        ui::registerBitmap(GlyphExit, exitGlyph);
        // The lambda supplies the mark, because the other painters are registered as functions
        // without arguments.
        ui::registerBitmap(GlyphAbout, [] { return circledGlyph(QStringLiteral("i")); });
        ui::registerBitmap(GlyphHelp, [] { return circledGlyph(QStringLiteral("?")); });
        ui::registerBitmap(GlyphCards, cardGlyph);
        ui::registerBitmap(GlyphHardware, hardwareGlyph);
        ui::registerBitmap(GlyphLogon, logonGlyph);
        ui::registerBitmap(GlyphReports, reportsGlyph);
    });
}

} // namespace orvessa
