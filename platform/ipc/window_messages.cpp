/*
 * Carries window messages between programs over local sockets and brings back the answers. A
 * WindowEndpoint locks a fresh id, listens on its socket and publishes an info record; the sending
 * functions reach it through the single Messenger, which keeps one connection per target. Windows
 * of this process are found in ownEndpoints and reached without a socket. The maps behind this
 * have no locks, so everything here belongs on the one thread that runs the Qt event loop.
 */
#include "platform/ipc/window_messages.h"

#include "platform/ipc/dispose_later.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <map>
#include <unistd.h>

namespace orvessa::ipc {

namespace {

using detail::FrameKind;
using Frame = detail::WindowFrame;
// Frames travel as raw memory, so this layout is the wire format: 4 + 4 + 8 + 8 + 8 bytes with no
// padding. Changing a field breaks the exchange with programs built with the old layout.
static_assert(sizeof(Frame) == 32);

QByteArray encode(const Frame &frame) { return QByteArray(reinterpret_cast<const char *>(&frame), sizeof frame); }

// Takes every whole frame off the front of a connection's input.
std::vector<Frame> takeFrames(QLocalSocket *connection, QByteArray &pending) {
    pending += connection->readAll();
    std::vector<Frame> frames;
    qsizetype used = 0;
    while (pending.size() - used >= static_cast<qsizetype>(sizeof(Frame))) {
        Frame f;
        std::memcpy(&f, pending.constData() + used, sizeof f);
        frames.push_back(f);
        used += sizeof(Frame);
    }
    // The tail of a frame still under way stays for the next call: of 80 bytes, two frames (64
    // bytes) are taken and 16 remain.
    pending.remove(0, used);
    return frames;
}

// This process's registered windows by id. The QPointer turns null when an endpoint is destroyed,
// so a lookup yields nullptr and not a dangling pointer.
std::map<std::string, QPointer<WindowEndpoint>> &ownEndpoints() {
    static std::map<std::string, QPointer<WindowEndpoint>> endpoints;
    return endpoints;
}

WindowEndpoint *ownEndpoint(const WindowHandle &window) {
    auto it = ownEndpoints().find(window.id);
    return it == ownEndpoints().end() ? nullptr : it->second.data();
}

// Process id, running number and a random part in hex, such as 4242-1-9f3c02ab. The number
// separates windows of one process; the random part separates them from those of an earlier
// process that had the same id.
std::string newWindowId() {
    static int sequence = 0;
    return std::to_string(getpid()) + "-" + std::to_string(++sequence) + "-" +
           QString::number(QRandomGenerator::global()->generate(), 16).toStdString();
}

// The sending side: one connection per target window, kept open so that messages to one
// window arrive in the order they were posted; answers are matched by request id.
class Messenger : public QObject {
public:
    // The messenger is a child of the application object and dies with it; the QPointer notices,
    // and the next call makes a new one.
    static Messenger &instance() {
        static QPointer<Messenger> messenger;
        if (!messenger)
            messenger = new Messenger(QCoreApplication::instance());
        return *messenger;
    }

    // Returns the open connection to the window or makes one, blocking for up to
    // kConnectTimeoutMs. nullptr means there is no runtime folder or nobody accepted.
    QLocalSocket *connectionTo(const WindowHandle &window) {
        if (auto it = connections_.find(window.id); it != connections_.end() && it->second)
            return it->second;
        const auto files = detail::windowFiles(window.id, nullptr);
        if (!files)
            return nullptr;
        auto *socket = new QLocalSocket(this);
        socket->connectToServer(QString::fromStdString(files->socket));
        if (!socket->waitForConnected(kConnectTimeoutMs)) {
            delete socket;
            return nullptr;
        }
        // Copied for the disconnect handler, which runs long after the caller's handle may be
        // gone.
        const std::string id = window.id;
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readAnswers(socket); });
        // Dropping the entry makes the next message connect afresh. The socket is still emitting
        // its signal here, so it may only be deleted later.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, id] {
            connections_.erase(id);
            pending_.erase(socket);
            socket->deleteLater();
        });
        connections_[id] = socket;
        return socket;
    }

    std::uint64_t nextRequestId() { return ++lastRequestId_; }

    // Hands out an answer once and forgets it; nullopt means none has arrived.
    std::optional<std::int64_t> takeAnswer(std::uint64_t requestId) {
        auto it = answers_.find(requestId);
        if (it == answers_.end())
            return std::nullopt;
        const auto answer = it->second;
        answers_.erase(it);
        return answer;
    }

    // Waits on the event loop (so our own windows keep answering) for one answer.
    std::optional<std::int64_t> waitForAnswer(QLocalSocket *socket, std::uint64_t requestId, int timeoutMs) {
        QPointer<QLocalSocket> guard(socket);
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
        // Lets readAnswers end this very loop. Sends can nest, when a handler run inside this loop
        // sends a message itself; each request then has its own entry. An outer answer that comes
        // first is kept in answers_ until the inner wait returns.
        waiting_[requestId] = &loop;
        timer.start(timeoutMs);
        // A quit before exec has no effect, so an answer already here or a connection already lost
        // must be checked first, or the wait would last the full time-out. User input is held back
        // so that clicks do not start new work in the middle of a send.
        if (!answers_.contains(requestId) && socket->state() == QLocalSocket::ConnectedState)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        waiting_.erase(requestId);
        return takeAnswer(requestId);
    }

private:
    static constexpr int kConnectTimeoutMs = 1000;

    explicit Messenger(QObject *parent) : QObject(parent) {}

    void readAnswers(QLocalSocket *socket) {
        for (const Frame &f : takeFrames(socket, pending_[socket])) {
            if (f.kind != FrameKind::Answer)
                continue;
            // Stored before the loop is told to quit, since waitForAnswer fetches it from here
            // once the loop ends.
            answers_[f.requestId] = f.lParam;
            if (auto it = waiting_.find(f.requestId); it != waiting_.end())
                it->second->quit();
        }
    }

    std::map<std::string, QLocalSocket *> connections_;
    std::map<QLocalSocket *, QByteArray> pending_;
    std::map<std::uint64_t, std::int64_t> answers_;
    std::map<std::uint64_t, QEventLoop *> waiting_;
    // Counted up before use, so the first request is 1; posts carry 0.
    std::uint64_t lastRequestId_ = 0;
};

} // namespace

// ---- the receiving window ----

WindowEndpoint::WindowEndpoint(QObject *parent) : QObject(parent) {}

WindowEndpoint::~WindowEndpoint() { unregisterWindow(); }

// The order matters: the lock claims the id, then the socket listens, and the info record comes
// last. Finders go by that record, so a window they see can already take connections. A failure on
// the way undoes the earlier steps.
bool WindowEndpoint::registerWindow(const std::string &className, const std::string &title) {
    unregisterWindow();
    error_.clear();
    const std::string id = newWindowId();
    files_ = detail::windowFiles(id, &error_);
    if (!files_)
        return false;
    if (lock_.acquire(files_->lock, &error_) != EndpointLock::Result::Acquired) {
        if (!error_)
            error_ = makeError(EEXIST, "window id " + id + " in use");
        files_.reset();
        return false;
    }
    server_ = std::make_unique<QLocalServer>();
    // A leftover socket file would make listen fail. Removing it comes after taking the lock, so
    // it cannot belong to a running holder of this id.
    QLocalServer::removeServer(QString::fromStdString(files_->socket));
    if (!server_->listen(QString::fromStdString(files_->socket))) {
        error_ = makeError(EADDRINUSE, "window socket: " + server_->errorString().toStdString());
        unregisterWindow();
        return false;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &WindowEndpoint::acceptConnections);
    if (!detail::writeWindowInfo(*files_, className, title, minimized_, &error_)) {
        unregisterWindow();
        return false;
    }
    className_ = className;
    title_ = title;
    handle_ = WindowHandle{id};
    ownEndpoints()[id] = this;
    return true;
}

// Also clears up after a registration that failed halfway and may be called repeatedly, so the
// steps check what exists. The lock goes only after the info record and socket are gone.
void WindowEndpoint::unregisterWindow() {
    if (handle_.valid())
        ownEndpoints().erase(handle_.id);
    if (files_)
        ::unlink(files_->info.c_str()); // first, so finders stop seeing the window
    // Connections may be in the middle of a handler that unregisters us: let them go later.
    for (auto &[connection, input] : inputs_) {
        // Cut off from this object so no late signal reaches it, and taken from its parent, the
        // server, which would otherwise delete it along with itself.
        connection->disconnect(this);
        connection->setParent(nullptr);
        connection->deleteLater();
    }
    inputs_.clear();
    if (server_)
        server_->close(); // removes the socket file
    detail::disposeLater(server_);
    lock_.release();
    files_.reset();
    handle_ = {};
    className_.clear();
}

bool WindowEndpoint::setTitle(const std::string &title) {
    error_.clear();
    if (!files_) {
        error_ = makeError(EBADF, "window not registered");
        return false;
    }
    // Set before the write, so even if that fails, a later setMinimized writes the new title.
    title_ = title;
    return detail::writeWindowInfo(*files_, className_, title, minimized_, &error_);
}

bool WindowEndpoint::setMinimized(bool minimized) {
    error_.clear();
    minimized_ = minimized;
    if (!files_)
        return true; // kept for the registration
    return detail::writeWindowInfo(*files_, className_, title_, minimized_, &error_);
}

std::int64_t WindowEndpoint::deliver(const WindowMessage &message) { return handler_ ? handler_(message) : 0; }

void WindowEndpoint::acceptConnections() {
    while (QLocalSocket *connection = server_->nextPendingConnection()) {
        // Creates the empty input entry; readFrom ignores connections that have none.
        inputs_[connection];
        connect(connection, &QLocalSocket::readyRead, this, [this, connection] { readFrom(connection); });
        connect(connection, &QLocalSocket::disconnected, this, [this, connection] {
            inputs_.erase(connection);
            connection->deleteLater();
        });
    }
}

// Moves whole frames from the connection into its queue, then hands them to deliver one by one.
void WindowEndpoint::readFrom(QLocalSocket *connection) {
    QPointer<WindowEndpoint> self(this);
    QPointer<QLocalSocket> guard(connection);
    auto input = inputs_.find(connection);
    if (input == inputs_.end())
        return;
    for (const Frame &f : takeFrames(connection, input->second.bytes))
        input->second.frames.push_back(f);
    // A handler may run a nested event loop (its own send) that reads this connection again,
    // or unregister the window; frames are taken one at a time from the queue, so each is
    // handled once and in order.
    for (;;) {
        // Checked afresh on each round because the handler may have deleted this object, dropped
        // the connection or changed inputs_. The self test must come first, as inputs_ is a
        // member.
        if (!self || !guard || (input = inputs_.find(connection)) == inputs_.end() || input->second.frames.empty())
            return;
        // Copied and removed before the handler runs, so a nested read goes on with the next frame
        // and does not repeat this one.
        const Frame f = input->second.frames.front();
        input->second.frames.pop_front();
        const std::int64_t answer = deliver(WindowMessage{f.number, f.wParam, f.lParam});
        if (self && guard && f.kind == FrameKind::Send) {
            // The request id goes back unchanged to match the answer to its waiter; the result
            // travels in lParam.
            connection->write(encode(Frame{FrameKind::Answer, f.number, 0, answer, f.requestId}));
            connection->flush();
        }
    }
}

// ---- the sending side ----

bool postWindowMessage(const WindowHandle &window, const WindowMessage &message) {
    if (WindowEndpoint *own = ownEndpoint(window)) {
        QPointer<WindowEndpoint> target(own);
        // Queued even within the process, so a post returns before the handler runs, just as it
        // does across programs. The endpoint may be gone by then, hence the QPointer.
        QMetaObject::invokeMethod(
            own, [target, message] { if (target) target->deliver(message); }, Qt::QueuedConnection);
        return true;
    }
    auto &messenger = Messenger::instance();
    QLocalSocket *socket = messenger.connectionTo(window);
    if (!socket)
        return false;
    const Frame frame{FrameKind::Post, message.number, message.wParam, message.lParam, 0};
    // True means only that the frame was handed to the socket, not that the window handled it.
    if (socket->write(encode(frame)) != sizeof(Frame))
        return false;
    socket->flush();
    return true;
}

std::optional<std::int64_t> sendWindowMessage(const WindowHandle &window, const WindowMessage &message, int timeoutMs) {
    // Runs the handler directly on the caller's stack; timeoutMs does not apply.
    if (WindowEndpoint *own = ownEndpoint(window))
        return own->deliver(message);
    auto &messenger = Messenger::instance();
    QLocalSocket *socket = messenger.connectionTo(window);
    if (!socket)
        return std::nullopt;
    const std::uint64_t requestId = messenger.nextRequestId();
    const Frame frame{FrameKind::Send, message.number, message.wParam, message.lParam, requestId};
    if (socket->write(encode(frame)) != sizeof(Frame))
        return std::nullopt;
    socket->flush();
    return messenger.waitForAnswer(socket, requestId, timeoutMs);
}

// The time-out counts per window: three silent windows at 5000 ms can hold a synchronous broadcast
// for about 15 seconds. Posting ignores it. Windows registered after the list was read are not
// reached.
int broadcastWindowMessage(const WindowMessage &message, bool synchronous, int timeoutMs) {
    int reached = 0;
    for (const WindowInfo &window : registeredWindows()) {
        const bool ok = synchronous ? sendWindowMessage(window.handle, message, timeoutMs).has_value()
                                    : postWindowMessage(window.handle, message);
        reached += ok ? 1 : 0;
    }
    return reached;
}

} // namespace orvessa::ipc
