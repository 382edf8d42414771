/*
 * Shows one capture from waiting to close. The owner creates the window, later calls showPicture
 * or showFailure, and learns of the end through closed(). The button, the countdown and a failure
 * all go through close(), so closeEvent is the one place that ends a capture. The window neither
 * stores the picture nor deletes itself; that is left to whoever handles closed().
 */
#include "tools/badgedesigner/designer/capture_window.h"

#include "custlib/program_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace badgedesigner {

namespace {

constexpr const char *kWindowClass = "Cresmark Capture";

} // namespace

CaptureWindow::CaptureWindow(const QString &title, QSize photoSize, int seconds)
    : picture_(new QLabel(this)), status_(new QLabel(this)), countdown_(new QTimer(this)), secondsLeft_(seconds) {
    setWindowTitle(title);
    // Closing must leave the object alive, because the handler of closed() still calls
    // unregister() and hide() on it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    picture_->setFixedSize(photoSize);
    picture_->setFrameShape(QFrame::Box);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setText(tr("Waiting for the picture..."));
    status_->setWordWrap(true);
    auto *take = new QPushButton(tr("&Capture"), this);
    connect(take, &QPushButton::clicked, this, &QWidget::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(picture_, 0, Qt::AlignHCenter);
    layout->addWidget(status_);
    layout->addWidget(take, 0, Qt::AlignRight);
    countdown_->setInterval(1000);
    connect(countdown_, &QTimer::timeout, this, &CaptureWindow::tick);
    registration_ = new orvessa::ProgramWindow(this, kWindowClass);
}

CaptureWindow::~CaptureWindow() = default;

void CaptureWindow::showPicture(const QImage &picture) {
    picture_->setPixmap(QPixmap::fromImage(picture));
    // Zero means no countdown, so the timer is not started and the window stays until something
    // closes it.
    if (secondsLeft_ == 0) {
        status_->setText(tr("Press Capture to take the picture."));
        return;
    }
    status_->setText(tr("Taking the picture in %1 s.").arg(secondsLeft_));
    countdown_->start();
}

void CaptureWindow::showFailure(const QString &why) {
    picture_->setText(tr("No picture"));
    status_->setText(why);
    // Closing waits for the next turn of the event loop, so showFailure returns to its caller
    // before closed() is emitted.
    QTimer::singleShot(0, this, &QWidget::close);
}

void CaptureWindow::tick() {
    // With 3 seconds the ticks leave 2, then 1, and the third closes the window.
    if (--secondsLeft_ > 0) {
        status_->setText(tr("Taking the picture in %1 s.").arg(secondsLeft_));
        return;
    }
    countdown_->stop();
    close();
}

void CaptureWindow::unregister() {
    delete registration_;
    // Cleared so that isRegistered() answers false from here on and a second call deletes nothing.
    registration_ = nullptr;
}

bool CaptureWindow::isRegistered() const { return registration_ && registration_->isRegistered(); }

void CaptureWindow::closeEvent(QCloseEvent *event) {
    event->accept();
    countdown_->stop();
    if (closedOnce_)
        return;
    // Set before the signal, so a further close, even one made by a handler of closed(), does not
    // emit it again.
    closedOnce_ = true;
    emit closed();
}

} // namespace badgedesigner
