/*
 * Ties a Qt window to the messages that programs send each other. ProgramWindow registers an
 * endpoint for its widget, keeps the published title and minimized state current, and handles show
 * and close requests before offering other messages to handler_. ShowProgramWindow is the sending
 * side: it packs the show command into wParam and the activation flag into lParam, as deliver()
 * unpacks them.
 */
#include "custlib/program_window.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace orvessa {

namespace {

// Registered once, on first use. Both callers treat 0 as having no usable number.
std::uint32_t showMessage() {
    static const std::uint32_t number = ipc::registerWindowMessage("Orvessa ShowWindow");
    return number;
}

// Lives as the window's child, so it ends with the window.
class MinimizedFollower : public QObject {
public:
    MinimizedFollower(QWidget *window, ipc::WindowEndpoint &endpoint) : QObject(window), endpoint_(&endpoint) {
        window->installEventFilter(this);
        // The filter sees only later changes, so the present state is reported here.
        endpoint.setMinimized(window->isMinimized());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::WindowStateChange && endpoint_)
            endpoint_->setMinimized(static_cast<QWidget *>(watched)->isMinimized());
        // False lets the event continue to the window; this only observes.
        return false;
    }

private:
    // Becomes null if the endpoint is destroyed before the window.
    QPointer<ipc::WindowEndpoint> endpoint_;
};

} // namespace

void FollowMinimizedState(QWidget *window, ipc::WindowEndpoint &endpoint) { new MinimizedFollower(window, endpoint); }

// ShowMinimized counts as activating, while ShowMinimize and ShowMinNoActive fall to false
// although ApplyShowCommand minimizes for all three.
bool ShowCommandActivates(int show) {
    switch (show) {
    case ShowNormal:
    case ShowMinimized:
    case ShowMaximized:
    case ShowPlain:
    case ShowRestore:
    case ShowDefault: return true;
    default: return false;
    }
}

void ApplyShowCommand(QWidget *window, int show, bool activate) {
    switch (show) {
    // Returns at once, so a hidden window is never raised, even with activate set.
    case ShowHide: window->hide(); return;
    case ShowMinimized:
    case ShowMinimize:
    case ShowMinNoActive: window->showMinimized(); break;
    case ShowMaximized: window->showMaximized(); break;
    case ShowNormal:
    case ShowRestore: window->showNormal(); break;
    default: window->show(); break;
    }
    if (activate) {
        window->raise();
        window->activateWindow();
    }
}

ProgramWindow::ProgramWindow(QWidget *window, const std::string &windowClass) : QObject(window), window_(window) {
    // Set before registering, so that a message arriving right afterwards finds its handler.
    endpoint_.setHandler([this](const ipc::WindowMessage &m) { return deliver(m); });
    if (!endpoint_.registerWindow(windowClass, window->windowTitle().toStdString()))
        std::fprintf(stderr, "orvessa: cannot register window \"%s\": %s\n", windowClass.c_str(),
                     endpoint_.lastError().text.c_str());
    connect(window, &QWidget::windowTitleChanged, this,
            [this](const QString &title) { endpoint_.setTitle(title.toStdString()); });
    FollowMinimizedState(window, endpoint_);
}

ProgramWindow::~ProgramWindow() { endpoint_.unregisterWindow(); }

std::int64_t ProgramWindow::deliver(const ipc::WindowMessage &message) {
    if (!window_)
        return 0;
    // The zero test keeps a failed registration from matching a message numbered 0.
    if (message.number == showMessage() && showMessage() != 0) {
        ApplyShowCommand(window_, static_cast<int>(message.wParam), message.lParam != 0);
        return 1;
    }
    if (message.number == CloseMessage) {
        // Closed from the event loop, not from inside the message delivery.
        QTimer::singleShot(0, window_, [w = window_] { if (w) w->close(); });
        return 0;
    }
    return handler_ ? handler_(message) : 0;
}

// True means the message was posted, not that the window has already changed.
bool ShowProgramWindow(const ipc::WindowHandle &window, int show, bool activate) {
    const std::uint32_t number = showMessage();
    return number != 0 && ipc::postWindowMessage(window, {number, static_cast<std::uint64_t>(show), activate ? 1 : 0});
}

} // namespace orvessa
