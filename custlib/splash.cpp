/*
 * Shows a borderless picture window sized to its bitmap and centred on the primary screen. Both
 * ways out, a click and the optional timer, meet in Dismiss, which ends the timer and the mouse
 * grab before the dialog closes.
 */
#include "custlib/splash.h"

#include "custlib/bitmap_controls.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTimerEvent>

namespace orvessa {

namespace {

ui::DialogResource splashResource(int resourceId, int pictureControlId) {
    if (const ui::DialogResource *r = ui::findDialogResource(resourceId))
        return *r;
    return {resourceId, "", {{pictureControlId, ui::ControlKind::Placeholder}}};
}

} // namespace

TSplash::TSplash(QWidget *parent, int resourceId, int pictureControlId, int timed)
    : ui::Dialog(parent, splashResource(resourceId, pictureControlId)), timed_(timed) {
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    picture_ = new TBitmapControl(this, pictureControlId, TBitmapControl::Border3D);
}

TSplash::~TSplash() = default;

// A 400 by 300 window on a 1920 by 1080 desktop gets (760, 390), relative to the desktop's own
// corner.
QPoint TSplash::CentredPosition(QSize desktop, QSize window) {
    return {(desktop.width() - window.width()) / 2, (desktop.height() - window.height()) / 2};
}

void TSplash::setupWindow() {
    ui::Dialog::setupWindow();
    // The picture alone decides the size and place: no layout around it.
    delete layout();
    picture_->SetupWindow();
    // The size must be fixed before the move below, which centres by size().
    setFixedSize(picture_->size());
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->geometry() : QRect(0, 0, 0, 0);
    move(desktop.topLeft() + CentredPosition(desktop.size(), size()));
    if (timed_ > 0)
        timerId_ = startTimer(SplashMilliseconds);
    // While the grab lasts, a click elsewhere in the program also arrives at mousePressEvent.
    grabMouse();
}

void TSplash::Dismiss() {
    // An id of 0 means no timer is running, as with an untimed splash.
    if (timerId_ != 0) {
        killTimer(timerId_);
        timerId_ = 0;
    }
    releaseMouse();
    closeWindow(ui::IdCancel);
}

void TSplash::timerEvent(QTimerEvent *event) {
    if (event->timerId() == timerId_)
        Dismiss();
    else
        ui::Dialog::timerEvent(event);
}

void TSplash::mousePressEvent(QMouseEvent *) { Dismiss(); }

} // namespace orvessa
