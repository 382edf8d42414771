#pragma once
// Window messages between programs. A program's main window registers its window class and
// title (WindowEndpoint); any program finds it by class or title (window_registry.h) and posts
// or sends it a message: a number and two parameters. A post returns at once; a send waits
// for the window's answer, and while it waits this program still answers messages sent to its
// own windows, so two programs sending to each other do not lock up. A window that does not
// answer within the time-out counts as not reached.
#include "platform/ipc/endpoint_lock.h"
#include "platform/ipc/ipc_error.h"
#include "platform/ipc/window_registry.h"

#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace orvessa::ipc {

inline constexpr int kSendMessageTimeoutMs = 5000;

struct WindowMessage {
    std::uint32_t number = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
};

namespace detail {
// One fixed-size frame each way on a window's socket; both ends are on this computer.
enum class FrameKind : std::uint32_t { Post = 1, Send = 2, Answer = 3 };
struct WindowFrame {
    FrameKind kind;
    std::uint32_t number;
    std::uint64_t wParam;
    std::int64_t lParam; // the answer, in an Answer frame
    std::uint64_t requestId;
};
} // namespace detail

class WindowEndpoint : public QObject {
    Q_OBJECT
public:
    // Answers one message; for a post the answer is dropped.
    using Handler = std::function<std::int64_t(const WindowMessage &)>;

    explicit WindowEndpoint(QObject *parent = nullptr);
    ~WindowEndpoint() override;

    bool registerWindow(const std::string &className, const std::string &title);
    void unregisterWindow();
    bool isRegistered() const { return handle_.valid(); }
    bool setTitle(const std::string &title);
    // What finders read as the window's minimised state.
    bool setMinimized(bool minimized);
    const WindowHandle &handle() const { return handle_; }
    const IpcError &lastError() const { return error_; }

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    // Runs the handler (0 without one); the transport calls it for every message that arrives.
    std::int64_t deliver(const WindowMessage &message);

private:
    void acceptConnections();
    void readFrom(QLocalSocket *connection);

    struct Input {
        QByteArray bytes;
        std::deque<detail::WindowFrame> frames;
    };

    WindowHandle handle_;
    std::string className_;
    std::string title_;
    bool minimized_ = false;
    std::unique_ptr<QLocalServer> server_;
    EndpointLock lock_;
    std::optional<detail::WindowFiles> files_;
    Handler handler_;
    std::map<QLocalSocket *, Input> inputs_;
    IpcError error_;
};

// Queues the message for the window and returns; false when the window is gone.
bool postWindowMessage(const WindowHandle &window, const WindowMessage &message);
// Delivers the message and waits for the window's answer; nullopt when the window is gone
// or did not answer within timeoutMs.
std::optional<std::int64_t> sendWindowMessage(const WindowHandle &window, const WindowMessage &message,
                                              int timeoutMs = kSendMessageTimeoutMs);
// Posts (or, synchronous, sends one after the other) the message to every registered window,
// this program's own included. Returns how many windows took it.
int broadcastWindowMessage(const WindowMessage &message, bool synchronous, int timeoutMs = kSendMessageTimeoutMs);

} // namespace orvessa::ipc
