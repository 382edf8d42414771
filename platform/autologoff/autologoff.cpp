/*
 * Detects an idle operator and posts a window message when a watch's minutes have run out. Each
 * watch sits in a map under its handle: its application-wide event filter notes the time of the
 * last input, and its own timer compares that time with the clock. All watches read one shared
 * clock, and a QCoreApplication must exist before a watch can start.
 */
#include "platform/autologoff/autologoff.h"

#include "platform/ui/window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>

namespace orvessa {

namespace {

// Empty until SetClock() supplies a clock; nowMs() then falls back on the steady clock, which
// changes to the system time do not move.
autologoff::Clock &clock() {
    static autologoff::Clock current;
    return current;
}

std::int64_t nowMs() {
    if (clock())
        return clock()();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Events that arise without the operator, such as timers and painting, must answer false here, or
// the idle time would keep restarting.
bool isOperatorInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

// One watch: an application-wide event filter that notes the last input, and a timer that
// compares it with the clock.
class IdleWatch : public QObject {
public:
    IdleWatch(QObject *window, std::int64_t timeoutMs) : window_(window), timeoutMs_(timeoutMs), lastInput_(nowMs()) {
        QCoreApplication::instance()->installEventFilter(this);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { check(); });
        timer_.start(autologoff::CheckIntervalMs);
    }
    ~IdleWatch() override {
        // The map of watches is static and can outlive the application object, so the filter is
        // removed only while that object still exists.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (isOperatorInput(event->type()))
            lastInput_ = nowMs();
        return QObject::eventFilter(watched, event);
    }

private:
    void check() {
        // The QPointer turns null when the window is destroyed, and the watch then posts nothing.
        if (!window_ || nowMs() - lastInput_ < timeoutMs_)
            return;
        // Without this restart every later timer tick would post the message again, not just one
        // per time-out.
        lastInput_ = nowMs();
        ui::postMessage(window_, AutoLogoffMessage);
    }

    QPointer<QObject> window_;
    std::int64_t timeoutMs_;
    std::int64_t lastInput_;
    QTimer timer_;
};

std::map<int, std::unique_ptr<IdleWatch>> &watches() {
    static std::map<int, std::unique_ptr<IdleWatch>> all;
    return all;
}

} // namespace

int EnableAutoLogoff(QObject *window, int minutes) {
    if (!window || minutes <= 0 || !QCoreApplication::instance())
        return 0;
    // Handles count up from 1 and are not reused, so a stale handle cannot stop a newer watch.
    static int lastHandle = 0;
    const int handle = ++lastHandle;
    // Widened before multiplying: in 32 bits, anything above 35791 minutes would overflow.
    watches()[handle] = std::make_unique<IdleWatch>(window, static_cast<std::int64_t>(minutes) * 60000);
    return handle;
}

int DisableAutoLogoff(int handle) {
    watches().erase(handle);
    return 0;
}

autologoff::Clock autologoff::SetClock(Clock replacement) {
    // After the swap the parameter holds the former clock, which is handed back. Running watches
    // keep a last input time read from that former clock.
    std::swap(clock(), replacement);
    return replacement;
}

} // namespace orvessa
