/*
 * Draws a radio button as a diamond picture followed by a caption in the button's own colour. Both
 * constructors end in Init, which registers the two pictures, loads one per state and takes the
 * indicator size from the unchecked one. A paint runs ODADrawEntire, indicator first and caption
 * second, and adds ODAFocus on top when the button has the focus.
 */
#include "custlib/colored_radio_button.h"

#include "custlib/button_bitmaps.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_layout.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

namespace orvessa {

namespace {

constexpr int IndicatorSize = 13;
constexpr int CaptionIndent = 19;
constexpr int FocusIndent = 18;
const QColor LightGrey(0xC0, 0xC0, 0xC0);
const QColor DarkGrey(0x80, 0x80, 0x80);

// A diamond outline on light grey: white upper edges and dark grey lower edges when raised,
// the two shades swapped when sunken.
QPixmap diamond(bool raised) {
    QPixmap picture(IndicatorSize, IndicatorSize);
    picture.fill(LightGrey);
    QPainter dc(&picture);
    // The side corners (0, 6) and (12, 6) are drawn with both pens and keep the second one's
    // shade, so they belong to the lower edges.
    const QPoint left(0, 6), top(6, 0), right(12, 6), bottom(6, 12);
    dc.setPen(raised ? Qt::white : DarkGrey);
    dc.drawLine(left, top);
    dc.drawLine(top, right);
    dc.setPen(raised ? DarkGrey : Qt::white);
    dc.drawLine(right, bottom);
    dc.drawLine(bottom, left);
    return picture;
}

void registerIndicatorBitmaps() {
    // The static's initialiser runs on the first call only, so the numbers are registered once
    // however many buttons are made.
    static const bool registered = [] {
        ui::registerBitmap(BitmapRadioUnchecked, [] { return diamond(true); });
        ui::registerBitmap(BitmapRadioChecked, [] { return diamond(false); });
        return true;
    }();
    (void)registered;
}

// h / 2 - size / 2 in floating point, truncated.
int halfDifference(int h, int size, double extra = 0) { return static_cast<int>(h / 2.0 - size / 2.0 + extra); }

} // namespace

TColoredRadioButton::TColoredRadioButton(QWidget *parent, int id, const QString &caption, int x, int y, int width,
                                         int height, const QColor &colour)
    : QRadioButton(caption, parent), colour_(colour) {
    setProperty(ui::ControlIdProperty, id);
    setGeometry(x, y, width, height);
    Init();
}

TColoredRadioButton::TColoredRadioButton(ui::Dialog *parent, int resourceId, const QColor &colour)
    : colour_(colour) {
    // Caption and state are read before adoptControl puts this button in the old one's place. If
    // the id names no button, the caption stays empty and the button unchecked.
    if (auto *old = qobject_cast<QAbstractButton *>(parent->control(resourceId))) {
        setText(old->text());
        setChecked(old->isChecked());
    }
    parent->adoptControl(resourceId, this);
    Init();
}

void TColoredRadioButton::Init() {
    registerIndicatorBitmaps();
    font_ = KitCaptionFont();
    setFont(font_);
    const QColor face = palette().color(QPalette::Button);
    uncheckedBitmap_ = LoadButtonBitmap(BitmapRadioUnchecked, face);
    checkedBitmap_ = LoadButtonBitmap(BitmapRadioChecked, face);
    indicatorWidth_ = uncheckedBitmap_.width();
    indicatorHeight_ = uncheckedBitmap_.height();
    // This leaves two pixels above and below the indicator, 17 in all for a 13 pixel picture; a
    // larger minimum already set wins.
    setMinimumHeight(std::max(minimumHeight(), indicatorHeight_ + 4));
}

int TColoredRadioButton::IndicatorTop() const { return halfDifference(height(), indicatorHeight_); }

void TColoredRadioButton::DrawIndicator(QPainter &dc) {
    // The centre is painted into the bitmap itself, so the next drawing shows the current state.
    QPixmap &bitmap = isChecked() ? checkedBitmap_ : uncheckedBitmap_;
    {
        // The inner block ends this painter before the bitmap is itself drawn from below.
        QPainter memory(&bitmap);
        memory.setPen(isChecked() ? colour_ : LightGrey);
        memory.setBrush(isChecked() ? colour_ : LightGrey);
        const QPoint centre[] = {{6, 4}, {4, 6}, {6, 8}, {8, 6}};
        memory.drawPolygon(centre, 4);
    }
    dc.drawPixmap(0, IndicatorTop(), indicatorWidth_, indicatorHeight_, bitmap);
}

void TColoredRadioButton::ODADrawEntire(QPainter &dc) {
    DrawIndicator(dc);
    dc.save();
    dc.setPen(colour_);
    dc.setBackgroundMode(Qt::OpaqueMode);
    dc.setBackground(background_);
    dc.setFont(font_);
    const QRect caption = rect().adjusted(CaptionIndent, 0, 0, 0);
    const QString shown = text();
    const QRect used = dc.boundingRect(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, shown);
    // Only the rectangle the text takes is filled; the rest of the line keeps what lies beneath.
    dc.fillRect(used, background_);
    dc.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, shown);
    dc.restore();
}

void TColoredRadioButton::ODAFocus(QPainter &dc) {
    const int h = height();
    // For a height of 20 and a 13 pixel indicator, top is 10 - 6.5 - 1 = 2.5, cut to 2, and bottom
    // is 10 + 6.5 + 2 = 18.5, cut to 18, so the frame covers rows 2 to 17.
    const int top = halfDifference(h, indicatorHeight_, -1);
    const int bottom = static_cast<int>(h / 2.0 + indicatorHeight_ / 2.0 + 2);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = QRect(QPoint(FocusIndent, top), QPoint(width() - 1, bottom - 1));
    option.backgroundColor = background_;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &dc, this);
}

void TColoredRadioButton::paintEvent(QPaintEvent *) {
    QPainter dc(this);
    ODADrawEntire(dc);
    if (hasFocus())
        ODAFocus(dc);
}

} // namespace orvessa
