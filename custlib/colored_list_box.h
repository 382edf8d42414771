#pragma once
// Two controls that write their text in the kit's small font instead of the dialog font:
//  - TColoredListBox: a single-selection list box whose lines are drawn in four colours the
//    caller chooses (normal text and background, selected text and background), with
//    optional tab stops so a line can be laid out in columns;
//  - TSmallStatic: a static text (the captions and counters of a status area).
// A colour change shows the next time a line is drawn; nothing is repainted at once.
#include "platform/ui/list_controls.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <span>
#include <vector>

namespace orvessa {

// "MS Sans Serif" asked for at a character height of 8 pixels; the face's smallest size,
// which is what such a request gets, has characters 11 pixels high.
QFont KitSmallFont();

class TColoredListBox : public ui::ListBox {
    Q_OBJECT
public:
    // Takes the place of the dialog's list box with that id.
    TColoredListBox(ui::Dialog *parent, int resourceId);
    // A box placed by the caller.
    TColoredListBox(QWidget *parent, int id, int x, int y, int width, int height);

    // Tab positions in pixels from a line's left edge; the box keeps its own copy.
    bool SetTabStops(std::span<const int> positions);
    const std::vector<int> &TabStops() const { return tabStops_; }
    void SetTextColor(const QColor &colour) { textColour_ = colour; }
    void SetBkColor(const QColor &colour) { backgroundColour_ = colour; }
    void SetHiliteTextColor(const QColor &colour) { selectionTextColour_ = colour; }
    void SetHiliteBkColor(const QColor &colour) { selectionBackgroundColour_ = colour; }
    const QFont &SmallFont() const { return font_; }

    void ODADrawEntire(QPainter &dc, const QRect &item, int row, bool selected, bool focused) const;
    void ODASelect(QPainter &dc, const QRect &item, int row, bool selected) const;
    void ODAFocus(QPainter &dc, const QRect &item) const;

private:
    void Init();
    void WriteLine(QPainter &dc, const QRect &item, int row, const QColor &text, const QColor &background) const;

    std::vector<int> tabStops_;
    QColor backgroundColour_, textColour_, selectionBackgroundColour_, selectionTextColour_;
    QFont font_;
};

class TSmallStatic : public QLabel {
    Q_OBJECT
public:
    // Captions are written up to this many characters.
    static constexpr int CaptionLength = 254;

    // Takes the place of the dialog's static with that id.
    TSmallStatic(ui::Dialog *parent, int resourceId, int textLimit);
    // A static placed by the caller.
    TSmallStatic(QWidget *parent, int id, const QString &caption, int x, int y, int width, int height, int textLimit);

    int TextLimit() const { return textLimit_; }

    // The caption in the current colours, the rectangle filled behind it.
    void ODADrawEntire(QPainter &dc, const QRect &item) const;
    void ODASelect(QPainter &dc, const QRect &item) const;
    void ODAFocus(QPainter &dc, const QRect &item) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Init();
    QString Caption() const;

    int textLimit_;
};

} // namespace orvessa
