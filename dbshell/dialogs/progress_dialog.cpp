/*
 * Shows the progress of long work as a changing text and a self-painted percentage bar. The
 * dialog's setters pass positions to the meter, which turns them into a fraction and a whole
 * percentage and repaints at once when the percentage changes. The meter's window text is a
 * separate store, used for a running count that does not affect the bar.
 */
#include "dbshell/dialogs/progress_dialog.h"

#include "custlib/drawing_tools.h"

#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace orvessa {

namespace {

constexpr int FrameInset = -8;

// A rectangle as the system draws one: the outline in the pen, the inside in the brush, right
// and bottom just outside.
void drawWindowsRect(QPainter &dc, int left, int top, int right, int bottom) {
    if (right - left < 1 || bottom - top < 1)
        return;
    // With a one-pixel pen, QPainter covers one pixel more than the width and height given, so
    // both are cut by one: 0 to 10 paints pixels 0 to 9.
    dc.drawRect(left, top, right - left - 1, bottom - top - 1);
}

} // namespace

// ---- the meter ----

TProgressMeter::TProgressMeter(QWidget *parent, int id) : QWidget(parent), id_(id) {}

void TProgressMeter::SetPos(long position, long maximum) {
    if (maximum <= 0 || position < 0 || position > maximum)
        return;
    TakeOrientation();
    // The fraction is stored even when the percentage stays the same, so a repaint for another
    // reason shows the newer position. The cast cuts decimals off: 2 of 3 gives 66.
    const float fraction = static_cast<float>(position) / static_cast<float>(maximum);
    (horizontal_ ? widthFraction_ : heightFraction_) = fraction;
    const int percentage = static_cast<int>(fraction * 100);
    if (percentage == percentage_)
        return;
    percentage_ = percentage;
    (horizontal_ ? heightFraction_ : widthFraction_) = 1.0F;
    // Paints immediately; update() would wait for the event loop, which a busy owner may not reach
    // for a while.
    repaint();
}

void TProgressMeter::paintEvent(QPaintEvent *) {
    TakeOrientation();
    if (bar_.isNull())
        bar_ = QRect(0, 0, width(), height());
    const int left = bar_.left(), top = bar_.top(), right = left + bar_.width(), bottom = top + bar_.height();
    // The fraction across the bar's direction is 1 once a percentage has been set. A horizontal
    // bar of 200 by 20 at 50 percent gives a = 20, c = 100 and barTop = 0.
    const int a = static_cast<int>(static_cast<float>(height()) * heightFraction_);
    const int c = static_cast<int>(static_cast<float>(right) * widthFraction_);
    const int barTop = bottom - a;

    QPainter dc(this);
    dc.setPen(QPen(Qt::black, 1));
    dc.setBrush(Qt::white);
    // The white part overlaps the grey by one pixel so that their outlines share a line: at c =
    // 100 both have an edge in column 99. The max and min keep an empty bar within bounds.
    if (horizontal_)
        drawWindowsRect(dc, std::max(c - 1, 0), top, right, bottom);
    else
        drawWindowsRect(dc, left, top, right, std::min(bottom, bottom - a + 1));
    dc.setBrush(lightGrey_);
    drawWindowsRect(dc, left, barTop, c, bottom);
    // The raised edge lies one pixel inside the outline, so a bar of two pixels or less has no
    // room for it.
    if (a > 2 && c > 2) {
        dc.setPen(QPen(Qt::white, 1));
        dc.drawLine(c - 2, barTop + 1, left + 1, barTop + 1);
        dc.drawLine(left + 1, barTop + 1, left + 1, bottom - 1);
        dc.setPen(darkGrey_);
        dc.drawLine(left + 2, bottom - 2, c - 2, bottom - 2);
        dc.drawLine(c - 2, bottom - 2, c - 2, barTop + 1);
    }
    dc.setBackgroundMode(Qt::TransparentMode);
    dc.setPen(QColor(128, 0, 0));
    dc.drawText(QRect(left, top, right - left, bottom - top), Qt::AlignCenter | Qt::TextSingleLine,
                QString::number(percentage_) + QLatin1Char('%'));
}

// ---- the dialog ----

TProgressDialog::TProgressDialog(QWidget *parent, const std::string &title, int resourceId)
    : TModeDialog(parent, resourceId, title), meter_(new TProgressMeter(this, MeterId)) {
    // The dialog is the meter's parent and so deletes it; adopting it registers it under its
    // control id.
    adoptControl(MeterId, meter_);
    working_ = true;
    setCursor(Qt::WaitCursor);
}

QLabel *TProgressDialog::TextControl() const { return control<QLabel>(TextId); }

void TProgressDialog::SetText(const std::string &text) {
    if (QLabel *label = TextControl())
        label->setText(QString::fromStdString(text));
}

void TProgressDialog::SetCountText(const std::string &label, int i, int n) {
    std::string text = label + std::to_string(i) + " of " + std::to_string(n);
    // The cut is made at the end, so a label of 200 bytes or more leaves no room for the count.
    if (text.size() > CountTextMax)
        text.resize(CountTextMax);
    SetText(text);
}

void TProgressDialog::SetProgress(long position, long maximum) { meter_->SetPos(position, maximum); }

// Values outside 0 to 100 are ignored by SetPos and leave the bar as it was.
void TProgressDialog::SetPercent(int value) { meter_->SetPos(value, 100); }

void TProgressDialog::SetMeterText(const std::string &text) { meter_->SetWindowText(text); }

void TProgressDialog::AddToCount(int n) {
    const std::string text = meter_->WindowText().substr(0, MeterTextMax);
    // atol reads text without a leading number, or empty text, as 0, so the first call starts the
    // count at n; "12" plus 3 is stored as "15".
    meter_->SetWindowText(std::to_string(std::atol(text.c_str()) + n));
}

void TProgressDialog::paintEvent(QPaintEvent *event) {
    TModeDialog::paintEvent(event);
    QPainter dc(this);
    TDrawingRecord record;
    TDrawingTools tools(record);
    record.SetRect(rect());
    tools.Draw(dc, DrawKindFrames, FrameInset);
}

} // namespace orvessa
