/*
 * Paints a push button in layers: picture, caption, frame, hatching and outer ring, where a later
 * layer may cover an earlier one. The bitmaps are loaded at the first show or by SetBitmapId, and
 * bitmapMask_ records which exist; the face and the hatching decide by that mask. The frame is
 * left to TDrawingTools, with an inset that keeps the outermost pixel ring for DrawFocus.
 */
#include "custlib/drawable_button.h"

#include "custlib/button_bitmaps.h"
#include "custlib/drawing_tools.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_layout.h"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <cstdlib>

namespace orvessa {

namespace {

constexpr int BitmapOffsets[4] = {1000, 3000, 5000, 7000};
constexpr int CaptionMargin = 5;
constexpr int PressedClipMargin = 3;
constexpr int PressedShift = 2;
const QColor LightGrey(0xC0, 0xC0, 0xC0);

// A line from `from` to `to` without its last pixel, as the platform's LineTo draws it.
void lineWithoutLastPixel(QPainter &dc, QPoint from, QPoint to) {
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    // The error term balances the two axes, and both tests use its value from before the step, so
    // a diagonal moves x and y together. From (0, 4) to (4, 0) the points are (0, 4), (1, 3), (2,
    // 2) and (3, 1); equal ends draw nothing.
    int error = dx + dy;
    while (x != to.x() || y != to.y()) {
        dc.drawPoint(x, y);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

// Places one axis of the caption: centred when the offset is 0 and the text fits, at the
// offset when it is not left of the margin; the far edge follows a moved near edge.
void placeAxis(int offset, int available, int extent, int &nearEdge, int &farEdge) {
    // With edges 5 and 95, 90 pixels available and text 40 wide, offset 0 gives a near edge of 5 +
    // 45 - 20 = 30 and a far edge of 70. Offset 80 leaves the far edge at 95, since 120 lies
    // beyond it. Text too large to centre keeps both edges.
    bool moved = false;
    if (offset == 0) {
        if (extent <= available) {
            nearEdge = CaptionMargin + static_cast<int>(available * 0.5 - extent * 0.5);
            moved = true;
        }
    } else if (offset >= nearEdge) {
        nearEdge = offset;
        moved = true;
    }
    if (moved && nearEdge + extent < farEdge)
        farEdge = nearEdge + extent;
}

} // namespace

TDrawableButton::TDrawableButton(ui::Dialog *parent, int resourceId, std::optional<QPoint> captionOffset)
    : bitmapId_(resourceId), captionOffset_(captionOffset.value_or(QPoint(0, 0))) {
    if (auto *old = qobject_cast<QAbstractButton *>(parent->control(resourceId)))
        setText(old->text());
    if (auto *old = qobject_cast<QPushButton *>(parent->control(resourceId)))
        setDefault(old->isDefault());
    parent->adoptControl(resourceId, this);
    Init();
}

TDrawableButton::TDrawableButton(QWidget *parent, int id, const QString &caption, int x, int y, int width,
                                 int height, bool isDefault, std::optional<QPoint> captionOffset)
    : QPushButton(caption, parent), bitmapId_(id), captionOffset_(captionOffset.value_or(QPoint(0, 0))) {
    setProperty(ui::ControlIdProperty, id);
    setGeometry(x, y, width, height);
    setDefault(isDefault);
    Init();
}

void TDrawableButton::Init() {
    captionFont_ = KitCaptionFont();
    setFont(captionFont_);
    hatchPen_ = QPen(LightGrey, 1);
    hatchPen_.setCosmetic(true);
}

void TDrawableButton::SetupWindow() {
    if (setUp_)
        return;
    setUp_ = true;
    hasCaption_ = !text().isEmpty();
    LoadBitmaps();
}

void TDrawableButton::LoadBitmaps() {
    bitmapMask_ = 0;
    const QColor face = palette().color(QPalette::Button);
    for (int i = 0; i < 4; ++i) {
        // Index i matches bit 1 << i of BitmapBit: for id 101 and i = 2, the focused picture is
        // number 5101 and its bit is 4.
        bitmaps_[i] = LoadButtonBitmap(bitmapId_ + BitmapOffsets[i], face);
        if (!bitmaps_[i].isNull())
            bitmapMask_ |= 1 << i;
    }
}

void TDrawableButton::DeleteBitmaps() {
    for (auto &bitmap : bitmaps_)
        bitmap = QPixmap();
    bitmapMask_ = 0;
}

void TDrawableButton::SetTextOffset(QPoint offset) {
    if (offset == captionOffset_)
        return;
    captionOffset_ = offset;
    repaint();
}

void TDrawableButton::SetBitmapId(int id) {
    bitmapId_ = id;
    DeleteBitmaps();
    LoadBitmaps();
    repaint();
}

const QPixmap *TDrawableButton::FaceBitmap() const {
    // Disabled outranks pressed, and pressed outranks focused. A state without its own bitmap
    // falls through, in the end to the normal one, which may be null.
    if (!isEnabled() && (bitmapMask_ & DisabledBitmap))
        return &bitmaps_[3];
    if (Pressed() && (bitmapMask_ & PressedBitmap))
        return &bitmaps_[1];
    if (hasFocus() && (bitmapMask_ & FocusedBitmap))
        return &bitmaps_[2];
    return &bitmaps_[0];
}

void TDrawableButton::DrawFace(QPainter &dc) {
    const int right = width(), bottom = height();
    if (bitmapMask_ == 0) {
        dc.fillRect(QRect(QPoint(1, 1), QPoint(right - 2, bottom - 2)), LightGrey);
        return;
    }
    const QPixmap *bitmap = FaceBitmap();
    if (bitmap->isNull())
        return;
    int x = (right - bitmap->width()) / 2, y = (bottom - bitmap->height()) / 2;
    // A picture too large for the button is pinned just inside the outer ring: 70 pixels on a
    // width of 60 give -5, hence 1.
    if (x < 0)
        x = 1;
    if (y < 0)
        y = 1;
    dc.drawPixmap(x, y, *bitmap);
}

QRect TDrawableButton::CaptionRect() const {
    int left = CaptionMargin, top = CaptionMargin;
    int right = width() - CaptionMargin, bottom = height() - CaptionMargin;
    const int available = right - left, availableHeight = bottom - top;
    // Measuring starts at the offset when there is one, so the text wraps to the width left beside
    // the picture.
    const QRect measuring(QPoint(captionOffset_.x() ? captionOffset_.x() : left,
                                 captionOffset_.y() ? captionOffset_.y() : top),
                          QPoint(right - 1, bottom - 1));
    const QSize text = QFontMetrics(captionFont_)
                           .boundingRect(measuring, Qt::TextWordWrap | Qt::TextShowMnemonic, this->text())
                           .size();
    placeAxis(captionOffset_.x(), available, text.width(), left, right);
    placeAxis(captionOffset_.y(), availableHeight, text.height(), top, bottom);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void TDrawableButton::DrawCaption(QPainter &dc) {
    if (!hasCaption_)
        return;
    // The pressed margin of 3 is the usual 5 less the shift of 2, so a caption that fills its area
    // is not cut at the right and bottom when it moves.
    const int clip = Pressed() ? PressedClipMargin : CaptionMargin;
    dc.save();
    dc.setClipRect(rect().adjusted(clip, clip, -clip, -clip));
    dc.setPen(Qt::black);
    dc.setBackgroundMode(Qt::TransparentMode);
    dc.setFont(captionFont_);
    QRect caption = CaptionRect();
    if (Pressed())
        caption.translate(PressedShift, PressedShift);
    dc.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic, text());
    // The focus rectangle reaches one pixel outside the caption, where the clip could cut it.
    dc.setClipping(false);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = caption.adjusted(-1, -1, 1, 1);
        option.backgroundColor = Qt::white;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &dc, this);
    }
    dc.restore();
}

void TDrawableButton::DrawFrame(QPainter &dc) {
    TDrawingRecord record;
    // This constructor writes the defaults into the record, so the style has to be set after it.
    TDrawingTools tools(record);
    record.SetRect(rect());
    record.style = Pressed() ? 1 : DrawStyleRaised;
    tools.Draw(dc, DrawKindButton, -1);
}

void TDrawableButton::DrawDisabled(QPainter &dc) {
    if (isEnabled() || (bitmapMask_ & DisabledBitmap))
        return;
    dc.save();
    dc.setBackgroundMode(Qt::TransparentMode);
    dc.setPen(hatchPen_);
    const int right = width(), bottom = height();
    QPoint p(0, bottom), q(0, bottom);
    for (; p.y() >= 0; p.ry() -= 2, q.rx() += 2)
        lineWithoutLastPixel(dc, p, q);
    // The corrections by 1 or 2 keep the lines evenly spaced as the ends turn a corner. On a 60 by
    // 20 button the first loop ends with (0, 0) to (20, 20) and the next line is (2, 0) to (22,
    // 20). With a height of 21 it ends with (0, 1) to (20, 21), so adding 1 gives (1, 0) to (22,
    // 21).
    p.rx() += bottom % 2 ? 1 : 2;
    p.setY(0);
    for (; q.x() <= right; p.rx() += 2, q.rx() += 2)
        lineWithoutLastPixel(dc, p, q);
    q.setX(right);
    q.ry() -= right % 2 ? 1 : 2;
    for (; q.y() >= 0; p.rx() += 2, q.ry() -= 2)
        lineWithoutLastPixel(dc, p, q);
    dc.restore();
}

void TDrawableButton::DrawFocus(QPainter &dc) {
    const bool black = hasFocus() || (isEnabled() && isDefault());
    QColor colour = LightGrey;
    // In the parent's background colour the ring blends in, which also paints over the black ring
    // of an earlier state.
    if (!black && parentWidget())
        colour = parentWidget()->palette().color(parentWidget()->backgroundRole());
    dc.save();
    dc.setPen(black ? QColor(Qt::black) : colour);
    dc.setBrush(Qt::NoBrush);
    dc.drawRect(0, 0, width() - 1, height() - 1);
    dc.restore();
}

void TDrawableButton::showEvent(QShowEvent *event) {
    SetupWindow();
    QPushButton::showEvent(event);
}

void TDrawableButton::paintEvent(QPaintEvent *) {
    QPainter dc(this);
    DrawFace(dc);
    DrawCaption(dc);
    DrawFrame(dc);
    DrawDisabled(dc);
    DrawFocus(dc);
}

} // namespace orvessa
