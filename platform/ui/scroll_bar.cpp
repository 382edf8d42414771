#include "platform/ui/scroll_bar.h"

namespace orvessa::ui {

// Qt moves a bar itself; here the bar moves only by the steps it accepts, so the thumb is never
// left where the dialog did not put its value. Without tracking, dragging only tells sliderMoved
// and the release sliderReleased.
ScrollBar::ScrollBar(QWidget *parent) : QScrollBar(Qt::Horizontal, parent) {
    setTracking(false);
    setSingleStep(line_);
    setPageStep(page_);
    connect(this, &QAbstractSlider::actionTriggered, this, &ScrollBar::takeAction);
    connect(this, &QAbstractSlider::sliderMoved, this, [this](int position) { step(ScrollCode::ThumbTrack, position); });
    connect(this, &QAbstractSlider::sliderReleased, this,
            [this] { step(ScrollCode::ThumbPosition, sliderPosition()); });
}

void ScrollBar::SetRange(int minimum, int maximum) { setRange(minimum, maximum); }

void ScrollBar::SetPosition(int position) {
    const QSignalBlocker quiet(this);
    setValue(position);
}

void ScrollBar::SetSteps(int line, int page) {
    line_ = line;
    page_ = page;
    setSingleStep(line);
    setPageStep(page);
}

// Called after Qt moved the slider's position for the action but before it takes it as the
// value: the position goes back, and the step decides.
void ScrollBar::takeAction(int action) {
    const int from = value();
    setSliderPosition(from);
    switch (action) {
    case SliderSingleStepSub: step(ScrollCode::LineUp, from - line_); break;
    case SliderSingleStepAdd: step(ScrollCode::LineDown, from + line_); break;
    case SliderPageStepSub: step(ScrollCode::PageUp, from - page_); break;
    case SliderPageStepAdd: step(ScrollCode::PageDown, from + page_); break;
    default: break;
    }
}

void ScrollBar::step(ScrollCode code, int position) {
    if (position < minimum() || position > maximum()) {
        setSliderPosition(value());
        return;
    }
    SetPosition(position);
    last_ = code;
    emit scrolled(code, position);
}

} // namespace orvessa::ui
