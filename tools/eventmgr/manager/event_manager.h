#pragma once
// The event-manager stand-in: it takes the I/O server's events, keeps them in the alert,
// history and comment tables, and tells every registered station of them ("ab_add"); it
// takes the stations' requests ("ackreq", "ab_clrreq", "commentreq"), stores them and tells
// every station what it accepted ("ack", "ab_clear", "comment"); it answers and sends the
// keep-alive "aa_control", and says "serverstop" when it stops. Stations register with
// "clientstart" and leave with "clientstop" (or by closing their pipes).
//
// Test mode adds a control pipe, one line each way: in, "send <station|all> <bytes>" (any
// bytes, malformed ones too), "event <text>" (as if from the I/O server), "kill-at <point>"
// and "stop"; out, "got <station> <command>", "sent <station> <command>", "event <handle>
// <text>" and "station <start|stop|gone> <station> <name>". Bytes are escaped
// (control_text.h); stations are named "pipe<N>" or "udp:<address>:<port>".
#include "tools/eventmgr/manager/client_links.h"
#include "tools/eventmgr/manager/event_store.h"

#include <QObject>
#include <QTimer>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace orvessa {
struct ExCommand;
}

namespace eventmgr {

class EventSource;
class ControlChannel;

struct ManagerOptions {
    int keepAliveMs = 30000;
    int spoolCheckMs = 2000;
    std::string controlPipe; // test mode: the control pipe's name; empty: none
};

struct Station {
    ClientId id;
    std::string name;
    std::int64_t priorityMask = 0;
};

class EventManager : public QObject {
public:
    explicit EventManager(ManagerOptions options, QObject *parent = nullptr);
    ~EventManager() override;

    // Offers the pipes (and the datagram port in TCP/IP mode), links to the I/O server's
    // events, and completes what an earlier run left. False with the reason when no station
    // could reach it.
    bool Start(std::string *why);
    // A clean stop: "serverstop" to every station, and the pipes emptied.
    void Stop();

    // An event text from the I/O server. While the tables do not answer, events wait here in
    // order (at most kMaxWaitingEvents, the oldest go first) and are stored and announced once
    // they do: a station cannot show an event whose response it cannot read either.
    void TakeEvent(const std::string &text);
    static constexpr std::size_t kMaxWaitingEvents = 10000;
    static constexpr int kWaitingRetryMs = 3000;
    std::size_t WaitingEvents() const { return waiting_.size(); }
    const std::vector<Station> &Stations() const { return stations_; }
    EventStore &Store() { return store_; }
    ClientLinks &Links() { return links_; }

private:
    void TakeCommand(const ClientId &from, const std::string &text);
    void Act(const ClientId &from, const orvessa::ExCommand &command);
    void Register(const ClientId &from, const orvessa::ExCommand &command);
    void Unregister(const ClientId &who, const char *how);
    void Broadcast(const std::string &command);
    void SendTo(const ClientId &to, const std::string &command);
    void KeepAlive();
    std::string Command(int verb, const std::string &handle, const std::string &text1 = {}) const;
    std::string AddCommand(const std::string &handle, const std::string &eventText) const;
    void ControlLine(const std::string &line);
    // Stores and announces one event; false when the tables did not answer.
    bool StoreEvent(const std::string &text);
    void StoreWaitingEvents();
    void Record(const std::string &line);

    ManagerOptions options_;
    ClientLinks links_;
    EventStore store_;
    std::unique_ptr<EventSource> source_;
    std::unique_ptr<ControlChannel> control_;
    std::vector<Station> stations_;
    std::string serverName_;
    QTimer keepAlive_, spool_, waitingRetry_;
    std::deque<std::string> waiting_;
    std::size_t droppedWaiting_ = 0;
    bool tcpIp_ = false;
};

} // namespace eventmgr
