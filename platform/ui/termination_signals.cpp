/*
 * Turns SIGTERM and SIGINT into a close of the program's windows. The signal handler writes the
 * signal's number into a socket pair, and a notifier on the other end reads it in the event loop,
 * where Qt may be used. CloseOnSignals builds on this: it marks the program unattended, cancels
 * modal dialogs and queues the close, again on a timer while the main window stays visible.
 */
#include "platform/ui/termination_signals.h"

#include "platform/ui/operator_presence.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace orvessa::ui {

namespace {

// The signal handler's end of the socket pair.
int signalWriteEnd = -1;

// Runs in signal context, so it keeps to write(), which is async-signal-safe, and restores errno
// for the code it interrupted.
void wakeOnSignal(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = write(signalWriteEnd, &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(const char *who, Handler handler) {
    int ends[2];
    // Non-blocking ends let the read loop below stop once the pair is drained. On failure
    // notifier_ stays null, which listening() and the destructor check.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        std::perror((std::string(who) + ": no way to hear signals").c_str());
        return;
    }
    readEnd_ = ends[0];
    signalWriteEnd = ends[1];
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                     [readEnd = readEnd_, who = std::string(who), handler = std::move(handler)] {
                         char byte = 0;
                         int last = 0;
                         // Signals that pile up before the loop runs are each logged, but the
                         // handler is called once, with the last: bytes 15 and 2 give handler(2).
                         while (read(readEnd, &byte, 1) == 1) {
                             std::fprintf(stderr, "%s: signal %d, closing\n", who.c_str(), byte);
                             last = byte;
                         }
                         if (last != 0 && handler)
                             handler(last);
                     });
    struct sigaction action {};
    action.sa_handler = wakeOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_)
        return;
    // The defaults return first, so wakeOnSignal is no longer installed when its descriptor is
    // closed.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    notifier_.reset();
    ::close(readEnd_);
    ::close(signalWriteEnd);
    signalWriteEnd = -1;
}

void cancelModalDialogs() {
    // A dialog's cancel may open or close others: the list is taken afresh after each.
    for (int guard = 0; guard < 64; ++guard) {
        QDialog *innermost = nullptr;
        if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()); modal && modal->isVisible())
            innermost = modal;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(top);
            if (!innermost && dialog && dialog->isVisible() && dialog->windowModality() != Qt::NonModal)
                innermost = dialog;
        }
        if (!innermost)
            return;
        innermost->reject();
        if (innermost->isVisible()) // its cancel refused: it stays
            return;
    }
}

CloseOnSignals::CloseOnSignals(const char *who, MainWindow window, Close close)
    : window_(std::move(window)), close_(std::move(close)), retry_(std::make_unique<QTimer>()) {
    retry_->setInterval(kRetryMs);
    QObject::connect(retry_.get(), &QTimer::timeout, [this] { closeProgram(); });
    signals_ = std::make_unique<TerminationSignals>(who, [this](int) {
        setUnattended(true);
        closing_ = window_ ? window_() : nullptr;
        closeProgram();
    });
}

CloseOnSignals::~CloseOnSignals() {
    signals_.reset();
    // The queued close has retry_ as its context, so destroying it drops a close still pending.
    retry_.reset();
}

void CloseOnSignals::closeProgram() {
    cancelModalDialogs();
    // A window hidden already is asked once; a shown one until it has gone.
    const bool tryAgain = closing_ && closing_->isVisible();
    // A hidden window is asked only while the timer is idle, so one that vanished between two
    // ticks is not asked again.
    if (closing_ && !closePending_ && (tryAgain || !retry_->isActive())) {
        closePending_ = true;
        // Once the cancelled dialogs' own loops have ended.
        QTimer::singleShot(0, retry_.get(), [this, window = closing_] {
            // Cleared before the close, which may run a dialog loop of its own: ticks during it
            // can then queue another try.
            closePending_ = false;
            if (!window)
                return;
            if (close_)
                close_();
            else
                window->close();
        });
    }
    if (tryAgain)
        retry_->start();
    else
        retry_->stop();
}

} // namespace orvessa::ui
