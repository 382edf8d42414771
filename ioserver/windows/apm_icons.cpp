/*
 * Paints a panel picture from an image-list index, which is first split into a model and a variant
 * that steer the label, the doors, the colours and the cross. Everything is measured from the
 * requested size, so one routine serves both icon sizes. Nothing is cached: each call paints a new
 * pixmap.
 */
#include "ioserver/windows/apm_icons.h"

#include "ioserver/networks/apm_list.h"

#include <QPainter>

#include <array>

namespace orvessa {

namespace {

constexpr std::array<const char *, kImageModels> kModelLabels{"4410", "4420", "20e", "20p", "20k"};

struct ImageKind {
    int model;     // 0-4: "4410" ... "4420k"
    bool dual;
    bool failed;   // "O"
    bool disabled; // "D"
};

// Six per model, in the order S, SO, SD, D, DO, DD.
ImageKind kindOf(int image) {
    // With six images per model, index 10 gives model 1 and variant 4, which is dual (4 >= 3) and
    // failed (4 % 3 is 1).
    const int model = image / kImagesPerModel;
    const int variant = image % kImagesPerModel;
    // An index past the last model is drawn as model 0 but keeps its variant, so the label lookup
    // stays within the table.
    return {model < kImageModels ? model : 0, variant >= 3, variant % 3 == 1, variant % 3 == 2};
}

void drawDoors(QPainter &p, const QRectF &body, bool dual, const QColor &door) {
    const int doors = dual ? 2 : 1;
    const qreal width = body.width() * 0.22;
    const qreal height = body.height() * 0.38;
    // The space left over is shared equally before, between and after the doors: a body 28 wide
    // with two doors of 6.16 leaves three gaps of about 5.23.
    const qreal gap = (body.width() - doors * width) / (doors + 1);
    for (int i = 0; i < doors; ++i) {
        const QRectF frame(body.left() + gap + i * (width + gap), body.bottom() - height, width, height);
        p.fillRect(frame, door);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(frame);
    }
}

} // namespace

QPixmap DrawApmImage(int image, int size) {
    const ImageKind kind = kindOf(image);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal edge = size / 16.0;
    // The inset leaves room for the outline, half of whose width falls outside the rectangle. At
    // size 32 the edge is 2 and the body is 28 square.
    const QRectF body(edge, edge, size - 2 * edge, size - 2 * edge);
    const QColor face = kind.disabled ? QColor(0xE0, 0xE0, 0xE0) : QColor(0xC0, 0xC0, 0xC0);
    const QColor outline = kind.disabled ? QColor(0x80, 0x80, 0x80) : Qt::black;
    p.setPen(QPen(outline, edge));
    p.setBrush(face);
    p.drawRoundedRect(body, edge * 2, edge * 2);
    // The 16-pixel picture goes without a label; at 32 the letters are 8 pixels high.
    if (size >= 24) {
        QFont font = p.font();
        font.setPixelSize(size / 4);
        font.setBold(true);
        p.setFont(font);
        p.setPen(kind.disabled ? QColor(0x80, 0x80, 0x80) : QColor(0x00, 0x00, 0x80));
        p.drawText(QRectF(body.left(), body.top(), body.width(), body.height() * 0.45), Qt::AlignCenter,
                   kModelLabels[static_cast<std::size_t>(kind.model)]);
    }
    drawDoors(p, body, kind.dual, kind.disabled ? QColor(0xB0, 0xA0, 0x90) : QColor(0x8B, 0x5A, 0x2B));
    // The cross comes last so that it lies over the label and the doors.
    if (kind.failed) {
        p.setPen(QPen(Qt::red, size / 8.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(body.topLeft() + QPointF(edge, edge), body.bottomRight() - QPointF(edge, edge));
        p.drawLine(body.topRight() + QPointF(-edge, edge), body.bottomLeft() + QPointF(edge, -edge));
    }
    return pixmap;
}

QIcon ApmImageIcon(int image) {
    QIcon icon;
    icon.addPixmap(DrawApmImage(image, 16));
    icon.addPixmap(DrawApmImage(image, 32));
    return icon;
}

} // namespace orvessa
