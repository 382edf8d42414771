#pragma once
// The splash window: a frameless picture that takes exactly its picture's size, stays on top,
// sits in the middle of the screen and holds the mouse while the program starts. A timed
// splash goes by itself after 7 seconds; a click on it dismisses it too.
#include "platform/ui/dialog.h"

namespace orvessa {

class TBitmapControl;

class TSplash : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int SplashTimer = 1;
    static constexpr int SplashMilliseconds = 7000;

    // The dialog resource when registered, else a picture-only dialog.
    TSplash(QWidget *parent, int resourceId, int pictureControlId, int timed);
    ~TSplash() override;

    void Dismiss();
    TBitmapControl *Picture() const { return picture_; }
    bool TimerRunning() const { return timerId_ != 0; }
    // The top-left corner that centres a window of that size on a desktop of that size.
    static QPoint CentredPosition(QSize desktop, QSize window);

protected:
    void setupWindow() override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    TBitmapControl *picture_;
    int timed_;
    int timerId_ = 0;
};

} // namespace orvessa
