// The card program's pictures, painted by code: the tool-bar buttons (a new card, a card, a
// group of cards, an access group, a time schedule, a holiday) and the frame's icon. Help and
// Exit show the kit's glyphs, as in every program.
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
const QColor Light(0xF4, 0xF6, 0xF8);

template <typename Draw> QPixmap glyph(Draw draw, int size = 20) {
    QPixmap px(size, size);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return px;
}

QPen line(const QColor &c, qreal width) { return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// An access card at (x, y): the holder's photo and two lines of text.
void card(QPainter &p, qreal x, qreal y) {
    p.setPen(line(Navy, 1.3));
    p.setBrush(Light);
    p.drawRoundedRect(QRectF(x, y, 15, 10), 1.8, 1.8);
    p.setPen(Qt::NoPen);
    p.setBrush(Amber);
    p.drawRect(QRectF(x + 2, y + 2.5, 3.5, 4.5));
    p.setBrush(Navy);
    p.drawRect(QRectF(x + 7, y + 3, 6, 1.3));
    p.drawRect(QRectF(x + 7, y + 5.8, 4.5, 1.3));
}

QPixmap cards() {
    return glyph([](QPainter &p) { card(p, 2.5, 5); });
}

// A card with a green plus at its corner.
QPixmap newCard() {
    return glyph([](QPainter &p) {
        card(p, 1, 7);
        p.setPen(line(Green, 2.4));
        p.drawLine(QPointF(15, 1.5), QPointF(15, 8.5));
        p.drawLine(QPointF(11.5, 5), QPointF(18.5, 5));
    });
}

// Three cards fanned out.
QPixmap cardGroups() {
    return glyph([](QPainter &p) {
        card(p, 0.8, 1.5);
        card(p, 2.8, 5);
        card(p, 4.5, 8.5);
    });
}

// A card before a door: the groups that let cards through doors.
QPixmap accessGroups() {
    return glyph([](QPainter &p) {
        p.setPen(line(Navy, 1.3));
        p.setBrush(Teal);
        p.drawRect(QRectF(10, 1.5, 8, 17));
        p.setPen(Qt::NoPen);
        p.setBrush(Amber);
        p.drawEllipse(QRectF(11.5, 9, 2, 2));
        card(p, 1, 8);
    });
}

// A clock face.
QPixmap timeSchedules() {
    return glyph([](QPainter &p) {
        p.setPen(line(Navy, 1.5));
        p.setBrush(Light);
        p.drawEllipse(QRectF(2, 2, 16, 16));
        p.setPen(line(Teal, 1.8));
        p.drawLine(QPointF(10, 10), QPointF(10, 5));
        p.drawLine(QPointF(10, 10), QPointF(13.5, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(Navy);
        p.drawEllipse(QRectF(9, 9, 2, 2));
    });
}

// A calendar leaf with its day marked.
QPixmap holidays() {
    return glyph([](QPainter &p) {
        p.setPen(line(Navy, 1.3));
        p.setBrush(Light);
        p.drawRect(QRectF(2.5, 3.5, 15, 14));
        p.setPen(Qt::NoPen);
        p.setBrush(Red);
        p.drawRect(QRectF(2.5, 3.5, 15, 4));
        p.setBrush(Navy);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 4; ++column)
                p.drawRect(QRectF(4.5 + column * 3, 9.5 + row * 3.5, 1.6, 1.6));
        p.setPen(line(Amber, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(9.6, 12, 4.4, 4.4));
    });
}

// The frame's icon: a card with its holder's portrait.
QPixmap frameIcon() {
    return glyph(
        [](QPainter &p) {
            p.setPen(line(Navy, 2));
            p.setBrush(Light);
            p.drawRoundedRect(QRectF(2, 6, 28, 20), 3, 3);
            p.setPen(Qt::NoPen);
            p.setBrush(Teal);
            p.drawRect(QRectF(5, 10, 9, 12));
            p.setBrush(Light);
            p.drawEllipse(QRectF(7, 11.5, 5, 5));
            QPainterPath shoulders;
            shoulders.moveTo(6, 22);
            shoulders.cubicTo(6, 17, 13, 17, 13, 22);
            p.drawPath(shoulders);
            p.setBrush(Navy);
            p.drawRect(QRectF(17, 12, 10, 2));
            p.drawRect(QRectF(17, 17, 7, 2));
        },
        32);
}

} // namespace

void RegisterLunmarArtwork() {
    ui::registerBitmap(800, cards);
    ui::registerBitmap(801, newCard);
    ui::registerBitmap(802, cardGroups);
    ui::registerBitmap(803, accessGroups);
    ui::registerBitmap(804, timeSchedules);
    ui::registerBitmap(805, holidays);
    ui::registerBitmap(806, [] { return ui::loadBitmap(GlyphHelp); });
    ui::registerBitmap(807, [] { return ui::loadBitmap(GlyphExit); });
    ui::registerBitmap("DatabaseIcon", frameIcon);
}

} // namespace orvessa
