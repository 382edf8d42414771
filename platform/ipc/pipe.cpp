#include "platform/ipc/pipe.h"

#include "platform/ipc/dispose_later.h"
#include "platform/ipc/host_lookup.h"
#include "platform/ipc/ipc_path.h"
#include "platform/ipc/ipc_settings.h"
#include "platform/ipc/unix_socket.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <cerrno>

namespace orvessa::ipc {

PipeServer::PipeServer(QObject *parent) : QObject(parent) {}

PipeServer::~PipeServer() { close(); }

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
    QLocalServer::removeServer(socketPath); // left by a server that died; we hold the lock
    local_ = std::make_unique<QLocalServer>();
    if (!local_->listen(socketPath)) {
        error_ = makeError(EADDRINUSE, "pipe " + name + ": " + local_->errorString().toStdString());
        close();
        return false;
    }
    connect(local_.get(), &QLocalServer::newConnection, this, &PipeServer::newConnection);
    if (!listenTcp(name)) {
        const IpcError tcpError = error_;
        close();
        error_ = tcpError;
        return false;
    }
    return true;
}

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
    connect(tcp_.get(), &QTcpServer::newConnection, this, &PipeServer::newConnection);
    return true;
}

void PipeServer::close() {
    if (local_)
        local_->close(); // removes the socket file
    if (tcp_)
        tcp_->close();
    detail::disposeLater(local_);
    detail::disposeLater(tcp_);
    lock_.release();
}

bool PipeServer::isListening() const { return local_ && local_->isListening(); }

quint16 PipeServer::tcpPort() const { return tcp_ ? tcp_->serverPort() : 0; }

std::unique_ptr<QIODevice> PipeServer::nextPendingConnection() {
    QIODevice *next = nullptr;
    if (local_ && local_->hasPendingConnections())
        next = local_->nextPendingConnection();
    else if (tcp_ && tcp_->hasPendingConnections())
        next = tcp_->nextPendingConnection();
    if (next)
        next->setParent(nullptr); // ownership passes to the caller
    return std::unique_ptr<QIODevice>(next);
}

namespace {

std::unique_ptr<QIODevice> connectLocal(const std::string &name, IpcError *error, int timeoutMs) {
    const auto path = detail::endpointOrError("pipe", name, error);
    if (!path)
        return nullptr;
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(QString::fromStdString(path->string()));
    if (socket->waitForConnected(timeoutMs))
        return socket;
    if (error)
        *error = makeError(ENOENT, "pipe " + name + ": " + socket->errorString().toStdString());
    return nullptr;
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
    if (socket->waitForConnected(timeoutMs))
        return socket;
    if (error)
        *error = makeError(ECONNREFUSED, "pipe " + target.name + " on " + target.host + ": " +
                                             socket->errorString().toStdString());
    return nullptr;
}

} // namespace

std::unique_ptr<QIODevice> connectPipe(const std::string &path, IpcError *error, int timeoutMs) {
    const auto target = parseIpcPath(path, "pipe");
    if (!target || target->scope == IpcPath::Scope::Everywhere) {
        if (error)
            *error = makeError(EINVAL, "not a pipe name: " + path);
        return nullptr;
    }
    if (target->scope == IpcPath::Scope::ThisComputer)
        return connectLocal(target->name, error, timeoutMs);
    return connectTcp(*target, error, timeoutMs);
}

} // namespace orvessa::ipc
