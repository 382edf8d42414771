#pragma once
// The I/O server's events by DDE: a hot link to service "IOServer", topic "Event", item
// "Exception". While the server is not there (or goes) the link is tried again every few
// seconds, since no notice says when it comes.
#include "common/dde/dde_conversation.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <string>

namespace eventmgr {

class ExceptionLink : public DDEConversation {
public:
    using Receiver = std::function<void(const std::string &text)>;
    explicit ExceptionLink(Receiver receiver) : receiver_(std::move(receiver)) {}

    // Connects and starts the hot link; true when both were done.
    bool Link();
    void OnAdviseData(DDETransaction &t) override;

private:
    Receiver receiver_;
};

class EventSource : public QObject {
public:
    static constexpr int kRetryMs = 3000;

    explicit EventSource(ExceptionLink::Receiver receiver, QObject *parent = nullptr);
    ~EventSource() override;
    bool Linked() const;

private:
    void Retry();

    ExceptionLink *link_; // the DDE application owns it
    QTimer retry_;
};

} // namespace eventmgr
