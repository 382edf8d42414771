/*
 * Wraps one QUdpSocket for receiving and sending. The socket's readyRead signal runs readPending,
 * which hands each waiting datagram on as datagramReceived, while sends go straight to the socket.
 * The bind and send calls clear error_ before they start, so lastError speaks of the latest of
 * them.
 */
#include "platform/ipc/datagram.h"

#include "platform/ipc/host_lookup.h"
#include "platform/ipc/ipc_settings.h"

#include <QNetworkDatagram>
#include <QPointer>
#include <QUdpSocket>
#include <cerrno>

namespace orvessa::ipc {

DatagramSocket::DatagramSocket(QObject *parent) : QObject(parent), socket_(std::make_unique<QUdpSocket>()) {
    connect(socket_.get(), &QUdpSocket::readyRead, this, &DatagramSocket::readPending);
}

DatagramSocket::~DatagramSocket() = default;

bool DatagramSocket::bind(quint16 port) {
    error_.clear();
    const QHostAddress address = bindAddress();
    if (!socket_->bind(address, port)) {
        // The code is EADDRINUSE whatever the cause; the socket's own text at the end tells the
        // real one.
        error_ = makeError(EADDRINUSE, "bind " + address.toString().toStdString() + ":" + std::to_string(port) + ": " +
                                           socket_->errorString().toStdString());
        return false;
    }
    return true;
}

bool DatagramSocket::bindForSending() {
    error_.clear();
    if (!socket_->bind(QHostAddress::AnyIPv4, 0)) {
        error_ = makeError(EADDRNOTAVAIL, "bind a sending port: " + socket_->errorString().toStdString());
        return false;
    }
    return true;
}

bool DatagramSocket::isBound() const { return socket_->state() == QAbstractSocket::BoundState; }

quint16 DatagramSocket::localPort() const { return socket_->localPort(); }

bool DatagramSocket::sendTo(const QHostAddress &host, quint16 port, const QByteArray &data) {
    error_.clear();
    // A failed write gives -1, so comparing with the size also works for an empty datagram, where
    // 0 == 0 is success.
    if (socket_->writeDatagram(data, host, port) == data.size())
        return true;
    // A full send buffer is the one failure that passes by itself.
    const int code = socket_->error() == QAbstractSocket::TemporaryError ? EWOULDBLOCK : EIO;
    error_ = makeError(code, "send to " + host.toString().toStdString() + ":" + std::to_string(port) + ": " +
                                socket_->errorString().toStdString());
    return false;
}

bool DatagramSocket::sendToHost(const std::string &host, quint16 port, const QByteArray &data) {
    error_.clear();
    const auto address = lookupHostNow(host, &error_);
    // When the look-up fails, sendTo is skipped and the look-up's error stays in error_.
    return address && sendTo(*address, port, data);
}

void DatagramSocket::readPending() {
    // A slot on datagramReceived may delete this object; self then turns null and the loop ends
    // before it touches socket_ again.
    QPointer<DatagramSocket> self(this);
    while (self && socket_->hasPendingDatagrams()) {
        const QNetworkDatagram d = socket_->receiveDatagram();
        if (!d.isValid())
            return;
        emit datagramReceived(Datagram{d.data(), d.senderAddress(), static_cast<quint16>(d.senderPort())});
    }
}

} // namespace orvessa::ipc
