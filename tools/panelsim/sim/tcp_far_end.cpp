/*
 * Serves one TCP client on loopback and passes its bytes to and from the FarEnd base. A connection
 * comes in through accept(), which replaces the client before it. Received bytes go from readyRead
 * through readAvailable() to deliver(), and send() queues output whose progress bytesWritten
 * reports through drained(). client_ is the state all of this shares: null means nobody is
 * connected, and a socket that no longer equals it is not served any more.
 */
#include "tools/panelsim/sim/tcp_far_end.h"

namespace panelsim {

TcpFarEnd::TcpFarEnd(quint16 port) {
    QObject::connect(&server_, &QTcpServer::newConnection, [this] { accept(); });
    listen(port);
}

TcpFarEnd::~TcpFarEnd() { drop(); }

// When the server already listens this answers true and keeps its port, whatever port was asked
// for. port_ is read back from the server because a request for port 0 gets its number only there,
// and it keeps that number after stopListening().
bool TcpFarEnd::listen(quint16 port) {
    if (server_.isListening())
        return true;
    if (!server_.listen(QHostAddress::LocalHost, port))
        return false;
    port_ = server_.serverPort();
    return true;
}

void TcpFarEnd::stopListening() {
    server_.close();
    drop();
}

void TcpFarEnd::accept() {
    // With several connections pending, each pass drops the one before, so the newest stays.
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        drop();
        client_ = socket;
        ++connections_;
        socket->setReadBufferSize(kReadBuffer);
        QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { readAvailable(socket); });
        QObject::connect(socket, &QTcpSocket::bytesWritten, [this] { drained(); });
        QObject::connect(socket, &QTcpSocket::disconnected, [this, socket] {
            if (client_ == socket)
                client_ = nullptr;
            socket->deleteLater();
        });
    }
}

void TcpFarEnd::readAvailable(QTcpSocket *socket) {
    // The receiver may hold reading or drop the connection between two pieces.
    while (isReading() && client_ == socket && socket->bytesAvailable() > 0) {
        const QByteArray bytes = socket->read(static_cast<qint64>(kReadChunk));
        deliver(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
}

void TcpFarEnd::readingChanged() {
    // Bytes already in the socket's buffer announce themselves no more: fetch them, from the
    // event loop rather than inside whoever took reading up again.
    if (isReading() && client_)
        QMetaObject::invokeMethod(
            client_, [this, socket = client_] { readAvailable(socket); }, Qt::QueuedConnection);
}

bool TcpFarEnd::send(std::string_view bytes) {
    if (!isConnected())
        return false;
    return client_->write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

std::size_t TcpFarEnd::pending() const { return client_ ? static_cast<std::size_t>(client_->bytesToWrite()) : 0; }

bool TcpFarEnd::isConnected() const { return client_ && client_->state() == QAbstractSocket::ConnectedState; }

void TcpFarEnd::drop() {
    if (!client_)
        return;
    QTcpSocket *socket = client_;
    client_ = nullptr;
    // Signals are cut before abort(), which would otherwise emit disconnected into the handler set
    // in accept(). Deletion waits for the event loop because drop() may be called from deliver(),
    // while readAvailable() still uses this socket.
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}

} // namespace panelsim
