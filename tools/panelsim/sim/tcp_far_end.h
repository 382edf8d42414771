#pragma once
// The terminal-server side of a TCP panel link: listens on loopback and serves one connection
// at a time (a newer connection replaces the older, as a terminal server's port does).
#include "tools/panelsim/sim/far_end.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace panelsim {

class TcpFarEnd : public FarEnd {
public:
    // Bytes the socket takes in ahead of the simulator; while reading is held, the sender is
    // held back once they are there.
    static constexpr qint64 kReadBuffer = 64 * 1024;

    // Listens at once on 127.0.0.1; port 0 takes any free port.
    explicit TcpFarEnd(quint16 port = 0);
    ~TcpFarEnd() override;

    bool listen(quint16 port);
    // Stops listening and drops the connection: the far end is gone.
    void stopListening();
    quint16 port() const { return port_; }
    bool isListening() const { return server_.isListening(); }
    // Connections accepted so far.
    int connectionCount() const { return connections_; }

    bool send(std::string_view bytes) override;
    std::size_t pending() const override;
    bool isConnected() const override;
    void drop() override;
    std::string describe() const override { return "127.0.0.1:" + std::to_string(port_); }

private:
    void readingChanged() override;
    void accept();
    void readAvailable(QTcpSocket *socket);

    QTcpServer server_;
    QTcpSocket *client_ = nullptr; // owned by the server until dropped
    quint16 port_ = 0;
    int connections_ = 0;
};

} // namespace panelsim
