// The station's pictures, painted by code: the tool-bar buttons and the frame's icon. Buttons
// that start the kit's common commands show the kit's glyphs.
#include "custlib/kit_artwork.h"
#include "platform/ui/bitmaps.h"

#include <QPainter>
#include <QPainterPath>

namespace orvessa {

namespace {

const QColor Navy(0x1F, 0x3A, 0x5F);
const QColor Teal(0x2A, 0x7F, 0x8F);
const QColor Amber(0xE8, 0xA3, 0x3D);
const QColor Green(0x2E, 0x9E, 0x5B);
const QColor Red(0xC0, 0x39, 0x2B);
const QColor Paper(0xF4, 0xF6, 0xF8);

// Hands draw an antialiased painter on a square pixmap and returns the result. Coordinates are
// plain pixels and are not scaled, so a larger size needs its own figures: the buttons are laid
// out for 20, the frame's icon for 32.
template <typename Draw> QPixmap glyph(Draw draw, int size = 20) {
    QPixmap px(size, size);
    // A new pixmap's contents are undefined, so it is cleared before painting; what draw leaves
    // untouched stays see-through.
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return px;
}

QPen line(const QColor &c, qreal width) { return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// The mark fills a square of side s whose top left corner is (x, y). For acknowledge, 3, 4 and 14
// give the points (3, 11), (7.9, 15.9) and (17, 4).
void check(QPainter &p, qreal x, qreal y, qreal s, const QColor &c) {
    p.setPen(line(c, 2.4));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{QPointF(x, y + s * 0.5), QPointF(x + s * 0.35, y + s * 0.85), QPointF(x + s, y)});
}

void cross(QPainter &p, qreal x, qreal y, qreal s, const QColor &c) {
    p.setPen(line(c, 2.2));
    p.drawLine(QPointF(x, y), QPointF(x + s, y + s));
    p.drawLine(QPointF(x + s, y), QPointF(x, y + s));
}

QPixmap logoff() {
    return glyph([](QPainter &p) {
        // The kit's glyph is loaded while this picture is painted, so the kit's artwork must be
        // registered by then, though not yet when logoff itself is registered.
        p.drawPixmap(0, 0, ui::loadBitmap(GlyphLogon));
        // The cross ends at 18 and its pen of 2.2 adds 1.1, so it reaches 19.1 of the 20 pixels.
        cross(p, 12.5, 12.5, 5.5, Red);
    });
}

QPixmap door() {
    return glyph([](QPainter &p) {
        p.setPen(line(Navy, 1.4));
        p.setBrush(QColor(0xE9, 0xEE, 0xF4));
        p.drawRect(QRectF(4, 1.5, 12, 17));
        p.setBrush(Teal);
        // The leaf shares the frame's left edge and its free edge stops at 12, so the pale frame
        // shows from 12 to 16 as the opening.
        p.drawPolygon(QPolygonF{QPointF(4, 1.5), QPointF(12, 3.5), QPointF(12, 19), QPointF(4, 18.5)});
        p.setPen(Qt::NoPen);
        p.setBrush(Amber);
        p.drawEllipse(QRectF(9, 9.5, 2, 2));
    });
}

QPixmap cardEvents() {
    return glyph([](QPainter &p) {
        // The offset pushes the cards up and left, cutting off what falls outside, and leaves the
        // lower right corner for the bolt.
        p.drawPixmap(-2, -3, ui::loadBitmap(GlyphCards));
        p.setPen(Qt::NoPen);
        p.setBrush(Amber);
        p.drawPolygon(QPolygonF{QPointF(13, 9), QPointF(9.5, 15), QPointF(12.5, 15), QPointF(11, 19.5),
                                QPointF(17, 12.5), QPointF(13.8, 12.5), QPointF(15.5, 9)});
    });
}

QPixmap cardholder() {
    return glyph([](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Navy);
        p.drawEllipse(QRectF(6.5, 1.5, 7, 7));
        QPainterPath body;
        body.moveTo(2.5, 18.5);
        body.cubicTo(2.5, 11, 17.5, 11, 17.5, 18.5);
        body.closeSubpath();
        p.drawPath(body);
    });
}

QPixmap connections() {
    return glyph([](QPainter &p) {
        p.setPen(line(Navy, 1.4));
        p.drawLine(QPointF(10, 5), QPointF(4, 15));
        p.drawLine(QPointF(10, 5), QPointF(16, 15));
        p.drawLine(QPointF(4, 15), QPointF(16, 15));
        p.setPen(Qt::NoPen);
        p.setBrush(Teal);
        for (const QPointF &c : {QPointF(10, 5), QPointF(4, 15), QPointF(16, 15)})
            p.drawEllipse(c, 3, 3);
    });
}

QPixmap acknowledge() { return glyph([](QPainter &p) { check(p, 3, 4, 14, Green); }); }

QPixmap ackAndClear() {
    return glyph([](QPainter &p) {
        check(p, 1.5, 3, 10, Green);
        cross(p, 12, 11, 6, Red);
    });
}

QPixmap clearGlyph() { return glyph([](QPainter &p) { cross(p, 4, 4, 12, Red); }); }

QPixmap findNew() {
    return glyph([](QPainter &p) {
        p.setPen(line(Navy, 2));
        p.setBrush(Paper);
        p.drawEllipse(QRectF(2.5, 2.5, 10, 10));
        p.setPen(line(Navy, 2.8));
        // The handle starts inside the rim's stroke, about 5.7 from the lens centre where the
        // stroke covers 4 to 6, so no gap shows.
        p.drawLine(QPointF(11.5, 11.5), QPointF(17, 17));
        p.setPen(Qt::NoPen);
        p.setBrush(Amber);
        p.drawEllipse(QRectF(5.5, 5.5, 4, 4));
    });
}

QPixmap comment() {
    return glyph([](QPainter &p) {
        p.setPen(line(Navy, 1.4));
        p.setBrush(Paper);
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(2, 2.5, 16, 11), 3, 3);
        QPainterPath tail;
        tail.moveTo(5, 12);
        tail.lineTo(4.5, 18);
        tail.lineTo(10, 12);
        // Uniting the shapes leaves one outline. Drawn separately, their outlines would cross
        // where the tail, from 12, overlaps the bubble, which ends at 13.5.
        p.drawPath(bubble.united(tail));
        p.setPen(line(Teal, 1.2));
        p.drawLine(QPointF(5, 6.5), QPointF(15, 6.5));
        p.drawLine(QPointF(5, 9.5), QPointF(12, 9.5));
    });
}

QPixmap instructions() {
    return glyph([](QPainter &p) {
        p.setPen(line(Navy, 1.4));
        p.setBrush(Paper);
        p.drawRect(QRectF(3.5, 1.5, 13, 17));
        p.setPen(line(Teal, 1.3));
        for (int i = 0; i < 4; ++i) {
            // The round cap turns the point into a dot; the rows fall at 5.5, 8.7, 11.9 and 15.1,
            // inside the page, which ends at 18.5.
            p.drawPoint(QPointF(6.5, 5.5 + i * 3.2));
            p.drawLine(QPointF(8.5, 5.5 + i * 3.2), QPointF(14, 5.5 + i * 3.2));
        }
    });
}

QPixmap eventGraphic() {
    return glyph([](QPainter &p) {
        p.setPen(line(Navy, 1.4));
        p.setBrush(QColor(0xDD, 0xEB, 0xF5));
        p.drawRect(QRectF(1.5, 3.5, 17, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(Green);
        p.drawPolygon(QPolygonF{QPointF(2.5, 15.5), QPointF(8, 8.5), QPointF(12, 13), QPointF(14.5, 10.5),
                                QPointF(17.5, 15.5)});
        p.setBrush(Amber);
        p.drawEllipse(QRectF(13, 5.5, 3, 3));
    });
}

QPixmap cardGraphic() {
    return glyph([](QPainter &p) {
        p.setPen(line(Navy, 1.4));
        p.setBrush(Paper);
        p.drawRoundedRect(QRectF(1.5, 3.5, 17, 13), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(Navy);
        p.drawEllipse(QRectF(4.5, 6, 4, 4));
        // Angles are in sixteenths of a degree: 180 * 16 is a half turn from three o'clock, which
        // keeps the upper half of the ellipse as shoulders, from 10 to 13.
        p.drawChord(QRectF(3, 10, 7, 6), 0, 180 * 16);
        p.setBrush(Teal);
        p.drawRect(QRectF(11, 7, 5, 1.4));
        p.drawRect(QRectF(11, 10, 4, 1.4));
    });
}

// A monitor with the suite's amber alarm light: the station watching its events.
QPixmap stationIcon() {
    return glyph(
        [](QPainter &p) {
            p.setPen(line(Navy, 2));
            p.setBrush(QColor(0xDD, 0xEB, 0xF5));
            p.drawRoundedRect(QRectF(3, 4, 26, 18), 2, 2);
            p.setPen(Qt::NoPen);
            p.setBrush(Navy);
            p.drawRect(QRectF(13, 22, 6, 4));
            p.drawRoundedRect(QRectF(8, 26, 16, 3), 1, 1);
            p.setBrush(Amber);
            p.drawEllipse(QRectF(11, 8, 10, 10));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(14, 11, 3, 3));
        },
        32);
}

QPixmap kitGlyph(int id) { return ui::loadBitmap(id); }

} // namespace

// Painters are registered, not finished pixmaps: main gets here through RegisterOskelnResources
// before it calls ZandrelMain, and a QPixmap needs a QGuiApplication. The function stays outside
// the unnamed namespace because oskeln_strings.cpp declares and calls it. Nothing here stops a
// second run; the once_flag there does.
void RegisterOskelnArtwork() {
    ui::registerBitmap(801, [] { return kitGlyph(GlyphLogon); });
    ui::registerBitmap(802, logoff);
    ui::registerBitmap(803, door);
    ui::registerBitmap(806, cardEvents);
    ui::registerBitmap(807, cardholder);
    ui::registerBitmap(808, connections);
    ui::registerBitmap(810, [] { return kitGlyph(GlyphExit); });
    ui::registerBitmap(811, [] { return kitGlyph(GlyphHelp); });
    ui::registerBitmap(812, [] { return kitGlyph(GlyphCards); });
    ui::registerBitmap(813, [] { return kitGlyph(GlyphHardware); });
    ui::registerBitmap(814, acknowledge);
    ui::registerBitmap(815, findNew);
    ui::registerBitmap(816, comment);
    ui::registerBitmap(817, instructions);
    ui::registerBitmap(818, eventGraphic);
    ui::registerBitmap(819, cardGraphic);
    ui::registerBitmap(820, ackAndClear);
    ui::registerBitmap(821, clearGlyph);
    ui::registerBitmap("ZandrelIcon", stationIcon);
}

} // namespace orvessa
