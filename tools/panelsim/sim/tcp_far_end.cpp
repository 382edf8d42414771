#include "tools/panelsim/sim/tcp_far_end.h"

namespace panelsim {

TcpFarEnd::TcpFarEnd(quint16 port) {
    QObject::connect(&server_, &QTcpServer::newConnection, [this] { accept(); });
    listen(port);
}

TcpFarEnd::~TcpFarEnd() { drop(); }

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
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        drop();
        client_ = socket;
        ++connections_;
        QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
            const QByteArray bytes = socket->readAll();
            deliver(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        });
        QObject::connect(socket, &QTcpSocket::disconnected, [this, socket] {
            if (client_ == socket)
                client_ = nullptr;
            socket->deleteLater();
        });
    }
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
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}

} // namespace panelsim
