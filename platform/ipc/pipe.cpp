/*
 * Serves a named byte stream to one client at a time, and connects to such streams either as a Qt
 * device or as a plain blocking descriptor. The server holds a lock on the name while it listens,
 * takes local and TCP connections through one path, and answers each with a single byte that says
 * accepted or busy. Both kinds of client resolve the path, connect, then read that byte before
 * handing the stream out, so the two sides must agree on it. An accepted connection waits in a
 * queue until the owner takes it, while a second pointer keeps watching it to decide whether the
 * pipe is busy.
 */
#include "platform/ipc/pipe.h"

#include "platform/ipc/dispose_later.h"
#include "platform/ipc/host_lookup.h"
#include "platform/ipc/ipc_path.h"
#include "platform/ipc/ipc_settings.h"
#include "platform/ipc/unix_socket.h"

#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace orvessa::ipc {

using detail::kPipeAccepted;
using detail::kPipeBusy;

namespace {

// QLocalSocket does not derive from QAbstractSocket, so the two need separate casts; a device of
// another kind gives -1, which peerGone() reads as "cannot tell, assume present".
qintptr descriptorOf(QIODevice *device) {
    if (auto *local = qobject_cast<QLocalSocket *>(device))
        return local->socketDescriptor();
    if (auto *socket = qobject_cast<QAbstractSocket *>(device))
        return socket->socketDescriptor();
    return -1;
}

// A socket that is still closing is not in ConnectedState, so it already counts as gone here.
bool connectedState(QIODevice *device) {
    if (auto *local = qobject_cast<QLocalSocket *>(device))
        return local->state() == QLocalSocket::ConnectedState;
    if (auto *socket = qobject_cast<QAbstractSocket *>(device))
        return socket->state() == QAbstractSocket::ConnectedState;
    return device->isOpen();
}

// The peer has closed its end, although the event loop has not yet told the socket: a client
// that leaves and comes straight back must not find its own old connection in the way.
bool peerGone(QIODevice *device) {
    const qintptr fd = descriptorOf(device);
    if (fd < 0)
        return false;
    // The zero time-out makes this a pure look at the socket. POLLRDHUP reports a peer that closed
    // its sending side even while unread bytes remain, and nothing is consumed from the stream.
    pollfd p{static_cast<int>(fd), POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// Lets the bytes already written leave before the socket is deleted; deleting it at once could
// lose the busy byte, and the client would then report ECONNRESET instead of EBUSY.
void closeGracefully(QIODevice *device) {
    if (auto *local = qobject_cast<QLocalSocket *>(device)) {
        QObject::connect(local, &QLocalSocket::disconnected, local, &QObject::deleteLater);
        local->disconnectFromServer(); // after the greeting has gone out
        // With nothing left to send the socket may be unconnected already, and its signal may have
        // passed. Asking for deletion twice is harmless, as Qt deletes the object once.
        if (local->state() == QLocalSocket::UnconnectedState)
            local->deleteLater();
    } else if (auto *socket = qobject_cast<QAbstractSocket *>(device)) {
        QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
    } else {
        device->deleteLater();
    }
}

} // namespace

PipeServer::PipeServer(QObject *parent) : QObject(parent) {}

PipeServer::~PipeServer() { close(); }

// Takes the name in a fixed order: drop the old endpoint, resolve the path, lock it, and only then
// touch the socket file. A failure at a later step undoes the earlier ones through close(), so the
// object is either fully listening or not at all.
bool PipeServer::listen(const std::string &name) {
    close();
    error_.clear();
    const auto path = detail::endpointOrError("pipe", name, &error_);
    if (!path)
        return false;
    switch (lock_.acquire(path->string() + ".lock", &error_)) {
    case EndpointLock::Result::Busy:
        error_ = makeError(EEXIST, "pipe " + name + " already has a server");
        return false;
    case EndpointLock::Result::Failed:
        return false;
    case EndpointLock::Result::Acquired:
        break;
    }
    const QString socketPath = QString::fromStdString(path->string());
    // This must stay behind the lock: without it, the call would delete the socket file of a live
    // server and cut it off from new clients.
    QLocalServer::removeServer(socketPath); // left by a server that died; we hold the lock
    local_ = std::make_unique<QLocalServer>();
    if (!local_->listen(socketPath)) {
        error_ = makeError(EADDRINUSE, "pipe " + name + ": " + local_->errorString().toStdString());
        close();
        return false;
    }
    connect(local_.get(), &QLocalServer::newConnection, this, &PipeServer::takeConnections);
    if (!listenTcp(name)) {
        const IpcError tcpError = error_;
        close();
        error_ = tcpError;
        return false;
    }
    return true;
}

// Having no port setting is a success, since TCP is optional; but once a port is set, failing to
// bind it makes the whole listen() fail.
bool PipeServer::listenTcp(const std::string &name) {
    const auto port = pipePort(name);
    if (!port)
        return true;
    tcp_ = std::make_unique<QTcpServer>();
    if (!tcp_->listen(bindAddress(), *port)) {
        error_ = makeError(EADDRINUSE, "pipe " + name + ": TCP port " + std::to_string(*port) + ": " +
                                           tcp_->errorString().toStdString());
        return false;
    }
    connect(tcp_.get(), &QTcpServer::newConnection, this, &PipeServer::takeConnections);
    return true;
}

// Ends the listening and drops clients nobody has taken yet. A connection already handed out
// belongs to its caller and stays open, though the pipe no longer counts it as served.
void PipeServer::close() {
    if (local_)
        local_->close(); // removes the socket file
    if (tcp_)
        tcp_->close();
    detail::disposeLater(local_);
    detail::disposeLater(tcp_);
    for (QIODevice *waiting : pending_)
        waiting->deleteLater();
    pending_.clear();
    served_ = nullptr;
    // Released last, after the socket file is gone: a new server could otherwise get the lock,
    // create its own file and have it removed by this one.
    lock_.release();
}

bool PipeServer::isListening() const { return local_ && local_->isListening(); }

quint16 PipeServer::tcpPort() const { return tcp_ ? tcp_->serverPort() : 0; }

// An untaken connection makes the pipe busy whatever its state. A taken one does so only while it
// exists, is connected and its peer has not closed, so the pipe frees itself without the caller
// reporting back.
bool PipeServer::busy() const {
    if (!pending_.empty())
        return true;
    return served_ && connectedState(served_) && !peerGone(served_);
}

// Serves both listeners' signals and drains them, because several clients may be waiting by the
// time it runs. With two waiting and the first still connected, the first gets 0x06 and joins the
// queue, and the second gets 0x15 and is closed.
void PipeServer::takeConnections() {
    for (;;) {
        QIODevice *next = nullptr;
        if (local_ && local_->hasPendingConnections())
            next = local_->nextPendingConnection();
        else if (tcp_ && tcp_->hasPendingConnections())
            next = tcp_->nextPendingConnection();
        if (!next)
            return;
        greet(next);
    }
}

void PipeServer::greet(QIODevice *connection) {
    if (busy()) {
        connection->write(&kPipeBusy, 1);
        closeGracefully(connection);
        return;
    }
    // Qt makes a new connection a child of its server, so without this the server's deletion would
    // delete a stream the caller holds.
    connection->setParent(nullptr); // the caller will own it
    connection->write(&kPipeAccepted, 1);
    pending_.push_back(connection);
    // The queue and this pointer are set before the signal, so a slot may call
    // nextPendingConnection() at once. Being a QPointer, it turns null when the caller deletes the
    // connection, which frees the pipe.
    served_ = connection;
    emit newConnection();
}

// Passes ownership on but leaves served_ alone, so taking a connection does not make room for
// another client.
std::unique_ptr<QIODevice> PipeServer::nextPendingConnection() {
    if (pending_.empty())
        return nullptr;
    QIODevice *next = pending_.front();
    pending_.pop_front();
    return std::unique_ptr<QIODevice>(next);
}

namespace {

// Reads the server's greeting: true when the pipe took the connection. The wait runs the
// event loop, so a server in this same thread can answer.
bool readGreeting(QIODevice &device, const std::string &name, int timeoutMs, IpcError *error) {
    if (device.bytesAvailable() < 1) {
        QEventLoop loop;
        // The timer and the connections below have the local loop as their context, so they end
        // with it and cannot fire after this function returns.
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        QObject::connect(&device, &QIODevice::readyRead, &loop, &QEventLoop::quit);
        QObject::connect(&device, &QIODevice::aboutToClose, &loop, &QEventLoop::quit);
        if (auto *local = qobject_cast<QLocalSocket *>(&device))
            QObject::connect(local, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
        else if (auto *socket = qobject_cast<QAbstractSocket *>(&device))
            QObject::connect(socket, &QAbstractSocket::disconnected, &loop, &QEventLoop::quit);
        loop.exec();
    }
    char greeting = 0;
    // What is in the buffer decides, not what ended the loop: a busy server writes its byte and
    // disconnects right away, and the byte can still be read then. An empty buffer means a
    // time-out or a close without an answer.
    if (!device.getChar(&greeting)) {
        if (error)
            *error = makeError(ECONNRESET, "pipe " + name + ": the server did not answer");
        return false;
    }
    if (greeting == kPipeAccepted)
        return true;
    // Any byte other than the accepted one is treated as busy.
    if (error)
        *error = makeError(EBUSY, "pipe " + name + " is busy");
    return false;
}

std::unique_ptr<QIODevice> connectLocal(const std::string &name, IpcError *error, int timeoutMs) {
    const auto path = detail::endpointOrError("pipe", name, error);
    if (!path)
        return nullptr;
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(QString::fromStdString(path->string()));
    // The kernel can complete a connect before the server accepts it, so success here only shows
    // that somebody listens; the greeting settles the rest. Each wait gets the full time, so with
    // the default 3000 ms the call may take about 6000 ms.
    if (!socket->waitForConnected(timeoutMs)) {
        if (error)
            *error = makeError(ENOENT, "pipe " + name + ": " + socket->errorString().toStdString());
        return nullptr;
    }
    if (!readGreeting(*socket, name, timeoutMs, error))
        return nullptr;
    return socket;
}

std::unique_ptr<QIODevice> connectTcp(const IpcPath &target, IpcError *error, int timeoutMs) {
    const auto port = pipePort(target.name);
    if (!port) {
        if (error)
            *error = makeError(ENOTSUP, "pipe " + target.name + " has no TCP port ([IPC] \"Pipe " + target.name +
                                            " Port\") for other computers");
        return nullptr;
    }
    const auto host = lookupHostNow(target.host, error);
    if (!host)
        return nullptr;
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(*host, *port);
    if (!socket->waitForConnected(timeoutMs)) {
        if (error)
            *error = makeError(ENOENT, "pipe " + target.name + " on " + target.host + ": " +
                                           socket->errorString().toStdString());
        return nullptr;
    }
    if (!readGreeting(*socket, target.name, timeoutMs, error))
        return nullptr;
    return socket;
}

// Shared by connectPipe() and PipeHandle::open(). The "\\*\" form is refused because a stream
// needs one definite peer.
std::optional<IpcPath> pipeTarget(const std::string &path, IpcError *error) {
    auto target = parseIpcPath(path, "pipe");
    if (!target || target->scope == IpcPath::Scope::Everywhere) {
        if (error)
            *error = makeError(EINVAL, "not a pipe name: " + path);
        return std::nullopt;
    }
    return target;
}

} // namespace

std::unique_ptr<QIODevice> connectPipe(const std::string &path, IpcError *error, int timeoutMs) {
    const auto target = pipeTarget(path, error);
    if (!target)
        return nullptr;
    if (target->scope == IpcPath::Scope::ThisComputer)
        return connectLocal(target->name, error, timeoutMs);
    return connectTcp(*target, error, timeoutMs);
}

// The handle: a plain socket, blocking, with its own time-outs.

namespace {

// Owns a descriptor during the steps of opening, so that each early return closes it. release()
// leaves -1 behind, and the destructor then does nothing.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Waits for fd to become ready for events; false after the time or on an error.
bool waitReady(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    int result;
    do
        result = ::poll(&p, 1, timeoutMs);
    while (result < 0 && errno == EINTR);
    // A hang-up or error also counts as ready, so callers must still ask the socket what happened.
    return result > 0;
}

// Connects without waiting longer than timeoutMs; the socket is left blocking.
bool connectWithin(int fd, const sockaddr *address, socklen_t length, int timeoutMs, IpcError *error,
                   const std::string &what) {
    // The old flags are kept so they can be put back: only the connect runs non-blocking, while
    // the handle's later reads and writes count on a blocking socket.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int code = 0;
    if (::connect(fd, address, length) != 0) {
        code = errno;
        if (code == EINPROGRESS || code == EAGAIN) {
            // Being writable only means the attempt has ended. SO_ERROR tells how, and overwrites
            // code with 0 on success or with the reason for the failure.
            socklen_t size = sizeof code;
            if (!waitReady(fd, POLLOUT, timeoutMs))
                code = ETIMEDOUT;
            else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &size) != 0)
                code = errno;
        }
    }
    ::fcntl(fd, F_SETFL, flags);
    if (code == 0)
        return true;
    // A refused connect, such as on a socket file whose server died, becomes ENOENT so that
    // callers test one code for "nobody serves it"; the text keeps the system's own reason.
    if (error)
        *error = makeError(code == ECONNREFUSED || code == ENOENT ? ENOENT : code, what + ": " + std::strerror(code));
    return false;
}

int connectLocalSocket(const std::string &name, int timeoutMs, IpcError *error) {
    const auto path = detail::endpointOrError("pipe", name, error);
    if (!path)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path->string();
    // The terminating null needs a place too. With Linux's 108-byte sun_path, a path of 107
    // characters fits and one of 108 is refused, which keeps the copy below within the field.
    if (text.size() >= sizeof address.sun_path) {
        if (error)
            *error = makeError(ENAMETOOLONG, "socket path too long: " + text);
        return -1;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) {
        if (error)
            *error = errnoError("socket");
        return -1;
    }
    if (!connectWithin(socket.get(), reinterpret_cast<sockaddr *>(&address), sizeof address, timeoutMs, error,
                       "pipe " + name))
        return -1;
    return socket.release();
}

int connectTcpSocket(const IpcPath &target, int timeoutMs, IpcError *error) {
    const auto port = pipePort(target.name);
    if (!port) {
        if (error)
            *error = makeError(ENOTSUP, "pipe " + target.name + " has no TCP port ([IPC] \"Pipe " + target.name +
                                            " Port\") for other computers");
        return -1;
    }
    const auto host = lookupHostNow(target.host, error);
    if (!host)
        return -1;
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (host->protocol() == QAbstractSocket::IPv4Protocol) {
        auto *in = reinterpret_cast<sockaddr_in *>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(*port);
        // Qt returns the IPv4 address as a number in host byte order, so it needs htonl; the IPv6
        // bytes below are already in network order and are copied as they are.
        in->sin_addr.s_addr = htonl(host->toIPv4Address());
        length = sizeof *in;
    } else {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(*port);
        const Q_IPV6ADDR bytes = host->toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
        length = sizeof *in6;
    }
    Socket socket(::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) {
        if (error)
            *error = errnoError("socket");
        return -1;
    }
    if (!connectWithin(socket.get(), reinterpret_cast<sockaddr *>(&storage), length, timeoutMs, error,
                       "pipe " + target.name + " on " + target.host))
        return -1;
    return socket.release();
}

// The counterpart for a plain descriptor, without an event loop. It takes exactly one byte, so
// data the server sends right behind the greeting stays for the first read().
bool readGreeting(int fd, const std::string &name, int timeoutMs, IpcError *error) {
    char greeting = 0;
    ssize_t got = -1;
    if (waitReady(fd, POLLIN, timeoutMs)) {
        do
            got = ::recv(fd, &greeting, 1, 0);
        while (got < 0 && errno == EINTR);
    }
    // got is 1 when the server answered, 0 when it closed without a word, and -1 on a time-out or
    // error; the last two are reported alike as ECONNRESET.
    if (got == 1 && greeting == kPipeAccepted)
        return true;
    if (error)
        *error = got == 1 ? makeError(EBUSY, "pipe " + name + " is busy")
                          : makeError(ECONNRESET, "pipe " + name + ": the server did not answer");
    return false;
}

} // namespace

std::unique_ptr<PipeHandle> PipeHandle::open(const std::string &path, Access access, IpcError *error, int timeoutMs) {
    const auto target = pipeTarget(path, error);
    if (!target)
        return nullptr;
    const bool local = target->scope == IpcPath::Scope::ThisComputer;
    Socket socket(local ? connectLocalSocket(target->name, timeoutMs, error)
                        : connectTcpSocket(*target, timeoutMs, error));
    if (socket.get() < 0 || !readGreeting(socket.get(), target->name, timeoutMs, error))
        return nullptr;
    // Splits milliseconds into seconds and microseconds: 5000 gives 5 and 0, while 2500 would give
    // 2 and 500000. This limit is what makes a blocked send() in write() return.
    const timeval limit{kPipeWriteTimeoutMs / 1000, (kPipeWriteTimeoutMs % 1000) * 1000};
    ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    // The constructor is private, so std::make_unique cannot call it. Handles are created only
    // here, with a connected and greeted descriptor.
    return std::unique_ptr<PipeHandle>(new PipeHandle(socket.release(), access));
}

// Other threads must have finished with the handle by now, since the system may give the same
// number to the next file opened.
PipeHandle::~PipeHandle() { ::close(fd_); }

// Zero is kept for "nothing came in time", so the end of the stream, where recv() itself returns
// 0, is turned into -1 with EPIPE. For the same reason size must be above 0.
long PipeHandle::read(char *buffer, std::size_t size, int waitMs, IpcError *error) {
    if (access_ != Access::Read) {
        if (error)
            *error = makeError(EBADF, "pipe handle opened for writing");
        return -1;
    }
    pollfd p{fd_, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&p, 1, waitMs);
    while (ready < 0 && errno == EINTR);
    if (ready == 0)
        return 0;
    ssize_t got;
    do
        got = ::recv(fd_, buffer, size, 0);
    while (got < 0 && errno == EINTR);
    if (got > 0)
        return static_cast<long>(got);
    if (error)
        *error = got == 0 ? makeError(EPIPE, "pipe closed") : errnoError("read pipe");
    return -1;
}

// A size of 0 succeeds without touching the socket. The time limit applies to each send(), not to
// the whole call, and a failure may come after part of the data has left.
bool PipeHandle::write(const char *data, std::size_t size, IpcError *error) {
    if (access_ != Access::Write) {
        if (error)
            *error = makeError(EBADF, "pipe handle opened for reading");
        return false;
    }
    while (size > 0) {
        // Without MSG_NOSIGNAL, writing to a closed pipe would raise SIGPIPE, which by default
        // ends the program.
        const ssize_t sent = ::send(fd_, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0) {
            // Folds the system's variants into the codes callers test: EAGAIN when the time ran
            // out and EPIPE when the server is gone, also after a reset.
            const int code = errno == EWOULDBLOCK ? EAGAIN : errno == ECONNRESET ? EPIPE : errno;
            if (error)
                *error = makeError(code, std::string("write pipe: ") + std::strerror(errno));
            return false;
        }
        // send() may take only part of the data: if 6 of 10 bytes went, data moves on by 6 and the
        // loop sends the other 4.
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Leaves the descriptor open; a read() blocked in poll() wakes, gets 0 from recv() once no data is
// left, and returns -1 with EPIPE.
void PipeHandle::shutdown() { ::shutdown(fd_, SHUT_RDWR); }

} // namespace orvessa::ipc
