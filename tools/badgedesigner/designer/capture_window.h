#pragma once
// The window a capture shows, titled as the card program looks for it ("Bitmap Capture
// Window", ...) and registered so that other programs find it: it shows what the capture source
// gives, fitted to the photo, and takes the picture when it closes: by its Capture button, by a
// person closing it, by a close request from another program, or by itself after the set
// number of seconds.
#include <QImage>
#include <QWidget>
#include <memory>

class QLabel;
class QTimer;

namespace orvessa {
class ProgramWindow;
}

namespace badgedesigner {

class CaptureWindow : public QWidget {
    Q_OBJECT
public:
    // Registered under the title at once. seconds 0: waits to be closed.
    CaptureWindow(const QString &title, QSize photoSize, int seconds);
    ~CaptureWindow() override;

    // The picture to take; starts the countdown when one is set.
    void showPicture(const QImage &picture);
    // Says why there is nothing to take, and closes.
    void showFailure(const QString &why);
    // Leaves the window registry at once (the window itself goes later).
    void unregister();
    bool isRegistered() const;

signals:
    // Once, when the window closes for whatever reason.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void tick();

    QLabel *picture_;
    QLabel *status_;
    QTimer *countdown_;
    int secondsLeft_;
    bool closedOnce_ = false;
    orvessa::ProgramWindow *registration_;
};

} // namespace badgedesigner
