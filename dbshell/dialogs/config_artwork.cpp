// The pictures of the list dialogs, painted by code: the faces of the Edit, New, Delete and OK
// buttons (their picture at the left, the caption drawn beside it by the button) and the title
// pictures 1870-1884 of the lists. Light grey (0xC0C0C0) shows in the dialog's face colour.
#include "platform/ui/bitmaps.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace orvessa {

namespace {

const QColor Navy(0x1F, 0x3A, 0x5F);
const QColor Teal(0x2A, 0x7F, 0x8F);
const QColor Amber(0xE8, 0xA3, 0x3D);
const QColor Green(0x2E, 0x9E, 0x5B);
const QColor Red(0xC0, 0x39, 0x2B);
const QColor Light(0xE9, 0xEE, 0xF4);
const QColor Face(0xC0, 0xC0, 0xC0);

constexpr int ButtonWidth = 96, ButtonHeight = 28;
constexpr int PictureSize = 40;

using Draw = std::function<void(QPainter &)>;

// Round caps reach half the width past each end point: a 3-wide stroke ending at 16 covers up to
// 17.5. Leave that room when placing lines near an edge.
QPen line(const QColor &c, qreal width) { return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A button face: the glyph in the left 28 pixels; pressed, it sits a pixel lower and right.
QPixmap buttonFace(const Draw &glyph, bool pressed) {
    QPixmap px(ButtonWidth, ButtonHeight);
    // A new pixmap's pixels are undefined, so the fill must come before any painting.
    px.fill(Face);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    // Moves the origin, so glyphs needn't know the button's state. The 20-unit square lands on
    // 4-24 of the 28 pixel height, or on 5-25 when pressed.
    p.translate(pressed ? 5 : 4, pressed ? 5 : 4);
    glyph(p);
    return px;
}

// Glyphs on a 20 x 20 square.
void pencil(QPainter &p) {
    p.setPen(line(Navy, 1.2));
    p.setBrush(Amber);
    p.drawPolygon(QPolygonF{QPointF(4, 13), QPointF(13, 4), QPointF(16, 7), QPointF(7, 16)});
    p.setBrush(Light);
    // The tip shares the edge (4,13)-(7,16) with the body; move both polygons together.
    p.drawPolygon(QPolygonF{QPointF(4, 13), QPointF(7, 16), QPointF(3, 17)});
}

void newPage(QPainter &p) {
    p.setPen(line(Navy, 1.2));
    p.setBrush(Light);
    p.drawPolygon(QPolygonF{QPointF(4, 2), QPointF(12, 2), QPointF(16, 6), QPointF(16, 18), QPointF(4, 18)});
    p.setPen(line(Green, 2.2));
    // Both strokes of the plus are 7 long and cross at (10, 11.5).
    p.drawLine(QPointF(10, 8), QPointF(10, 15));
    p.drawLine(QPointF(6.5, 11.5), QPointF(13.5, 11.5));
}

void cross(QPainter &p) {
    p.setPen(line(Red, 3));
    p.drawLine(QPointF(4, 4), QPointF(16, 16));
    p.drawLine(QPointF(16, 4), QPointF(4, 16));
}

void tick(QPainter &p) {
    p.setPen(line(Green, 3));
    p.drawPolyline(QPolygonF{QPointF(3, 10), QPointF(8, 15), QPointF(17, 4)});
}

// A title picture: a framed tile with its motif.
QPixmap picture(const Draw &motif) {
    QPixmap px(PictureSize, PictureSize);
    px.fill(Face);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(line(Navy, 1.2));
    p.setBrush(QColor(0xDD, 0xEB, 0xF5));
    // The half-pixel inset leaves a 2.5 margin around the frame (2.5 to 37.5). Motifs draw in the
    // same 40 x 40 coordinates, with no shift of origin, and have to keep inside it.
    p.drawRoundedRect(QRectF(2.5, 2.5, 35, 35), 4, 4);
    // The motif inherits the frame's pen and brush, so it must set its own before drawing.
    motif(p);
    return px;
}

void cardMotif(QPainter &p) {
    p.setPen(line(Navy, 1.2));
    p.setBrush(Light);
    p.drawRoundedRect(QRectF(7, 12, 26, 17), 2, 2);
    // Without an outline the photo and text bars keep their exact sizes; a pen would thicken the
    // 2-unit bars.
    p.setPen(Qt::NoPen);
    p.setBrush(Amber);
    p.drawRect(QRectF(10, 16, 6, 5));
    p.setBrush(Navy);
    p.drawRect(QRectF(18, 17, 12, 2));
    p.drawRect(QRectF(18, 22, 9, 2));
}

void networkMotif(QPainter &p) {
    p.setPen(line(Navy, 1.6));
    p.drawLine(QPointF(7, 28), QPointF(33, 28));
    p.setBrush(Teal);
    // Each box reaches 4 either side of its drop line: 7-15, 16-24 and 25-33, so the outer boxes
    // line up with the ends of the bus.
    for (qreal x : {11.0, 20.0, 29.0}) {
        p.drawLine(QPointF(x, 28), QPointF(x, 20));
        p.drawRect(QRectF(x - 4, 11, 8, 8));
    }
}

void panelMotif(QPainter &p) {
    p.setPen(line(Navy, 1.4));
    p.setBrush(Light);
    p.drawRoundedRect(QRectF(10, 8, 20, 24), 2, 2);
    p.drawLine(QPointF(14, 14), QPointF(26, 14));
    p.setPen(Qt::NoPen);
    const QColor lights[3] = {Green, Amber, Teal};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lights[i]);
        // The lights start at 13.5, 18.5 and 23.5; the last ends at 27, inside the panel's right
        // edge at 30.
        p.drawEllipse(QRectF(13.5 + i * 5, 22, 3.5, 3.5));
    }
}

// Draws a door with its frame's top left corner at (x, 8). The shift comes before the scaling, so
// x stays in tile units; save and restore keep both from adding up when a second door follows.
void doorAt(QPainter &p, qreal x, qreal scale) {
    p.save();
    p.translate(x, 8);
    p.scale(scale, scale);
    p.setPen(line(Navy, 1.4));
    p.setBrush(Light);
    p.drawRect(QRectF(0, 0, 14, 24));
    p.setBrush(Teal);
    p.drawPolygon(QPolygonF{QPointF(0, 0), QPointF(9, 3), QPointF(9, 26), QPointF(0, 24)});
    p.setPen(Qt::NoPen);
    p.setBrush(Amber);
    p.drawEllipse(QRectF(5.5, 12, 2.5, 2.5));
    p.restore();
}

void doorMotif(QPainter &p) { doorAt(p, 13, 1.0); }

void doorGroupMotif(QPainter &p) {
    // At 0.9 a frame is 12.6 wide, so the two cover 7-19.6 and 21-33.6 without touching.
    doorAt(p, 7, 0.9);
    doorAt(p, 21, 0.9);
}

// An open contact on the wire at height y, its arm rising 8 above it. The terminals are painted
// last to cover the line ends.
void inputAt(QPainter &p, qreal y) {
    p.setPen(line(Navy, 1.8));
    p.drawLine(QPointF(7, y), QPointF(14, y));
    p.drawLine(QPointF(14, y), QPointF(25, y - 8));
    p.drawLine(QPointF(26, y), QPointF(33, y));
    p.setBrush(Light);
    p.drawEllipse(QRectF(12, y - 2, 4, 4));
    p.drawEllipse(QRectF(24, y - 2, 4, 4));
}

void inputMotif(QPainter &p) { inputAt(p, 25); }

void inputGroupMotif(QPainter &p) {
    // With y 12 apart, the lower arm peaks at 23, just below the upper terminals, which end at 21.
    inputAt(p, 19);
    inputAt(p, 31);
}

// Everything is centred on y: the box takes 5 either side, so 14 and 27 in the group picture give
// 9-19 and 22-32.
void outputAt(QPainter &p, qreal y) {
    p.setPen(line(Navy, 1.4));
    p.setBrush(Light);
    p.drawRect(QRectF(7, y - 5, 11, 10));
    p.setPen(line(Amber, 2.2));
    p.drawLine(QPointF(19, y), QPointF(29, y));
    p.setPen(Qt::NoPen);
    p.setBrush(Amber);
    p.drawPolygon(QPolygonF{QPointF(33, y), QPointF(28, y - 4), QPointF(28, y + 4)});
}

void outputMotif(QPainter &p) { outputAt(p, 20); }

void outputGroupMotif(QPainter &p) {
    outputAt(p, 14);
    outputAt(p, 27);
}

void groupMotif(QPainter &p) {
    p.setPen(line(Navy, 1.2));
    // Counts down to paint back to front: the squares start at 17, 13 and 9, and the teal one,
    // painted last, lies on top.
    for (int i = 2; i >= 0; --i) {
        p.setBrush(i == 0 ? Teal : Light);
        p.drawRect(QRectF(9 + i * 4, 9 + i * 4, 16, 16));
    }
}

void floorsMotif(QPainter &p) {
    p.setPen(line(Navy, 1.4));
    p.setBrush(Light);
    p.drawRect(QRectF(12, 7, 16, 26));
    // The three lines cut the 26-high shaft into four floors of 6.5 each.
    for (qreal y : {13.5, 20.0, 26.5})
        p.drawLine(QPointF(12, y), QPointF(28, y));
    p.setPen(Qt::NoPen);
    p.setBrush(Amber);
    p.drawPolygon(QPolygonF{QPointF(31, 12), QPointF(34, 17), QPointF(28, 17)});
    p.drawPolygon(QPolygonF{QPointF(31, 28), QPointF(34, 23), QPointF(28, 23)});
}

void bellMotif(QPainter &p) {
    QPainterPath bell;
    bell.moveTo(10, 28);
    // The two curves mirror each other about x = 20, and their control points at height 9 make the
    // crown level where they meet. Change both sides alike.
    bell.cubicTo(13, 25, 11, 9, 20, 9);
    bell.cubicTo(29, 9, 27, 25, 30, 28);
    bell.closeSubpath();
    p.setPen(line(Navy, 1.4));
    p.setBrush(Amber);
    p.drawPath(bell);
    p.setBrush(Navy);
    p.drawEllipse(QRectF(18, 28, 4, 4));
}

void graphicMotif(QPainter &p) {
    p.setPen(line(Navy, 1.2));
    p.setBrush(Light);
    p.drawRect(QRectF(7, 9, 26, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(Green);
    // The hills stay one unit inside the frame, so its outline remains visible.
    p.drawPolygon(QPolygonF{QPointF(8, 30), QPointF(17, 18), QPointF(24, 26), QPointF(28, 22), QPointF(32, 30)});
    p.setBrush(Amber);
    p.drawEllipse(QRectF(24, 12, 5, 5));
}

void instructionMotif(QPainter &p) {
    p.setPen(line(Navy, 1.2));
    p.setBrush(Light);
    p.drawRect(QRectF(10, 6, 20, 28));
    for (qreal y : {12.0, 17.0, 22.0, 27.0})
        p.drawLine(QPointF(13, y), QPointF(y == 27.0 ? 22 : 27, y));
}

void scriptMotif(QPainter &p) {
    p.setPen(line(Navy, 2));
    // The braces mirror each other about x = 20: 14 pairs with 26, 10 with 30 and 7 with 33.
    p.drawPolyline(QPolygonF{QPointF(14, 10), QPointF(10, 10), QPointF(10, 18), QPointF(7, 20), QPointF(10, 22),
                             QPointF(10, 30), QPointF(14, 30)});
    p.drawPolyline(QPolygonF{QPointF(26, 10), QPointF(30, 10), QPointF(30, 18), QPointF(33, 20), QPointF(30, 22),
                             QPointF(30, 30), QPointF(26, 30)});
    p.setPen(line(Teal, 2));
    p.drawLine(QPointF(16, 16), QPointF(24, 16));
    p.drawLine(QPointF(16, 24), QPointF(22, 24));
}

struct Button {
    int id;
    void (*glyph)(QPainter &);
};

} // namespace

void RegisterConfigArtwork() {
    // Normal and pressed faces of Edit, New and Delete; normal, pressed and focused of OK.
    for (const Button &b : {Button{501, pencil}, Button{502, newPage}, Button{503, cross}, Button{1, tick}}) {
        // Normal faces take the button id plus 1000, pressed ones plus 3000: Edit (501) gets 1501
        // and 3501. The button is captured by value because the list it comes from ends with the
        // loop.
        ui::registerBitmap(b.id + 1000, [b] { return buttonFace(b.glyph, false); });
        ui::registerBitmap(b.id + 3000, [b] { return buttonFace(b.glyph, true); });
    }
    // The focused OK face is the same drawing as its normal one, 1001.
    ui::registerBitmap(5001, [] { return buttonFace(tick, false); });

    const std::pair<int, void (*)(QPainter &)> pictures[] = {
        {1870, cardMotif},       {1871, networkMotif},     {1872, panelMotif},      {1873, doorMotif},
        {1874, doorGroupMotif},  {1875, inputMotif},       {1876, inputGroupMotif}, {1877, outputMotif},
        {1878, outputGroupMotif}, {1879, groupMotif},      {1880, floorsMotif},     {1881, bellMotif},
        {1882, graphicMotif},    {1883, instructionMotif}, {1884, scriptMotif},
    };
    for (const auto &[id, motif] : pictures)
        ui::registerBitmap(id, [draw = motif] { return picture(draw); });
}

} // namespace orvessa
