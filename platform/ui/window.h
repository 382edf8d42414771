#pragma once
// Windows with what the suite's windows rely on: set-up and clean-up hooks, a response table
// for commands (menu items, tool bar gadgets, accelerators) with their enablers, timers by id,
// and named window properties (the help context id that dialogs attach to each control).
#include <QEvent>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace orvessa::ui {

// Commands by id, each with its handler.
class CommandTable {
public:
    void add(int id, std::function<void()> handler) { handlers_[id] = std::move(handler); }
    bool has(int id) const { return handlers_.count(id) != 0; }
    // Runs the handler; false when the id has none.
    bool dispatch(int id) const;

private:
    std::map<int, std::function<void()>> handlers_;
};

// Timers by the caller's id on a QObject's timer events.
class TimerTable {
public:
    explicit TimerTable(QObject *owner) : owner_(owner) {}
    // (Re)starts timer id; false when the interval is not positive.
    bool set(int id, int milliseconds);
    void kill(int id);
    bool running(int id) const { return byId_.count(id) != 0; }
    // The caller's id for a Qt timer id, or -1.
    int idFor(int qtTimerId) const;

private:
    QObject *owner_;
    std::map<int, int> byId_; // caller id -> Qt timer id
};

// Numbered window messages: a number and two parameters, delivered to a window of this program
// as an event (posted: later, from the event loop; sent: now, with the handler's answer). The
// window messages of other programs (platform/ipc) reach a window the same way.
inline constexpr std::uint32_t MsgClose = 0x0010;
inline constexpr std::uint32_t MsgQueryEndSession = 0x0011;
inline constexpr std::uint32_t MsgCommand = 0x0111;
inline constexpr std::uint32_t MsgHotKey = 0x0312;
inline constexpr std::uint32_t MsgUser = 0x0400;

class MessageEvent : public QEvent {
public:
    MessageEvent(std::uint32_t number, std::uint64_t wParam, std::int64_t lParam)
        : QEvent(eventType()), number_(number), wParam_(wParam), lParam_(lParam) {}

    static QEvent::Type eventType();
    std::uint32_t number() const { return number_; }
    std::uint64_t wParam() const { return wParam_; }
    std::int64_t lParam() const { return lParam_; }
    std::int64_t result() const { return result_; }
    void setResult(std::int64_t result) { result_ = result; }

private:
    std::uint32_t number_;
    std::uint64_t wParam_;
    std::int64_t lParam_;
    std::int64_t result_ = 0;
};

// Queues the message for the window; false without a window.
bool postMessage(QObject *window, std::uint32_t number, std::uint64_t wParam = 0, std::int64_t lParam = 0);
// Delivers the message now and answers what the window answered (0 when it has no handler).
std::int64_t sendMessage(QObject *window, std::uint32_t number, std::uint64_t wParam = 0, std::int64_t lParam = 0);

class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(QWidget *parent = nullptr, const std::string &title = {});

    // Runs setupWindow() once; showing the window does it too.
    void create();
    bool isCreated() const { return created_; }

    void respondCommand(int id, std::function<void()> handler) { commands_.add(id, std::move(handler)); }
    template <typename D> void respondCommand(int id, void (D::*member)()) {
        commands_.add(id, [this, member] { (static_cast<D *>(this)->*member)(); });
    }
    // Command enablers: whether the command may run now. The frame greys its menu items and
    // tool-bar buttons by them, and asks before it hands a command on; a command without one
    // is always enabled.
    void respondEnabler(int id, std::function<bool()> enabler) { enablers_[id] = std::move(enabler); }
    bool hasEnabler(int id) const { return enablers_.count(id) != 0; }
    bool commandEnabled(int id) const;
    // Dispatches a command through the response table; false when this window has no entry.
    virtual bool command(int id) { return commands_.dispatch(id); }

    bool setTimer(int id, int milliseconds) { return timers_.set(id, milliseconds); }
    void killTimer(int id) { timers_.kill(id); }
    bool timerRunning(int id) const { return timers_.running(id); }

    // Response table entries for window messages. A message without an entry answers 0, except
    // MsgCommand, which runs the command of its parameter's low word.
    using MessageHandler = std::function<std::int64_t(std::uint64_t wParam, std::int64_t lParam)>;
    void respondMessage(std::uint32_t number, MessageHandler handler) { messages_[number] = std::move(handler); }

protected:
    virtual void setupWindow() {}
    virtual void cleanupWindow() {}
    virtual bool canClose() { return true; }
    virtual void evTimer(int /*id*/) {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    bool event(QEvent *event) override;

private:
    std::int64_t dispatchMessage(const MessageEvent &message);

    CommandTable commands_;
    std::map<int, std::function<bool()>> enablers_;
    std::map<std::uint32_t, MessageHandler> messages_;
    TimerTable timers_;
    bool created_ = false;
    bool cleanedUp_ = false;
};

// Named window properties (as the Windows property list): the help context of a control.
void setWindowProperty(QWidget *w, const std::string &name, std::uint32_t value);
// The value, or 0 when the window has no such property.
std::uint32_t windowProperty(const QWidget *w, const std::string &name);

} // namespace orvessa::ui
