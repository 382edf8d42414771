/*
 * Keeps one DDE hot link to the I/O server and hands each non-empty event text to the receiver.
 * The constructor tries to link at once; after that a repeating timer tries again, and a tick does
 * nothing while the link stands.
 */
#include "tools/eventmgr/manager/event_source.h"

#include "common/dde/dde_application.h"
#include "common/nstring.h"

#include <cstdio>

namespace eventmgr {

bool ExceptionLink::Link() {
    if (IsConnected())
        return true;
    if (!Connect("IOServer", "Event"))
        return false;
    if (Advise("Exception", true, true)) {
        std::fprintf(stderr, "eventmgr: linked to the I/O server's events\n");
        return true;
    }
    // A conversation without its hot link would still count as connected and stop the retries, so
    // a refused advise drops the connection too.
    DisconnectAll();
    return false;
}

void ExceptionLink::OnAdviseData(DDETransaction &t) {
    t.result = orvessa::dde::kAck;
    if (!t.data)
        return;
    const std::string text = nstring(t.data->bytes.data(), t.data->bytes.size()).Text();
    if (!text.empty() && receiver_)
        receiver_(text);
}

EventSource::EventSource(ExceptionLink::Receiver receiver, QObject *parent)
    : QObject(parent), link_(new ExceptionLink(std::move(receiver))) {
    connect(&retry_, &QTimer::timeout, this, [this] { Retry(); });
    retry_.start(kRetryMs);
    Retry();
}

EventSource::~EventSource() {
    if (DDEApplication::Current())
        delete link_; // leaves the application's list
}

bool EventSource::Linked() const { return link_->IsConnected(); }

void EventSource::Retry() {
    if (!link_->IsConnected())
        link_->Link();
}

} // namespace eventmgr
