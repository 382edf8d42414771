/*
 * Draws plain rectangles, bevels and raised or sunken frames from the geometry, pens and brush in
 * a TDrawingRecord. Draw computes the two edges with ComputeFrame and then picks a drawing method
 * by kind; DrawRect and DrawBevel use those edges as they stand, while the other methods recompute
 * them as they step in or out. The methods write to the caller's record, so its colours and width
 * may differ after a Draw.
 */
#include "custlib/drawing_tools.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace orvessa {

namespace {

const QColor Grey(0xC0, 0xC0, 0xC0);
const QColor White(0xFF, 0xFF, 0xFF);
const QColor DarkGrey(0x80, 0x80, 0x80);
const QColor Black(0, 0, 0);

QPen solidPen(const QColor &c) {
    QPen p(c);
    p.setWidth(1);
    p.setCosmetic(true);
    return p;
}

// A segment without its last pixel (all edges here are horizontal or vertical).
void lineTo(QPainter &dc, QPoint from, QPoint to) {
    if (from == to)
        return;
    const QPoint step((to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
    dc.drawLine(from, to - step);
}

void polyline(QPainter &dc, const QPoint (&points)[3], const QPen &pen) {
    if (pen.style() == Qt::NoPen)
        return;
    dc.save();
    dc.setPen(pen);
    lineTo(dc, points[0], points[1]);
    lineTo(dc, points[1], points[2]);
    dc.restore();
}

} // namespace

T3D_DrawTools::T3D_DrawTools() {
    // The colours are taken once, here, so a later change of the application palette does not
    // reach an existing object.
    const QPalette pal = QApplication::palette();
    darkShadow = pal.color(QPalette::Shadow);
    buttonShadow = pal.color(QPalette::Dark);
    light3d = pal.color(QPalette::Midlight);
    buttonHighlight = pal.color(QPalette::Light);
    buttonFace = pal.color(QPalette::Button);
    window = pal.color(QPalette::Base);
    windowText = pal.color(QPalette::WindowText);
    darkShadowPen = solidPen(darkShadow);
    buttonShadowPen = solidPen(buttonShadow);
    light3dPen = solidPen(light3d);
    buttonHighlightPen = solidPen(buttonHighlight);
    windowTextPen = solidPen(windowText);
    buttonShadowBrush = QBrush(buttonShadow);
    windowBrush = QBrush(window);
    windowTextBrush = QBrush(windowText);
    buttonFaceBrush = QBrush(buttonFace);
}

TDrawingTools::TDrawingTools(TDrawingRecord &record) : r_(record) { SetDefaults(record); }

void TDrawingTools::SetDefaults(TDrawingRecord &record) {
    record.offsetX = record.offsetY = 0;
    record.width = 1;
    record.inset = 0;
    record.style = 1;
    record.kind = 1;
    record.faceColor = Grey;
    record.lightColor = White;
    record.darkColor = DarkGrey;
    record.lightPen = solidPen(White);
    record.darkPen = solidPen(DarkGrey);
    record.brush = QBrush(Qt::NoBrush);
}

void TDrawingTools::ComputeFrame(int step) {
    // A positive k moves the sides outward, a negative one inward. For the rectangle 0, 0, 20, 10
    // without offset and k = -1, the top-left edge runs (1, 7), (1, 1), (18, 1) and the
    // bottom-right edge (18, 2), (18, 8), (1, 8). As lineTo leaves off last pixels, the corners
    // (18, 1) and (1, 8) belong to neither edge.
    const int k = step + r_.inset;
    const int L = r_.left + r_.offsetX, R = r_.right + r_.offsetX;
    const int T = r_.top + r_.offsetY, B = r_.bottom + r_.offsetY;
    r_.topLeftEdge[0] = {L - k, B + k - 2};
    r_.topLeftEdge[1] = {L - k, T - k};
    r_.topLeftEdge[2] = {R + k - 1, T - k};
    r_.bottomRightEdge[0] = {R + k - 1, T - k + 1};
    r_.bottomRightEdge[1] = {R + k - 1, B + k - 1};
    r_.bottomRightEdge[2] = {L - k, B + k - 1};
}

void TDrawingTools::DrawEdges(QPainter &dc) {
    const bool raised = r_.style & DrawStyleRaised;
    polyline(dc, r_.topLeftEdge, raised ? r_.lightPen : r_.darkPen);
    polyline(dc, r_.bottomRightEdge, raised ? r_.darkPen : r_.lightPen);
}

// The Windows rectangle from the top-left corner to one past the bottom-right corner: filled
// with the brush, outlined with the dark pen.
void TDrawingTools::DrawRect(QPainter &dc) {
    const QPoint tl = r_.topLeftEdge[1];
    const QPoint br = r_.bottomRightEdge[1] + QPoint(1, 1);
    if (br.x() <= tl.x() || br.y() <= tl.y())
        return;
    dc.save();
    const bool outlined = r_.darkPen.style() != Qt::NoPen;
    if (r_.brush.style() != Qt::NoBrush) {
        // With an outline the fill covers just the inside. Without one it starts at the corner
        // itself but still stops one pixel short at the right and bottom, as the platform's
        // rectangle does with a null pen.
        const QRect fill = outlined ? QRect(tl + QPoint(1, 1), br - QPoint(2, 2)) : QRect(tl, br - QPoint(2, 2));
        dc.fillRect(fill, r_.brush);
    }
    if (outlined) {
        dc.setPen(r_.darkPen);
        dc.setBrush(Qt::NoBrush);
        // With a 1 pixel pen drawRect covers one pixel more than the rectangle's width and height,
        // which the adjustment takes back.
        dc.drawRect(QRect(tl, br - QPoint(1, 1)).adjusted(0, 0, -1, -1));
    }
    dc.restore();
}

void TDrawingTools::DrawFrames(QPainter &dc) {
    for (int j = 0; j < r_.width; ++j) {
        ComputeFrame(-j);
        DrawEdges(dc);
    }
}

void TDrawingTools::DrawBevel(QPainter &dc) {
    const QColor light = r_.lightColor, dark = r_.darkColor;
    // The null pens make DrawRect fill without an outline; SetColors then rebuilds both pens from
    // the saved colours.
    SetNullPen(r_.lightPen);
    SetNullPen(r_.darkPen);
    DrawRect(dc);
    SetColors(light, dark);
    dc.save();
    dc.setPen((r_.style & DrawStyleRaised) ? r_.lightPen : r_.darkPen);
    const QPoint *tl = r_.topLeftEdge, *br = r_.bottomRightEdge;
    lineTo(dc, tl[0], tl[1]);
    lineTo(dc, tl[1] + QPoint(1, 0), tl[2]);
    lineTo(dc, br[0], br[1]);
    lineTo(dc, br[1] - QPoint(1, 0), br[2]);
    dc.restore();
}

void TDrawingTools::DrawRaised(QPainter &dc) {
    SetColors(White, DarkGrey);
    // This outer frame lies one pixel outside the inset rectangle, so with an inset of 0 it leaves
    // the record's own rectangle.
    ComputeFrame(1);
    DrawEdges(dc);
    SetColors(Grey, Black);
    ComputeFrame(0);
    DrawEdges(dc);
}

void TDrawingTools::DrawSunken(QPainter &dc) {
    SetColors(Black, Black);
    DrawRect(dc);
    // The black outline is already drawn, so the shaded edges go one pixel inside it.
    r_.inset -= 1;
    const int style = r_.style;
    SetColors(White, DarkGrey);
    if (style == DrawStyleRaised) {
        r_.width = 2;
        DrawFrames(dc);
    } else {
        r_.width = 1;
        ComputeFrame(0);
        // These two steps lengthen the dark edge by a pixel at each end, so that it takes in the
        // bottom-left and top-right corner pixels.
        r_.topLeftEdge[0].ry() += 1;
        r_.topLeftEdge[2].rx() += 1;
        polyline(dc, r_.topLeftEdge, r_.darkPen);
    }
    r_.inset += 1;
    r_.style = style;
}

void TDrawingTools::Draw(QPainter &dc, int kind, int inset) {
    r_.inset = inset;
    // A kind of 0 keeps the one in the record. Inset and kind are reset at the end, so neither
    // carries over to the next Draw.
    if (kind != 0)
        r_.kind = kind;
    ComputeFrame(0);
    switch (r_.kind) {
    case DrawKindFrames: DrawFrames(dc); break;
    case DrawKindBevel: DrawBevel(dc); break;
    case DrawKindDouble: DrawRaised(dc); break;
    case DrawKindButton: DrawSunken(dc); break;
    default: DrawRect(dc); break;
    }
    r_.inset = 0;
    r_.kind = 1;
}

void TDrawingTools::SetColors(QColor light, QColor dark) {
    r_.lightColor = light;
    r_.lightPen = solidPen(light);
    r_.darkColor = dark;
    r_.darkPen = solidPen(dark);
}

void TDrawingTools::SetNullPen(QPen &pen) { pen = QPen(Qt::NoPen); }

QBrush &TDrawingTools::SetBrushColor(QColor color, QBrush &brush) {
    r_.faceColor = color;
    brush = QBrush(color);
    return brush;
}

void TDrawingTools::SetNullBrush(QBrush &brush) { brush = QBrush(Qt::NoBrush); }

QRect TDrawingTools::MapRect(const QWidget *window, const QRect &screenRect) {
    return QRect(window->mapFromGlobal(screenRect.topLeft()), window->mapFromGlobal(screenRect.bottomRight()));
}

} // namespace orvessa
