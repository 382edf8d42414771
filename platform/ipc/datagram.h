#pragma once
// UDP datagram sockets for TCP/IP mode: the I/O server's command port, the event manager's
// port. A receiver records each sender's address and port, so that senders can be checked.
#include "platform/ipc/ipc_error.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <memory>
#include <string>

class QUdpSocket;

namespace orvessa::ipc {

struct Datagram {
    QByteArray data;
    QHostAddress sender;
    quint16 senderPort = 0;
};

class DatagramSocket : public QObject {
    Q_OBJECT
public:
    explicit DatagramSocket(QObject *parent = nullptr);
    ~DatagramSocket() override;

    // Listens on port at [IPC] "Bind Address" (loopback by default); port 0 takes a free one.
    bool bind(quint16 port);
    // For a socket that only sends: a free port on every local IPv4 address, so datagrams
    // can leave for any computer and no listener's port is ever taken.
    bool bindForSending();
    bool isBound() const;
    quint16 localPort() const;

    // Sends one datagram; false with lastError when the system refused it (EWOULDBLOCK while
    // the send buffer is full, EIO otherwise). Sending to a port nobody listens on is not an
    // error (UDP tells nothing) and never waits.
    bool sendTo(const QHostAddress &host, quint16 port, const QByteArray &data);
    // As sendTo, with host a dotted address or a name looked up now.
    bool sendToHost(const std::string &host, quint16 port, const QByteArray &data);

    const IpcError &lastError() const { return error_; }

signals:
    void datagramReceived(const orvessa::ipc::Datagram &datagram);

private:
    void readPending();

    std::unique_ptr<QUdpSocket> socket_;
    IpcError error_;
};

} // namespace orvessa::ipc
