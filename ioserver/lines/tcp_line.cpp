/*
 * Carries a port's bytes over a TCP connection and tells the port when it opens, gets data or
 * fails. open only starts an attempt; the outcome arrives later through onConnected, or through
 * onError and onDisconnected, which both lead to endAttempt. failureNoticed_ lets one failure per
 * attempt be reported, and wasConnected_ decides whether it counts as a lost link or a failed
 * connection. Failures are delivered from the event loop, with attempt_ marking which attempt they
 * belong to.
 */
#include "ioserver/lines/tcp_line.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QHostAddress>
#include <QMetaObject>

namespace orvessa {

TcpLine::TcpLine(std::string host, quint16 port, std::size_t readBufferSize) : host_(std::move(host)), port_(port) {
    socket_.setReadBufferSize(static_cast<qint64>(readBufferSize));
    QObject::connect(&socket_, &QTcpSocket::connected, [this] { onConnected(); });
    QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { notifyData(); });
    QObject::connect(&socket_, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError e) { onError(e); });
    QObject::connect(&socket_, &QTcpSocket::disconnected, [this] { onDisconnected(); });
}

TcpLine::~TcpLine() {
    // Leaving quietly: the port is going, nobody is left to tell.
    QObject::disconnect(&socket_, nullptr, nullptr, nullptr);
    socket_.abort();
}

// Returns true when an attempt is running or the link is up, so true does not mean connected. The
// flags are reset before connecting because a signal may come from inside connectToHost.
bool TcpLine::open() {
    if (socket_.state() != QAbstractSocket::UnconnectedState)
        return true;
    ++attempt_;
    wasConnected_ = false;
    failureNoticed_ = false;
    const QString host = QString::fromStdString(host_);
    QHostAddress address;
    // A literal address goes to Qt as an address and needs no name lookup; anything else is
    // resolved first.
    if (address.setAddress(host))
        socket_.connectToHost(address, port_);
    else
        socket_.connectToHost(host, port_);
    // False when onError already ran during the call; its report still follows from the event
    // loop.
    return !failureNoticed_;
}

void TcpLine::close() {
    failureNoticed_ = true; // a close asked for is no failure
    // Aborting a live connection signals disconnected, so the flag above must be set first or
    // onDisconnected would report a loss.
    socket_.abort();
}

bool TcpLine::isOpening() const {
    const auto state = socket_.state();
    return state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState;
}

bool TcpLine::send(std::string_view bytes) {
    if (!isOpen()) {
        errorText_ = "Socket is not connected";
        return false;
    }
    const qint64 written = socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (written != static_cast<qint64>(bytes.size())) {
        errorText_ = socket_.errorString().toStdString();
        return false;
    }
    return true;
}

std::size_t TcpLine::pending() const { return static_cast<std::size_t>(socket_.bytesToWrite()); }

std::string TcpLine::receive(std::size_t maxBytes) {
    const QByteArray bytes = socket_.read(static_cast<qint64>(maxBytes));
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::size_t TcpLine::available() const { return static_cast<std::size_t>(socket_.bytesAvailable()); }

void TcpLine::flush() { socket_.flush(); }

std::string TcpLine::describe() const { return host_ + ":" + std::to_string(port_); }

void TcpLine::onConnected() {
    wasConnected_ = true;
    // Keep-alive probes find a link whose far end vanished without closing it.
    socket_.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    const int fd = static_cast<int>(socket_.socketDescriptor());
    // The descriptor is -1 when the socket has none to give.
    if (fd >= 0) {
        const int idle = kKeepAliveIdleSeconds, interval = kKeepAliveIntervalSeconds, probes = kKeepAliveProbes;
        const unsigned unacknowledged = kUnacknowledgedLimitMs;
        // A silent dead link is given up after about 30 + 3 * 10 = 60 seconds. The user time-out
        // covers unsent or unacknowledged output and is in milliseconds, unlike the other three.
        setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
        setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
        setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
        setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledged, sizeof unacknowledged);
    }
    notifyOpened();
}

// When the far end closes, Qt signals an error and then disconnected; the first to arrive sets
// failureNoticed_ and the other is ignored.
void TcpLine::onError(QAbstractSocket::SocketError error) {
    if (failureNoticed_)
        return;
    errorText_ = socket_.errorString().toStdString();
    LineFault fault = LineFault::ConnectFailed;
    if (wasConnected_)
        fault = LineFault::Lost;
    else if (error == QAbstractSocket::HostNotFoundError)
        fault = LineFault::LookupFailed;
    endAttempt(fault, errorText_);
}

void TcpLine::onDisconnected() {
    if (failureNoticed_ || !wasConnected_)
        return;
    errorText_ = "The remote host closed the connection";
    endAttempt(LineFault::Lost, errorText_);
}

// The reason is copied into the queued call because errorText_ may change before it runs.
void TcpLine::endAttempt(LineFault fault, const std::string &reason) {
    failureNoticed_ = true;
    // The socket is reset from the event loop: Qt may still be inside its own notification.
    QMetaObject::invokeMethod(&socket_, [this, fault, reason, attempt = attempt_] {
        // If open has started attempt 2 before the report of attempt 1 runs, 1 != 2 and the new
        // connection is left alone.
        if (attempt != attempt_)
            return;
        // Resetting before the report leaves the socket unconnected, so the listener can call open
        // at once.
        socket_.abort();
        notifyFailed(fault, reason);
    }, Qt::QueuedConnection);
}

} // namespace orvessa
