/*
 * Draws a list box whose selection appears as ticks or radio marks. For each line the item
 * delegate gathers selection, focus and enabled state and calls back into the box, which paints
 * background, mark and text in that order and then, for the current line, the focus frame. The
 * measurements and palette come from SetupWindow, which both constructors call before anything is
 * painted.
 */
#include "custlib/check_list_box.h"

#include "platform/ui/dialog.h"

#include <QPainter>
#include <QPolygon>
#include <QStyledItemDelegate>

namespace orvessa {

namespace {

// Rectangles arrive as (x, y, width, height); the drawing below speaks in edges, right and
// bottom just outside, as the platform's rectangles do.
struct Edges {
    int left, top, right, bottom;
    explicit Edges(const QRect &r) : left(r.x()), top(r.y()), right(r.x() + r.width()), bottom(r.y() + r.height()) {}
};

QPen thinPen(const QColor &colour) {
    QPen pen(colour, 1);
    pen.setCosmetic(true);
    return pen;
}

// A 1-pixel line without its end point (lines here are straight or at 45 degrees).
void line(QPainter &dc, const QColor &colour, QPoint from, QPoint to) {
    if (from == to)
        return;
    // One pixel towards the target on each axis, taken off the end. From (0, 0) to (5, 0) the step
    // is (1, 0), and pixels 0 to 4 are drawn.
    const QPoint step((to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
    dc.setPen(thinPen(colour));
    dc.drawLine(from, to - step);
}

// The outline of the rectangle's edges, drawn inside them.
void frame(QPainter &dc, const QColor &colour, const Edges &e) {
    dc.setPen(thinPen(colour));
    dc.setBrush(Qt::NoBrush);
    // A 1-pixel outline of width w covers w + 1 pixels.
    dc.drawRect(QRect(e.left, e.top, e.right - e.left - 1, e.bottom - e.top - 1));
}

// A square of side a multiple of 3 at the top left of the rectangle.
Edges trimmedToThirds(const QRect &square) {
    // The division comes first: 8 / 3 * 3 is 6, so a third is a whole number of pixels. A side
    // under 3 gives 0.
    const int side = std::min(square.width(), square.height()) / 3 * 3;
    return Edges(QRect(square.x(), square.y(), side, side));
}

// Reads the tick from the box's selection model rather than from the option, then lets the box
// paint. As a child of the box it is deleted along with it.
class CheckListDelegate : public QStyledItemDelegate {
public:
    explicit CheckListDelegate(TCheckListBox *box) : QStyledItemDelegate(box), box_(box) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        TCheckListBox::ItemState state;
        state.selected = box_->selectionModel()->isSelected(index);
        state.disabled = !(option.state & QStyle::State_Enabled);
        state.focused = box_->hasFocus() && box_->currentIndex() == index;
        const QString text = index.data().toString().left(TCheckListBox::TextBuffer - 1);
        painter->save();
        box_->ODADrawEntire(*painter, option.rect, text, state);
        if (state.focused)
            box_->ODAFocus(*painter, option.rect, text);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override {
        return {option.rect.width(), box_->MeasureItem()};
    }

private:
    TCheckListBox *box_;
};

} // namespace

TCheckListBox::TCheckListBox(ui::Dialog *parent, int resourceId) : ui::ListBox(parent, resourceId) {
    if (IsMultipleSelection())
        setSelectionMode(MultiSelection); // a click toggles a line's tick
    SetupWindow();
}

TCheckListBox::TCheckListBox() {
    setSelectionMode(MultiSelection);
    setFrameShape(QFrame::NoFrame);
    SetupWindow();
}

// Measured once: later font changes are not followed.
void TCheckListBox::SetupWindow() {
    const QFontMetrics metrics = fontMetrics();
    markWidth_ = metrics.horizontalAdvance(QLatin1Char('W'));
    textHeight_ = metrics.height();
    margin_ = 2;
    QPalette p = palette();
    p.setColor(QPalette::Base, tools_.buttonFace);
    setPalette(p);
    // A view does not take ownership of its delegate; the parent given to the constructor does.
    setItemDelegate(new CheckListDelegate(this));
}

// Fills the whole line first, so nothing of an earlier state is left. With a height of 16 a check
// box gets a 12-pixel square at inset 2, a radio mark an 8-pixel square at inset 4.
void TCheckListBox::ODADrawEntire(QPainter &dc, const QRect &item, const QString &text, const ItemState &state) const {
    const int h = item.height();
    dc.fillRect(item, tools_.buttonFace);
    QRect square(item.x(), item.y(), h, h);
    if (IsMultipleSelection()) {
        square.adjust(2, 2, -2, -2);
        DrawCheckBox(dc, square, state);
        if (state.selected)
            DrawCheckMark(dc, square, state);
    } else {
        const int inset = h / 4;
        square.adjust(inset, inset, -inset, -inset);
        DrawRadioFrame(dc, square, state);
        if (state.selected)
            DrawRadioMark(dc, square, state);
    }
    QRect textRect = item;
    // Counted from the box's left edge, not from item.x(): height 16, mark 11 and margin 2 put the
    // text at 29.
    textRect.setLeft(h + markWidth_ + margin_);
    DrawItemText(dc, textRect, text, state);
}

// The sunken box: grey over white outside, black over light grey inside, the window colour
// (face colour when disabled) within.
void TCheckListBox::DrawCheckBox(QPainter &dc, QRect box, const ItemState &state) const {
    // For a box at 2 with side 12 the outer ring covers pixels 2 to 13 and the inner one 3 to 12,
    // leaving 4 to 11 for the fill. Each ring is drawn whole in one colour, then two of its sides
    // are drawn over in the other, so the order matters.
    Edges b(box);
    frame(dc, tools_.buttonShadow, b);
    line(dc, tools_.buttonHighlight, {b.left, b.bottom - 1}, {b.right - 1, b.bottom - 1});
    line(dc, tools_.buttonHighlight, {b.right - 1, b.bottom - 1}, {b.right - 1, b.top - 1});
    b = Edges(box.adjusted(1, 1, -1, -1));
    frame(dc, tools_.light3d, b);
    line(dc, tools_.darkShadow, {b.left, b.bottom - 2}, {b.left, b.top});
    line(dc, tools_.darkShadow, {b.left, b.top}, {b.right - 1, b.top});
    const QRect inside = box.adjusted(2, 2, -2, -2);
    dc.fillRect(inside, state.disabled ? tools_.buttonFace : tools_.window);
}

// The tick as vertical strokes: a long arm down to the left, a flat bottom, a short arm up.
void TCheckListBox::DrawCheckMark(QPainter &dc, QRect box, const ItemState &state) const {
    const Edges t(box.adjusted(3, 3, -3, -3));
    const QColor ink = state.disabled ? tools_.buttonShadow : tools_.windowText;
    const int a = (t.bottom - t.top + 2) / 3;
    // For a box at 2 with side 12 the tick lies in pixels 5 to 10 and a is 2. Strokes go from x
    // 10, y 5 down to x 6, y 9, where y + a meets the bottom; one more at x 5, y 8 makes the short
    // arm.
    int x = t.right - 1, y = t.top;
    auto stroke = [&] { line(dc, ink, {x, y}, {x, y + a}); };
    stroke();
    while (y + a < t.bottom) {
        --x;
        ++y;
        stroke();
    }
    // The flat part appears only when a is at least 6, which takes a tick 16 pixels high or more.
    const int flat = a / 3;
    if (flat > 1) {
        for (int i = 0; i < flat; ++i) {
            --x;
            stroke();
        }
    }
    while (x > t.left) {
        --x;
        --y;
        stroke();
    }
}

void TCheckListBox::DrawRadioFrame(QPainter &dc, QRect square, const ItemState &state) const {
    const Edges q = trimmedToThirds(square);
    const int d = (q.right - q.left) / 3;
    // The corners run clockwise from the left end of the top edge, so p[2] to p[5] bound the
    // right, lower right and bottom. Each sloping side goes d pixels both ways, the 45 degrees
    // that line() needs.
    const QPoint p[8] = {{q.left + d, q.top},     {q.left + 2 * d, q.top},    {q.right, q.top + d},
                         {q.right, q.top + 2 * d}, {q.left + 2 * d, q.bottom}, {q.left + d, q.bottom},
                         {q.left, q.top + 2 * d},  {q.left, q.top + d}};
    dc.setPen(thinPen(tools_.windowText));
    dc.setBrush(state.disabled ? tools_.buttonFaceBrush : tools_.windowBrush);
    dc.drawPolygon(p, 8);
    const auto at = [&p](int i, int dx, int dy) { return p[i] + QPoint(dx, dy); };
    line(dc, tools_.buttonHighlight, p[2], p[3]);
    line(dc, tools_.buttonHighlight, p[3], p[4]);
    line(dc, tools_.buttonHighlight, p[4], p[5]);
    line(dc, tools_.darkShadow, at(0, 0, 1), at(1, 1, 1));
    line(dc, tools_.darkShadow, at(1, 0, 1), at(2, 0, 1));
    line(dc, tools_.light3d, at(2, -1, 1), at(3, -1, 1));
    line(dc, tools_.light3d, at(3, -2, 1), at(4, -1, 0));
    line(dc, tools_.light3d, at(4, -1, -1), at(5, -1, -1));
    line(dc, tools_.darkShadow, at(5, 0, -1), at(6, 0, -1));
    line(dc, tools_.darkShadow, at(6, 1, -1), at(7, 1, -1));
    line(dc, tools_.darkShadow, at(7, 2, -1), at(0, 0, 1));
}

void TCheckListBox::DrawRadioMark(QPainter &dc, QRect square, const ItemState &state) const {
    const Edges q = trimmedToThirds(square);
    // An outline of side 6 covers pixels 0 to 6, so the dot area is 1 to 5 and the inner part 2 to
    // 4, both centred on 3.
    const QRect dot(q.left + 1, q.top + 1, q.right - q.left - 1, q.bottom - q.top - 1);
    const QRect inner = dot.adjusted(dot.width() / 3, dot.height() / 3, -(dot.width() / 3), -(dot.height() / 3));
    const QColor ink = state.disabled ? tools_.buttonShadow : tools_.windowText;
    dc.setPen(thinPen(ink));
    dc.setBrush(ink);
    dc.drawEllipse(inner.adjusted(0, 0, -1, -1));
}

void TCheckListBox::DrawItemText(QPainter &dc, const QRect &rect, const QString &text, const ItemState &state) const {
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    if (!state.disabled) {
        dc.setPen(tools_.windowText);
        dc.drawText(rect, flags, text);
        return;
    }
    // Embossed: a highlight copy one pixel down and right, the shadow copy in place.
    dc.setPen(tools_.buttonHighlight);
    dc.drawText(rect.translated(1, 1), flags, text);
    // Drawn second, so the shadow colour wins where the two copies overlap.
    dc.setPen(tools_.buttonShadow);
    dc.drawText(rect, flags, text);
}

// The inverting focus frame around the text (after the mark when the line is empty).
void TCheckListBox::ODAFocus(QPainter &dc, const QRect &item, const QString &text) const {
    const int h = item.height();
    const QFontMetrics metrics = fontMetrics();
    const int w = text.isEmpty() ? item.width() : metrics.horizontalAdvance(text);
    const int textH = text.isEmpty() ? textHeight_ : metrics.height();
    const int left = h + markWidth_;
    const int top = h == 0 ? item.top() : item.top() + (h - textH) / 2;
    // The frame begins one margin before the text and ends one after it: text at 29 and 40 pixels
    // wide gives a frame at 27, 44 wide.
    const QRect focus(left, top, w + 2 * margin_, textH);
    dc.save();
    dc.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    dc.setPen(QPen(Qt::white, 1, Qt::DotLine));
    dc.setBrush(Qt::NoBrush);
    dc.drawRect(focus.adjusted(0, 0, -1, -1));
    dc.restore();
}

} // namespace orvessa
