#pragma once
// TProgressDialog: a small modal dialog for long database work: a changing text (control 228)
// and a percentage bar (control 227, a TProgressMeter painted by the program). The wait
// cursor shows over it; its text and bar change while the owner's work lets messages through.
#include "dbshell/dialogs/mode_dialog.h"

#include <QBrush>
#include <QPen>
#include <QRect>
#include <QWidget>
#include <string>

class QLabel;

namespace orvessa {

// The bar: fills from the left when wider than tall, else from the bottom, and shows the
// whole percentage in its middle. It repaints only when the whole percentage changes, so a
// loop of thousands of steps repaints it at most 101 times.
class TProgressMeter : public QWidget {
    Q_OBJECT
public:
    TProgressMeter(QWidget *parent, int id);

    // Ignored unless maximum > 0 and 0 <= position <= maximum.
    void SetPos(long position, long maximum);

    int Percentage() const { return percentage_; }
    bool IsHorizontal() const { return horizontal_; }
    float WidthFraction() const { return widthFraction_; }
    float HeightFraction() const { return heightFraction_; }
    int Id() const { return id_; }
    // The control's window text: kept for the owner (a count), never painted.
    const std::string &WindowText() const { return windowText_; }
    void SetWindowText(const std::string &text) { windowText_ = text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void TakeOrientation() { horizontal_ = height() < width(); }

    int id_;
    bool horizontal_ = false;
    float widthFraction_ = 0, heightFraction_ = 0;
    int percentage_ = 0;
    QRect bar_; // Windows-style: right and bottom just outside; empty until the first paint
    QBrush lightGrey_{QColor(192, 192, 192)};
    QPen darkGrey_{QColor(128, 128, 128), 1};
    std::string windowText_;
};

class TProgressDialog : public TModeDialog {
    Q_OBJECT
public:
    static constexpr int MeterId = 227;
    static constexpr int TextId = 228;
    static constexpr std::size_t CountTextMax = 200;
    static constexpr std::size_t MeterTextMax = 30;

    TProgressDialog(QWidget *parent, const std::string &title, int resourceId);

    static const char *GetClassName() { return "TProgressDialog"; }

    void SetText(const std::string &text);
    // The label followed by i, " of " and n.
    void SetCountText(const std::string &label, int i, int n);
    void SetProgress(long position, long maximum);
    void SetPercent(int value);
    void SetMeterText(const std::string &text);
    // Adds n to the number the meter's window text holds.
    void AddToCount(int n);

    TProgressMeter *Meter() const { return meter_; }
    QLabel *TextControl() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TProgressMeter *meter_;
};

} // namespace orvessa
