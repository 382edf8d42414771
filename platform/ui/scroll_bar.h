#pragma once
// Scroll bars as dialogs use them. Each action of the user is a scroll request of its kind: a line
// or a page either way, the thumb dragged (track) or let go (position). The bar takes the step
// (line 1 and page 2 unless set otherwise) only when the new position lies within its range, then
// tells its dialog, which reads the kind and the position; a step past either end is ignored and
// not told, and so are the end of a scroll, the wheel and the jumps to either end.
#include <QScrollBar>

namespace orvessa::ui {

enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbTrack, ThumbPosition };

class ScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit ScrollBar(QWidget *parent = nullptr);

    // The position is kept within the new range.
    void SetRange(int minimum, int maximum);
    // Moves the thumb without telling anyone.
    void SetPosition(int position);
    int GetPosition() const { return value(); }
    void SetSteps(int line, int page);
    // The kind of the last step told.
    ScrollCode LastCode() const { return last_; }

signals:
    void scrolled(ScrollCode code, int position);

private:
    void takeAction(int action);
    void step(ScrollCode code, int position);

    int line_ = 1;
    int page_ = 2;
    ScrollCode last_ = ScrollCode::ThumbPosition;
};

} // namespace orvessa::ui
