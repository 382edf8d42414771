/*
 * Carries frames over a local socket and reports the end of the connection to its owner. Incoming
 * bytes go through reader_, and each completed frame goes to onFrame; send() encodes a frame and
 * writes it as long as the unsent amount stays in bounds. The flag open_ settles how the end is
 * told: whoever clears it first wins, so the socket's several notices lead to one onClosed at
 * most, and to none after close().
 */
#include "platform/dde/channel.h"

#include "platform/dde/endpoint.h"

#include <QLocalSocket>
#include <cstdio>
#include <unistd.h>

namespace orvessa::dde {

Channel::Channel(QLocalSocket *socket, QObject *parent) : QObject(parent), socket_(socket) {
    socket_->setParent(this);
    connect(socket_, &QLocalSocket::readyRead, this, &Channel::readFrames);
    connect(socket_, &QLocalSocket::disconnected, this, [this] { closedByPeer(nullptr); });
    connect(socket_, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError e) {
        if (e != QLocalSocket::PeerClosedError)
            closedByPeer(socket_->errorString().toLocal8Bit().constData());
        else
            closedByPeer(nullptr);
    });
}

Channel::~Channel() {
    if (open_) {
        // Cleared before abort(), whose disconnected signal would otherwise run onClosed from a
        // channel being destroyed.
        open_ = false;
        socket_->flush();
        socket_->abort();
    }
}

bool Channel::send(const wire::Frame &frame) {
    if (!open_ || stalled_)
        return false;
    const std::string bytes = wire::encode(frame);
    if (static_cast<std::size_t>(socket_->bytesToWrite()) + bytes.size() > kMaxUnsentBytes) {
        // A partner that takes nothing (hung, stopped) would have everything held for it.
        stalled_ = true;
        std::fprintf(stderr, "orvessa dde: dropping a connection whose partner takes nothing (%lld bytes waiting)\n",
                     static_cast<long long>(socket_->bytesToWrite()));
        // Queued so that onClosed does not run inside the caller's send(); stalled_ refuses
        // further frames until then.
        QMetaObject::invokeMethod(this, [this] { dropStalledPartner(); }, Qt::QueuedConnection);
        return false;
    }
    return socket_->write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

void Channel::dropStalledPartner() {
    closedByPeer(nullptr);
    socket_->abort();
}

void Channel::flush() {
    if (open_)
        socket_->flush();
}

void Channel::close() {
    if (!open_)
        return;
    open_ = false;
    socket_->flush();
    socket_->abort();
}

bool Channel::peerIsOurUser() const {
    const auto fd = static_cast<int>(socket_->socketDescriptor());
    // A socket that is not connected has no descriptor (-1) and is refused like a foreign peer.
    if (fd < 0 || !endpoint::peerIsUser(fd, getuid())) {
        std::fprintf(stderr, "orvessa dde: refused a connection from a process of another user\n");
        return false;
    }
    return true;
}

void Channel::readFrames() {
    while (open_ && socket_->bytesAvailable() > 0) {
        const QByteArray bytes = socket_->readAll();
        reader_.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        // onFrame may call close(), so open_ is tested before each further frame.
        while (open_) {
            auto frame = reader_.next();
            if (!frame)
                break;
            if (onFrame)
                onFrame(*frame);
        }
        if (reader_.failed()) {
            std::fprintf(stderr, "orvessa dde: dropping a connection: %s\n", reader_.error().c_str());
            socket_->abort();
            closedByPeer(nullptr);
            return;
        }
    }
}

void Channel::closedByPeer(const char *why) {
    if (!open_)
        return;
    // What the peer wrote before it went still belongs to the conversation.
    readFrames();
    // A handler run by readFrames() may have closed the channel, or a broken stream may already
    // have reported the end.
    if (!open_)
        return;
    open_ = false;
    if (why)
        std::fprintf(stderr, "orvessa dde: connection ended: %s\n", why);
    if (onClosed)
        onClosed();
}

} // namespace orvessa::dde
