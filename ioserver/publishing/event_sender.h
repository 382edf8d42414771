#pragma once
// Events in TCP/IP mode: each event text leaves as one UDP datagram (without a terminating
// zero) to the event manager at the server address ([Network] "ServerAddress") on the event
// port (123, [IPC] "Event Manager Port"). A dotted address is used as it is. A host name is
// looked up without waiting; meanwhile the events are held in order, at most kMaxHeldEvents
// (the oldest go first, counted in one log line), and go out once the name is found. A failed
// look-up is reported in one box and tried again at most once per kLookupRetryMs.
#include "platform/ipc/datagram.h"
#include "platform/ipc/ipc_error.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvessa {

class ServerNotices;
class TrafficDisplay;

class EventSender : public QObject {
public:
    // What the sender is doing about the address.
    enum State { Idle = 0, LookupPending = 1, Resolved = 2 };

    static constexpr std::size_t kMaxHeldEvents = 1000;
    static constexpr int kLookupRetryMs = 60000;

    // traffic: the server's traffic window when one is open, asked at each send.
    EventSender(ServerNotices &notices, std::function<TrafficDisplay *()> traffic, QObject *parent = nullptr);
    ~EventSender() override;

    // The window's SendEventDatagram: the text to the event manager at the address.
    void Send(const std::string &text, const std::string &address);

    State state() const { return state_; }
    std::size_t HeldEvents() const { return held_.size(); }
    int LookupsStarted() const { return lookups_; }
    // The host part of the event address; null until known.
    const QHostAddress &Host() const { return host_; }
    quint16 Port() const { return port_; }
    // Tests shorten the wait between look-ups.
    void SetLookupRetryMs(int ms) { retryTimer_.setInterval(ms); }

private:
    void useAddress(const std::string &address);
    void sendNow(const std::string &text);
    void hold(const std::string &text);
    void startLookup();
    void lookupAnswered(unsigned generation, const std::optional<QHostAddress> &host, const ipc::IpcError &error);
    void lookupFailed(const ipc::IpcError &error);
    void retryDue();
    void reportDropped();
    void trace(const char *mark, const std::string &text);

    ServerNotices &notices_;
    std::function<TrafficDisplay *()> traffic_;
    std::unique_ptr<ipc::DatagramSocket> socket_;
    quint16 port_;
    std::string address_; // the address text the host belongs to
    bool literal_ = false;
    QHostAddress host_;
    State state_ = Idle;
    std::deque<std::string> held_;
    std::size_t dropped_ = 0;
    unsigned generation_ = 0; // answers of a look-up for an older address are dropped
    int lookups_ = 0;
    bool failureShown_ = false;
    bool waitingToRetry_ = false;
    QTimer retryTimer_;
};

} // namespace orvessa
