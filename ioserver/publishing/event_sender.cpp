/*
 * Sends an event text at once when the address is literal or resolved, and otherwise queues it
 * while one look-up runs. Send starts the look-up; lookupAnswered then either drains the queue in
 * order or hands over to lookupFailed, whose timer leads through retryDue to the next look-up.
 * state_ and waitingToRetry_ together keep a second look-up from starting, and generation_ ties an
 * answer to the address it was asked for.
 */
#include "ioserver/publishing/event_sender.h"

#include "ioserver/publishing/notices.h"
#include "ioserver/lines/traffic_display.h"
#include "platform/ipc/host_lookup.h"
#include "platform/ipc/ipc_settings.h"

#include <cerrno>

namespace orvessa {

EventSender::EventSender(ServerNotices &notices, std::function<TrafficDisplay *()> traffic, QObject *parent)
    : QObject(parent), notices_(notices), traffic_(std::move(traffic)),
      socket_(std::make_unique<ipc::DatagramSocket>()), port_(ipc::eventManagerPort()) {
    retryTimer_.setSingleShot(true);
    retryTimer_.setInterval(kLookupRetryMs);
    connect(&retryTimer_, &QTimer::timeout, this, [this] { retryDue(); });
}

EventSender::~EventSender() { reportDropped(); }

void EventSender::Send(const std::string &text, const std::string &address) {
    if (address != address_)
        useAddress(address);
    if (literal_ || state_ == Resolved) {
        sendNow(text);
        return;
    }
    hold(text);
    if (state_ == Idle && !waitingToRetry_)
        startLookup();
}

void EventSender::useAddress(const std::string &address) {
    // Must come before address_ changes, since the log line names the old address.
    reportDropped();
    address_ = address;
    // An answer still under way for the old address now fails the comparison in lookupAnswered.
    ++generation_;
    retryTimer_.stop();
    waitingToRetry_ = false;
    failureShown_ = false;
    state_ = Idle;
    host_ = QHostAddress();
    literal_ = host_.setAddress(QString::fromStdString(address));
    if (!literal_)
        host_.clear();
}

void EventSender::sendNow(const std::string &text) {
    // No copy is made: bytes borrows the text's memory, which has to stay valid until sendTo
    // returns.
    const QByteArray bytes = QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()));
    if (socket_->sendTo(host_, port_, bytes)) {
        trace("", text);
        return;
    }
    const ipc::IpcError &error = socket_->lastError();
    // The socket could not take the datagram just now, which says nothing about the address, so no
    // box is shown and the host stays resolved.
    if (error.code == EWOULDBLOCK)
        return;
    notices_.Show(error.text, "Send Failed");
    trace("FAILED- ", text);
    // A name is looked up again for the next event: the computer may have moved.
    if (!literal_ && state_ == Resolved)
        state_ = Idle;
}

void EventSender::hold(const std::string &text) {
    // The 1001st event pushes out the first, so the newest 1000 stay.
    if (held_.size() == kMaxHeldEvents) {
        held_.pop_front();
        ++dropped_;
    }
    held_.push_back(text);
}

void EventSender::startLookup() {
    state_ = LookupPending;
    ++lookups_;
    const unsigned generation = generation_;
    ipc::lookupHostLater(address_, this, [this, generation](const auto &host, const auto &error) {
        lookupAnswered(generation, host, error);
    });
}

void EventSender::lookupAnswered(unsigned generation, const std::optional<QHostAddress> &host,
                                 const ipc::IpcError &error) {
    if (generation != generation_ || state_ != LookupPending)
        return;
    reportDropped();
    if (!host) {
        lookupFailed(error);
        return;
    }
    host_ = *host;
    // Set before the loop, as sendNow goes back to Idle only from Resolved.
    state_ = Resolved;
    failureShown_ = false;
    ServerNotices::Log("the event manager " + address_ + " is at " + host_.toString().toStdString());
    std::deque<std::string> waiting;
    waiting.swap(held_);
    for (const std::string &text : waiting)
        sendNow(text);
}

void EventSender::lookupFailed(const ipc::IpcError &error) {
    state_ = Idle;
    const std::string text = error.text + "\nError on looking up address.";
    // The box comes once for a run of failures; a found host or a new address arms it again.
    if (!failureShown_)
        notices_.Show(text, "Error");
    else
        ServerNotices::Log("[Error] " + error.text + " (looked up again; " + std::to_string(held_.size()) +
                           " events held)");
    failureShown_ = true;
    waitingToRetry_ = true;
    retryTimer_.start();
}

void EventSender::retryDue() {
    waitingToRetry_ = false;
    // With nothing held no look-up starts; the next Send does it, now that waitingToRetry_ is
    // down.
    if (!held_.empty() && state_ == Idle)
        startLookup();
}

void EventSender::reportDropped() {
    if (dropped_ == 0)
        return;
    ServerNotices::Log(std::to_string(dropped_) + " events dropped, the oldest first, while the event manager " +
                       address_ + " was looked up (at most " + std::to_string(kMaxHeldEvents) + " are held)");
    dropped_ = 0;
}

// The traffic window, when open, gets the address, " - ", the text and a carriage return.
void EventSender::trace(const char *mark, const std::string &text) {
    if (TrafficDisplay *display = traffic_ ? traffic_() : nullptr) {
        display->AppendTraffic(1, mark + host_.toString().toStdString() + " - " + text);
        display->AppendTraffic(1, "\r");
    }
}

} // namespace orvessa
