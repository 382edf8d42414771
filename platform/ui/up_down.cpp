#include "platform/ui/up_down.h"

namespace orvessa::ui {

UpDown::UpDown(QWidget *parent) : QSpinBox(parent) {
    // Typing tells the dialog once the number is complete, not per keystroke.
    setKeyboardTracking(false);
    setRange(0, 100);
    connect(this, &QSpinBox::valueChanged, this, &UpDown::positionChanged);
}

void UpDown::SetRange(int minimum, int maximum) {
    const QSignalBlocker quiet(this);
    setRange(minimum, maximum);
}

void UpDown::SetPosition(int position) {
    const QSignalBlocker quiet(this);
    setValue(position);
}

void UpDown::SetIncrement(int increment) { setSingleStep(increment); }

} // namespace orvessa::ui
