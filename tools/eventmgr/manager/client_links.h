#pragma once
// The ways stations reach the event manager: the pipe pairs "readpipe<N>" (the station
// writes) and "writepipe<N>" (the station reads), N = 0..9, one station each; and in TCP/IP
// mode datagrams on the event manager's port, where the I/O server's event texts arrive too.
// Each station is known by where it speaks from: its pipe pair, or its address and port.
#include "common/ex_command_scanner.h"
#include "platform/ipc/datagram.h"
#include "platform/ipc/pipe.h"

#include <QHostAddress>
#include <QObject>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eventmgr {

// The most a station's command may hold here: a comment of 255 characters and the rest.
inline constexpr std::size_t kMaxReceivedCommand = 1024;

struct ClientId {
    int pipe = -1;          // the pipe pair, or -1 for a datagram station
    QHostAddress host;      // a datagram station's address and port
    quint16 port = 0;

    bool operator==(const ClientId &other) const {
        return pipe == other.pipe && (pipe >= 0 || (host == other.host && port == other.port));
    }
    // "pipe3", "udp:127.0.0.1:40123".
    std::string Text() const;
    static std::optional<ClientId> FromText(const std::string &text);
};

class PipePair;

class ClientLinks : public QObject {
    Q_OBJECT
public:
    static constexpr int kPipePairs = 10;

    explicit ClientLinks(QObject *parent = nullptr);
    ~ClientLinks() override;

    // Offers the pipe pairs; false (with the reason) when none could be offered.
    bool ListenPipes(std::string *why);
    // TCP/IP mode: listens on [IPC] "Event Manager Port"; event texts are taken only from
    // ioServer, commands only from the allowed station addresses (loopback, and those of
    // [Event Manager] "Client Addresses").
    bool ListenDatagrams(const QHostAddress &ioServer, std::string *why);
    quint16 DatagramPort() const;

    // Sends a command: on a pipe followed by its zero byte, by datagram alone. False when the
    // station is not there.
    bool SendCommand(const ClientId &to, const std::string &command);
    // Sends the bytes exactly as they are (test mode's scripted and malformed texts).
    bool Send(const ClientId &to, const std::string &bytes);
    // Waits (a little) until what was written to the pipe stations has left.
    void Flush();
    // The pipe pairs with a station on both ends.
    std::vector<ClientId> ConnectedPipes() const;

signals:
    void commandReceived(const eventmgr::ClientId &from, const std::string &command);
    void eventTextReceived(const std::string &text);
    // A pipe station closed its pipes.
    void clientGone(const eventmgr::ClientId &who);

private:
    void readDatagram(const orvessa::ipc::Datagram &datagram);
    bool allowedStation(const QHostAddress &address) const;

    std::array<std::unique_ptr<PipePair>, kPipePairs> pipes_;
    std::unique_ptr<orvessa::ipc::DatagramSocket> datagrams_;
    QHostAddress ioServer_;
    std::vector<QHostAddress> stations_;
    orvessa::ExCommandScanner datagramCommands_{kMaxReceivedCommand};
};

} // namespace eventmgr

Q_DECLARE_METATYPE(eventmgr::ClientId)
