/*
 * Listens on one named pipe and hands what arrives to the receiver line by line, while Write sends
 * lines back over the same connection. Listen must succeed before a connection can come. A newer
 * connection replaces the one held, and bytes that have no newline yet wait in pending_.
 */
#include "tools/eventmgr/manager/control_channel.h"

#include <QIODevice>
#include <QLocalSocket>

namespace eventmgr {

ControlChannel::ControlChannel(LineReceiver receiver, QObject *parent)
    : QObject(parent), receiver_(std::move(receiver)) {
    connect(&server_, &orvessa::ipc::PipeServer::newConnection, this, [this] { Take(); });
}

ControlChannel::~ControlChannel() = default;

bool ControlChannel::Listen(const std::string &pipe, std::string *why) {
    if (server_.listen(pipe))
        return true;
    if (why)
        *why = server_.lastError().text;
    return false;
}

void ControlChannel::Take() {
    auto next = server_.nextPendingConnection();
    if (!next)
        return;
    if (connection_) {
        // Its signals are cut first, as a late readyRead would make Read drain the new connection;
        // release leaves the deletion to deleteLater alone.
        connection_->disconnect();
        connection_.release()->deleteLater();
    }
    connection_ = std::move(next);
    connect(connection_.get(), &QIODevice::readyRead, this, [this] { Read(); });
}

void ControlChannel::Read() {
    pending_ += connection_->readAll().toStdString();
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        const std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        receiver_(line);
    }
}

void ControlChannel::Write(const std::string &line) {
    if (connection_)
        connection_->write((line + "\n").c_str());
}

void ControlChannel::Flush() {
    if (auto *local = qobject_cast<QLocalSocket *>(connection_.get()))
        local->waitForBytesWritten(1000);
}

} // namespace eventmgr
