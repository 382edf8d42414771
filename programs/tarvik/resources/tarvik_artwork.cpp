// The hardware-setup program's pictures, painted by code: the tool-bar buttons (a door, an
// input contact, an output relay, a panel, a network, a response bell) and the frame's icon.
// Help and Exit show the kit's glyphs, as in every program.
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
const QColor Light(0xE9, 0xEE, 0xF4);

template <typename Draw> QPixmap glyph(Draw draw, int size = 20) {
    QPixmap px(size, size);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return px;
}

QPen line(const QColor &c, qreal width) { return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A door ajar in its frame, with its handle.
QPixmap door() {
    return glyph([](QPainter &p) {
        p.setPen(line(Navy, 1.4));
        p.setBrush(Light);
        p.drawRect(QRectF(4, 1.5, 12, 17));
        p.setBrush(Teal);
        p.drawPolygon(QPolygonF{QPointF(4, 1.5), QPointF(12, 3.5), QPointF(12, 19), QPointF(4, 18.5)});
        p.setPen(Qt::NoPen);
        p.setBrush(Amber);
        p.drawEllipse(QRectF(9, 9.5, 2, 2));
    });
}

// A contact: two terminals and an open switch arm, the point's state light beside it.
QPixmap inputPoint() {
    return glyph([](QPainter &p) {
        p.setPen(line(Navy, 1.8));
        p.drawLine(QPointF(1.5, 13), QPointF(5.5, 13));
        p.drawLine(QPointF(5.5, 13), QPointF(13, 7.5));
        p.drawLine(QPointF(13.5, 13), QPointF(18.5, 13));
        p.setBrush(Light);
        p.drawEllipse(QRectF(4, 11.5, 3, 3));
        p.drawEllipse(QRectF(12, 11.5, 3, 3));
        p.setPen(Qt::NoPen);
        p.setBrush(Green);
        p.drawEllipse(QRectF(14, 2, 5, 5));
    });
}

// A relay: a coil box with its output arrow.
QPixmap outputPoint() {
    return glyph([](QPainter &p) {
        p.setPen(line(Navy, 1.4));
        p.setBrush(Light);
        p.drawRect(QRectF(2, 5, 9, 10));
        p.drawLine(QPointF(4, 8), QPointF(9, 12));
        p.setPen(line(Amber, 2.2));
        p.drawLine(QPointF(11.5, 10), QPointF(17.5, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(Amber);
        p.drawPolygon(QPolygonF{QPointF(19, 10), QPointF(15, 6.5), QPointF(15, 13.5)});
    });
}

// A door-controller panel: a box with a card slot and three lights.
QPixmap panel() {
    return glyph([](QPainter &p) {
        p.setPen(line(Navy, 1.4));
        p.setBrush(QColor(0xDD, 0xEB, 0xF5));
        p.drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 2, 2);
        p.setPen(line(Navy, 1.6));
        p.drawLine(QPointF(6, 7), QPointF(14, 7));
        p.setPen(Qt::NoPen);
        const QColor lights[3] = {Green, Amber, Teal};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(lights[i]);
            p.drawEllipse(QRectF(5 + i * 4, 12, 2.6, 2.6));
        }
    });
}

// A network: three nodes on one line.
QPixmap network() {
    return glyph([](QPainter &p) {
        p.setPen(line(Navy, 1.6));
        p.drawLine(QPointF(2, 15), QPointF(18, 15));
        for (qreal x : {4.0, 10.0, 16.0})
            p.drawLine(QPointF(x, 15), QPointF(x, 10));
        p.setBrush(Teal);
        for (qreal x : {4.0, 10.0, 16.0})
            p.drawRect(QRectF(x - 2.5, 4.5, 5, 5));
    });
}

// A bell: the response to an event.
QPixmap response() {
    return glyph([](QPainter &p) {
        QPainterPath bell;
        bell.moveTo(4, 15);
        bell.cubicTo(6, 13, 5, 4, 10, 4);
        bell.cubicTo(15, 4, 14, 13, 16, 15);
        bell.closeSubpath();
        p.setPen(line(Navy, 1.4));
        p.setBrush(Amber);
        p.drawPath(bell);
        p.setBrush(Navy);
        p.drawEllipse(QRectF(8.5, 15, 3, 3));
        p.drawEllipse(QRectF(9, 2, 2, 2));
    });
}

// The frame's icon: a panel with a wrench across it.
QPixmap frameIcon() {
    return glyph(
        [](QPainter &p) {
            p.drawPixmap(QRect(0, 0, 32, 32), panel());
            p.setPen(line(Navy, 3.2));
            p.drawLine(QPointF(13, 27), QPointF(26, 14));
            p.setPen(Qt::NoPen);
            p.setBrush(Navy);
            p.drawEllipse(QRectF(23, 8, 7, 7));
        },
        32);
}

} // namespace

void RegisterTarvikArtwork() {
    ui::registerBitmap(850, door);
    ui::registerBitmap(851, inputPoint);
    ui::registerBitmap(852, outputPoint);
    ui::registerBitmap(853, panel);
    ui::registerBitmap(854, network);
    ui::registerBitmap(855, response);
    ui::registerBitmap(806, [] { return ui::loadBitmap(GlyphHelp); });
    ui::registerBitmap(807, [] { return ui::loadBitmap(GlyphExit); });
    ui::registerBitmap("DatabaseIcon", frameIcon);
}

} // namespace orvessa
