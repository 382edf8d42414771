#pragma once
// TCheckListBox: a list box that shows a check box in front of every line. The check of a
// line is the list box's own selection: in a multiple-selection box a click or the space bar
// toggles a line, and a selected line is drawn ticked. Callers read and set the checks
// through the selection (GetSelIndexes, SetSel) and the transfer buffer. A single-selection
// box draws a round radio mark instead.
//
// Rectangles here are the platform's: right and bottom lie just outside, and a line leaves
// out its end point, so the sunken box and the tick come out pixel for pixel.
#include "custlib/drawing_tools.h"
#include "platform/ui/list_controls.h"

#include <QRect>

namespace orvessa {

class TCheckListBox : public ui::ListBox {
    Q_OBJECT
public:
    // Line texts longer than this are drawn cut.
    static constexpr int TextBuffer = 256;

    // How a line is to be drawn.
    struct ItemState {
        bool selected = false;
        bool disabled = false;
        bool focused = false;
    };

    // Takes the place of the dialog's list box with that id; a multiple-selection box
    // toggles a line with each click.
    TCheckListBox(ui::Dialog *parent, int resourceId);
    // A free box: multiple selection, no border.
    TCheckListBox();

    int MarkWidth() const { return markWidth_; }
    int TextHeight() const { return textHeight_; }
    int Margin() const { return margin_; }
    // The height of every line.
    int MeasureItem() const { return textHeight_ + LineAddend; }

    // A whole line in the rectangle (R: the item's rectangle, left edge 0 of the box).
    void ODADrawEntire(QPainter &dc, const QRect &item, const QString &text, const ItemState &state) const;
    void ODASelect(QPainter &dc, const QRect &item, const QString &text, const ItemState &state) const {
        ODADrawEntire(dc, item, text, state);
    }
    void ODAFocus(QPainter &dc, const QRect &item, const QString &text) const;

    void DrawCheckBox(QPainter &dc, QRect box, const ItemState &state) const;
    void DrawCheckMark(QPainter &dc, QRect box, const ItemState &state) const;
    void DrawRadioFrame(QPainter &dc, QRect square, const ItemState &state) const;
    void DrawRadioMark(QPainter &dc, QRect square, const ItemState &state) const;
    void DrawItemText(QPainter &dc, const QRect &rect, const QString &text, const ItemState &state) const;

protected:
    void SetupWindow();

private:
    static constexpr int LineAddend = 2;

    T3D_DrawTools tools_;
    int markWidth_ = 0;
    int margin_ = 2;
    int textHeight_ = 0;
};

} // namespace orvessa
