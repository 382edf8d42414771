#pragma once
// 3-D edges in the classic grey palette for the kit's owner-drawn controls.
// T3D_DrawTools: the system's 3-D colours with ready pens and brushes, read once.
// TDrawingTools: draws the edge of a caller-owned TDrawingRecord's rectangle in one of five
// kinds with fixed colours. Rectangles are Windows-style: right and bottom lie just outside,
// and edge lines leave out their last pixel, so edges meet the way the classic look needs.
#include <QBrush>
#include <QColor>
#include <QPen>
#include <QPoint>
#include <QRect>

class QPainter;
class QWidget;

namespace orvessa {

class T3D_DrawTools {
public:
    T3D_DrawTools();

    QColor darkShadow, buttonShadow, light3d, buttonHighlight, buttonFace, window, windowText;
    QPen darkShadowPen, buttonShadowPen, light3dPen, buttonHighlightPen, windowTextPen;
    QBrush buttonShadowBrush, windowBrush, windowTextBrush, buttonFaceBrush;
};

// Edge kinds of TDrawingTools::Draw.
enum DrawKind { DrawKindRect = 1, DrawKindFrames = 2, DrawKindBevel = 4, DrawKindDouble = 8, DrawKindButton = 16 };
// Style bit: raised (light top-left, dark bottom-right); without it the edge looks sunken.
constexpr int DrawStyleRaised = 2;

struct TDrawingRecord {
    int offsetX = 0, offsetY = 0;
    int width = 1;
    int inset = 0;
    int style = 1;
    int kind = 1;
    int left = 0, top = 0, right = 0, bottom = 0;
    QColor faceColor, lightColor, darkColor;
    QPen lightPen, darkPen;
    QBrush brush;
    QPoint topLeftEdge[3];
    QPoint bottomRightEdge[3];

    // Takes a widget rectangle (right and bottom become exclusive).
    void SetRect(const QRect &r) {
        left = r.left();
        top = r.top();
        right = r.left() + r.width();
        bottom = r.top() + r.height();
    }
};

class TDrawingTools {
public:
    explicit TDrawingTools(TDrawingRecord &record);
    TDrawingTools(const TDrawingTools &) = delete;
    TDrawingTools &operator=(const TDrawingTools &) = delete;

    void SetDefaults(TDrawingRecord &record);
    // kind 0 keeps the record's kind; afterwards the inset is 0 and the kind 1 again.
    void Draw(QPainter &dc, int kind, int inset);
    void ComputeFrame(int step);
    void DrawEdges(QPainter &dc);
    void DrawRect(QPainter &dc);
    void DrawFrames(QPainter &dc);
    void DrawBevel(QPainter &dc);
    void DrawRaised(QPainter &dc);
    void DrawSunken(QPainter &dc);
    void SetColors(QColor light, QColor dark);
    void SetNullPen(QPen &pen);
    QBrush &SetBrushColor(QColor color, QBrush &brush);
    void SetNullBrush(QBrush &brush);
    // Screen coordinates to the window's client coordinates.
    static QRect MapRect(const QWidget *window, const QRect &screenRect);

private:
    TDrawingRecord &r_;
};

} // namespace orvessa
