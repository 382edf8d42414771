#pragma once
// A TCP stream to a panel network's terminal server, through QTcpSocket.
#include "ioserver/lines/port_line.h"

#include <QTcpSocket>

namespace orvessa {

class TcpLine : public PortLine {
public:
    // A far end that vanishes without closing (power cut, cable pulled) is found within about a
    // minute: keep-alive probes start after this much silence, this far apart, this many times;
    // and output the far end never acknowledges fails the link after kUnacknowledgedLimitMs.
    static constexpr int kKeepAliveIdleSeconds = 30;
    static constexpr int kKeepAliveIntervalSeconds = 10;
    static constexpr int kKeepAliveProbes = 3;
    static constexpr unsigned kUnacknowledgedLimitMs = 60000;

    // host: a dotted address or a host name; readBufferSize bounds what is held between reads.
    TcpLine(std::string host, quint16 port, std::size_t readBufferSize);
    ~TcpLine() override;

    bool open() override;
    void close() override;
    bool isOpen() const override { return socket_.state() == QAbstractSocket::ConnectedState; }
    bool isOpening() const override;

    bool send(std::string_view bytes) override;
    std::size_t pending() const override;
    std::string receive(std::size_t maxBytes) override;
    std::size_t available() const override;
    void flush() override;

    std::string errorText() const override { return errorText_; }
    std::string describe() const override;

private:
    void onConnected();
    void onError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void endAttempt(LineFault fault, const std::string &reason);

    std::string host_;
    quint16 port_;
    QTcpSocket socket_;
    std::string errorText_;
    bool wasConnected_ = false; // the current attempt reached the host
    bool failureNoticed_ = false;
    unsigned attempt_ = 0; // a late failure report of an earlier attempt is dropped
};

} // namespace orvessa
