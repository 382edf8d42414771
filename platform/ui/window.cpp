/*
 * Gives windows their command, timer and message tables and a set-up and clean-up that each run
 * once. A posted or sent message arrives at Window::event as a MessageEvent, goes to its handler
 * or, for MsgCommand, on to the command table, and carries the answer back in the event. Qt's
 * timer events are mapped back to the caller's ids before they reach evTimer.
 */
#include "platform/ui/window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QTimerEvent>

namespace orvessa::ui {

bool CommandTable::dispatch(int id) const {
    auto it = handlers_.find(id);
    if (it == handlers_.end())
        return false;
    auto handler = it->second; // a handler may replace its own entry
    handler();
    return true;
}

// The old timer is stopped before the interval is checked, so set(id, 0) stops a running timer and
// answers false.
bool TimerTable::set(int id, int milliseconds) {
    kill(id);
    if (milliseconds <= 0)
        return false;
    const int qtId = owner_->startTimer(milliseconds);
    if (qtId == 0)
        return false;
    byId_[id] = qtId;
    return true;
}

void TimerTable::kill(int id) {
    auto it = byId_.find(id);
    if (it == byId_.end())
        return;
    owner_->killTimer(it->second);
    byId_.erase(it);
}

int TimerTable::idFor(int qtTimerId) const {
    for (const auto &[id, qt] : byId_)
        if (qt == qtTimerId)
            return id;
    return -1;
}

// The type is registered on the first call and kept, so every MessageEvent shares one number that
// Window::event can compare with.
QEvent::Type MessageEvent::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool postMessage(QObject *window, std::uint32_t number, std::uint64_t wParam, std::int64_t lParam) {
    if (!window)
        return false;
    // The event queue takes ownership of a posted event, so it must come from the heap;
    // sendMessage keeps its own on the stack and reads the result after delivery.
    QCoreApplication::postEvent(window, new MessageEvent(number, wParam, lParam));
    return true;
}

std::int64_t sendMessage(QObject *window, std::uint32_t number, std::uint64_t wParam, std::int64_t lParam) {
    if (!window)
        return 0;
    MessageEvent message(number, wParam, lParam);
    QCoreApplication::sendEvent(window, &message);
    return message.result();
}

Window::Window(QWidget *parent, const std::string &title) : QWidget(parent), timers_(this) {
    if (!title.empty())
        setWindowTitle(QString::fromStdString(title));
}

bool Window::commandEnabled(int id) const {
    auto it = enablers_.find(id);
    return it == enablers_.end() || it->second();
}

void Window::create() {
    if (created_)
        return;
    // Set before the hook runs, so a setupWindow() that shows the window does not start set-up
    // again.
    created_ = true;
    setupWindow();
}

void Window::showEvent(QShowEvent *event) {
    create();
    QWidget::showEvent(event);
}

void Window::closeEvent(QCloseEvent *event) {
    if (!canClose()) {
        event->ignore();
        return;
    }
    // A window closed, shown again and closed once more is not cleaned up twice.
    if (!cleanedUp_) {
        cleanedUp_ = true;
        cleanupWindow();
    }
    event->accept();
}

void Window::timerEvent(QTimerEvent *event) {
    const int id = timers_.idFor(event->timerId());
    // Ids given to setTimer must be zero or above: a negative one would be taken here for a timer
    // that is not in the table.
    if (id >= 0)
        evTimer(id);
    else
        QWidget::timerEvent(event);
}

bool Window::event(QEvent *event) {
    if (event->type() != MessageEvent::eventType())
        return QWidget::event(event);
    auto *message = static_cast<MessageEvent *>(event);
    message->setResult(dispatchMessage(*message));
    return true;
}

std::int64_t Window::dispatchMessage(const MessageEvent &message) {
    if (auto it = messages_.find(message.number()); it != messages_.end()) {
        auto handler = it->second; // a handler may replace its own entry
        return handler(message.wParam(), message.lParam());
    }
    // Reached only without a table entry for MsgCommand. The low word is the id, so wParam
    // 0x00010065 runs command 101; the answer is 0 whether or not the command exists.
    if (message.number() == MsgCommand)
        command(static_cast<int>(message.wParam() & 0xFFFF));
    return 0;
}

void setWindowProperty(QWidget *w, const std::string &name, std::uint32_t value) {
    w->setProperty(name.c_str(), QVariant::fromValue(value));
}

// A property stored as 0 reads the same as a missing one or a null window.
std::uint32_t windowProperty(const QWidget *w, const std::string &name) {
    const QVariant v = w ? w->property(name.c_str()) : QVariant();
    return v.isValid() ? v.toUInt() : 0;
}

} // namespace orvessa::ui
