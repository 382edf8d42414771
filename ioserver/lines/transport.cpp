/*
 * Queues commands for a port, sends them in batches and matches replies to them. A packet waits in
 * holding_, moves to outstanding_ when sent, and leaves through Settle, which runs its callback
 * with the final state. Service drives this from a regular tick, sending on most ticks and
 * checking time-outs on one per cycle. Numbers rise in sending order, so a reply to a later packet
 * shows that earlier ones were passed over; those are queued again or given up. Packets are owned
 * by whichever queue holds them.
 */
#include "ioserver/lines/transport.h"

#include "ioserver/publishing/services.h"
#include "ioserver/lines/traffic_text.h"
#include "platform/ini/ini.h"

#include <cstdio>

namespace orvessa {

namespace {

constexpr const char *kSection = "IOServer";

// A per-port count replaces the general one unless it is the built-in default.
int portSetting(const std::string &portName, const std::string &key, int builtIn) {
    // With a built-in 4 and a general 8, a per-port 6 gives 6, while a per-port 4 looks unset and
    // gives 8. Zero or less ends as the built-in.
    const int general = ini::profileInt(kSection, key, builtIn);
    const int perPort = ini::profileInt(kSection, portName + key, builtIn);
    const int value = perPort != builtIn ? perPort : general;
    return value > 0 ? value : builtIn;
}

std::string hexNumber(std::uint32_t number, const char *format = "%02X") {
    char text[16];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

} // namespace

const char *PacketStateName(int state) {
    switch (state) {
    case PACKET_NO_MARKER: return "no marker";
    case PACKET_OUTSTANDING: return "outstanding";
    case PACKET_ACCEPTED: return "accepted";
    case PACKET_REJECTED: return "rejected";
    case PACKET_TIMED_OUT: return "timed out";
    case PACKET_LOST: return "lost";
    case PACKET_MARK_D: return "marker D";
    case PACKET_MARK_TILDE: return "marker ~";
    case PACKET_MARK_N: return "marker N";
    case PACKET_MARK_F: return "marker F";
    case PACKET_MARK_L: return "marker L";
    case PACKET_MARK_BANG: return "marker !";
    case PACKET_MARK_PERCENT: return "marker %";
    case PACKET_MARK_X: return "marker X";
    default: return "unknown";
    }
}

TransportSettings TransportSettings::Read(const std::string &portName) {
    TransportSettings settings;
    settings.eventsAtOnce = portSetting(portName, "Events At Once", kDefaultEventsAtOnce);
    settings.eventsSize = portSetting(portName, "Events Size", kDefaultEventsSize);
    settings.showPacketMessages = ini::profileInt(kSection, "Show Packet Messages", 0) != 0;
    const int seconds = ini::profileInt(kSection, "PacketTimeout", kDefaultPacketTimeoutSeconds);
    // The INI value is in seconds, the timers take milliseconds: 10 becomes 10000.
    settings.packetTimeout = static_cast<std::uint32_t>(seconds > 0 ? seconds : kDefaultPacketTimeoutSeconds) * 1000;
    settings.stagedUnbuffering = ini::profileInt(kSection, "Staged Unbuffering", 0) != 0;
    settings.retryPackets = ini::profileInt(kSection, "Retry Packets", 0) != 0;
    settings.eventNumber = ini::profileString(kSection, "Event Number", "10", 3);
    return settings;
}

IOTransport::IOTransport(const std::string &name, const std::optional<ComPortRow> &row)
    : IOTransport(name, row, nullptr) {}

// The Modem base is built first, so portName() is ready when the settings are read.
IOTransport::IOTransport(const std::string &name, const std::optional<ComPortRow> &row,
                         std::unique_ptr<PortLine> line)
    : Modem(name, row, kInputQueueSize, kOutputQueueSize, std::move(line)), settings_(TransportSettings::Read(portName())),
      debug_(IODebugMode()) {}

IOTransport::~IOTransport() = default;

// The counter is read from the INI file and written back for each packet sent, which happens only
// in debug mode.
bool IOTransport::SendPacket(IOPacket &packet) {
    const bool sent = Write(packet.text);
    if (sent && debug_)
        ini::writeProfileString("IO Debug", "Packets Sent",
                                std::to_string(ini::profileInt("IO Debug", "Packets Sent", 0) + 1));
    return sent;
}

// Wraps from UINT32_MAX to 1 because 0 has other meanings: "not queued" from Queue and "the
// oldest" in FindPacket.
std::uint32_t IOTransport::takeNumber() {
    const std::uint32_t number = nextNumber_;
    nextNumber_ = nextNumber_ == UINT32_MAX ? 1 : nextNumber_ + 1;
    return number;
}

// Returns the packet's number, or 0 on an inactive port, where the callback is dropped without
// being called. The timer starts here, so time spent waiting in holding_ counts, although only
// packets in outstanding_ are checked for expiry.
std::uint32_t IOTransport::Queue(const std::string &text, PacketCallback callback, void *argument, int timeout,
                                 int kind) {
    if (!isActive())
        return 0;
    auto packet = std::make_unique<IOPacket>();
    packet->number = takeNumber();
    packet->kind = kind;
    packet->text = text;
    packet->callback = std::move(callback);
    packet->argument = argument;
    packet->timer.Start(timeout > 0 ? static_cast<std::uint32_t>(timeout) : settings_.packetTimeout);
    const std::uint32_t number = packet->number;
    if (tracing())
        Trace("queue #" + hexNumber(number) + " \"" + TraceText(text) + "\"" +
              (kind != PACKET_NORMAL ? " kind " + std::to_string(kind) : std::string()));
    holding_.push_back(std::move(packet));
    return number;
}

// The packets are destroyed without Settle, so their callbacks, and anything added by WhenSettled,
// do not run.
void IOTransport::ClearQueues() {
    if (tracing() && (!holding_.empty() || !outstanding_.empty()))
        Trace("cleared " + std::to_string(holding_.size()) + " waiting, " + std::to_string(outstanding_.size()) +
              " outstanding");
    holding_.clear();
    outstanding_.clear();
}

// Hooks settled onto a packet still in either queue, to run after its own callback; several calls
// for one packet run in the order they were made. False means that the packet was not found and
// settled will not be called. A packet that is sent again keeps its hook, so settled waits for the
// final outcome.
bool IOTransport::WhenSettled(std::uint32_t number, std::function<void()> settled) {
    // Newest first: the packet asked about was most likely queued just now.
    for (auto *queue : {&holding_, &outstanding_}) {
        for (auto it = queue->rbegin(); it != queue->rend(); ++it) {
            IOPacket &packet = **it;
            if (packet.number != number)
                continue;
            packet.callback = [own = std::move(packet.callback), settled = std::move(settled)](
                                  const PacketAnswer &answer, int state, void *argument) {
                if (own)
                    own(answer, state, argument);
                settled();
            };
            return true;
        }
    }
    return false;
}

// The last tick of each cycle checks time-outs instead of sending; with a cycle of 10, nine ticks
// send and the tenth checks.
void IOTransport::Service() {
    Modem::Service();
    if (serviceTick_ == kServiceCycle - 1) {
        serviceTick_ = 0;
        checkTimeouts();
    } else {
        ++serviceTick_;
        sendBatch(true);
    }
}

// Sends without waiting for a tick. A PACKET_ALONE does not end the batch here, as it does from
// Service.
void IOTransport::SendNow() { sendBatch(false); }

void IOTransport::sendBatch(bool aloneEnds) {
    int sent = 0;
    int characters = 0;
    // The size is tested before a packet is added, so the last one may go over: with a limit of
    // 200 and 150 sent, a packet of 100 still goes. This also lets through a packet longer than
    // the whole limit.
    while (sent < settings_.eventsAtOnce && !holding_.empty() && characters < settings_.eventsSize) {
        if (outstanding_.size() >= kMaxOutstanding) {
            if (tracing())
                Trace("sending waits: " + std::to_string(outstanding_.size()) + " packets outstanding");
            return;
        }
        // Moved before it is sent, so outstanding_ already lists the packet while Write runs.
        outstanding_.push_back(std::move(holding_.front()));
        holding_.pop_front();
        IOPacket &packet = *outstanding_.back();
        characters += static_cast<int>(packet.text.size());
        if (!SendPacket(packet)) {
            if (tracing())
                Trace("send #" + hexNumber(packet.number) + " failed; held for the next tick");
            // Goes back to the front, so a failed write does not change the order of the commands.
            holding_.push_front(std::move(outstanding_.back()));
            outstanding_.pop_back();
            return;
        }
        if (tracing())
            Trace("sent #" + hexNumber(packet.number) + " \"" + TraceText(packet.text) + "\"");
        ++sent;
        if (aloneEnds && packet.kind == PACKET_ALONE)
            return;
    }
}

void IOTransport::checkTimeouts() {
    // Taken out first and told afterwards: a callback may queue or clear.
    std::vector<std::unique_ptr<IOPacket>> expired;
    // The whole queue is searched, as packets may have time-outs of their own and a newer one can
    // expire before an older one.
    for (auto it = outstanding_.begin(); it != outstanding_.end();) {
        if ((*it)->timer.Expired()) {
            expired.push_back(std::move(*it));
            it = outstanding_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto &packet : expired) {
        if (tracing())
            Trace("timed out #" + hexNumber(packet->number) + " \"" + TraceText(packet->text) + "\"");
        Settle(std::move(packet), PACKET_TIMED_OUT);
    }
}

// Takes the packet a reply belongs to out of outstanding_ and hands it to the caller, who must
// settle it; null when there is none. With 5, 6 and 7 outstanding, a reply to 7 passes 5 and 6 to
// skipped and returns 7. With only 5 and 7, a reply to 6 skips 5, leaves 7 and returns null.
// Number 0 takes the oldest and skips nothing.
std::unique_ptr<IOPacket> IOTransport::FindPacket(std::uint32_t number) {
    if (outstanding_.empty())
        return nullptr;
    std::unique_ptr<IOPacket> found;
    if (number != 0 && number < outstanding_.front()->number) {
        // An older packet, or the numbers wrapped: look it up, and skip nothing.
        for (auto it = outstanding_.begin(); it != outstanding_.end(); ++it) {
            if ((*it)->number == number) {
                found = std::move(*it);
                outstanding_.erase(it);
                break;
            }
        }
        return found;
    }
    std::vector<std::unique_ptr<IOPacket>> givenUp;
    while (!outstanding_.empty()) {
        IOPacket &oldest = *outstanding_.front();
        if (number == 0 || oldest.number == number) {
            found = std::move(outstanding_.front());
            outstanding_.pop_front();
            break;
        }
        if (oldest.number > number)
            break; // the reply's own packet is gone: the next one is not its to settle
        std::unique_ptr<IOPacket> skippedPacket = std::move(outstanding_.front());
        outstanding_.pop_front();
        skipped(std::move(skippedPacket), givenUp);
    }
    // Told only after the walk, because a callback may queue or clear and so change outstanding_.
    for (auto &packet : givenUp)
        Settle(std::move(packet), PACKET_LOST);
    return found;
}

// Decides what becomes of a packet whose reply was passed over: it goes either back to holding_ or
// into givenUp, which the caller settles as lost. Silent packets are given up at once, with no
// message and no retry.
void IOTransport::skipped(std::unique_ptr<IOPacket> packet, std::vector<std::unique_ptr<IOPacket>> &givenUp) {
    const std::string was = "skipped #" + hexNumber(packet->number);
    if (packet->kind == PACKET_SILENT) {
        if (tracing())
            Trace(was + ", given up");
        givenUp.push_back(std::move(packet));
        return;
    }
    // Posted at each skip, so a command that is retried can be reported several times before the
    // final retry failure.
    if (settings_.showPacketMessages)
        postLoss(kCommandLost, hexNumber(packet->number, "%x") + " -- " + packet->text);
    if (!settings_.retryPackets) {
        if (tracing())
            Trace(was + ", given up");
        givenUp.push_back(std::move(packet));
        return;
    }
    packet->state = PACKET_LOST;
    if (packet->retries < kMaxRetries) {
        ++packet->retries;
        // A new number keeps the order rising, as the packet joins the end of the queue, and a
        // late reply to the old number cannot settle it. The number Queue returned no longer finds
        // this packet.
        packet->number = takeNumber();
        // The re-sent command gets a whole time-out of its own.
        packet->timer.Start(packet->timer.interval());
        if (tracing())
            Trace(was + ", queued again as #" + hexNumber(packet->number) + " (retry " +
                  std::to_string(packet->retries) + ")");
        holding_.push_back(std::move(packet));
        return;
    }
    if (settings_.showPacketMessages)
        postLoss(kCommandRetryFailure, packet->text);
    if (tracing())
        Trace(was + ", given up after " + std::to_string(kMaxRetries) + " retries");
    givenUp.push_back(std::move(packet));
}

void IOTransport::postLoss(int code, const std::string &text) const {
    PostException({}, NMessage(code, text, 0, 0, 0), portName());
}

// Takes the packet over and destroys it on return, so the callback must not keep pointers into it.
// A packet that was retried answers with its latest number. The reply's text is passed on only for
// PACKET_TEXT_REPLY; other kinds learn the outcome from state.
void IOTransport::Settle(std::unique_ptr<IOPacket> packet, int state, std::string_view replyText) {
    packet->state = state;
    if (packet->callback) {
        PacketAnswer answer;
        answer.number = packet->number;
        if (packet->kind == PACKET_TEXT_REPLY)
            answer.text = replyText;
        packet->callback(answer, state, packet->argument);
    }
}

// Treats bytes as one whole reply to the oldest outstanding packet, which must repeat the command
// exactly: "ABC" answered by "ABC" is accepted, by "ABD" rejected. With nothing outstanding the
// bytes are posted as an exception.
void IOTransport::Receive(std::string_view bytes) {
    std::unique_ptr<IOPacket> packet = FindPacket(0);
    if (!packet) {
        PostException({}, NMessage(IO_NOTEXPECTED, std::string(bytes), 0, 0, 0), portName());
        return;
    }
    const int state = bytes == packet->text ? PACKET_ACCEPTED : PACKET_REJECTED;
    if (tracing())
        Trace("reply #" + hexNumber(packet->number) + " -> " + PacketStateName(state));
    Settle(std::move(packet), state, bytes);
}

// In sending order; a retried packet appears at its new place under its new number.
std::vector<std::uint32_t> IOTransport::WaitingNumbers() const {
    std::vector<std::uint32_t> numbers;
    for (const auto &packet : holding_)
        numbers.push_back(packet->number);
    return numbers;
}

std::vector<std::uint32_t> IOTransport::OutstandingNumbers() const {
    std::vector<std::uint32_t> numbers;
    for (const auto &packet : outstanding_)
        numbers.push_back(packet->number);
    return numbers;
}

// Makes a command fit for the trace: "G 07-L:name" becomes "G 07-L:****", and other text goes
// through PrintableBytes. It is given whole commands, so it needs none of the holding back that
// PasswordMask does.
std::string IOTransport::TraceText(const std::string &text) {
    // The buffering command of a protected network carries its password, and so do the
    // panels' network login ("G nn-L:") and password ("G nn-S:") lines.
    static constexpr std::string_view kPasswordCommand = "B 00-B:";
    if (text.starts_with(kPasswordCommand))
        return std::string(kPasswordCommand) + "****";
    const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    // The length is tested first, which keeps the digit checks and both compares inside the text.
    if (text.size() >= 7 && text.starts_with("G ") && digit(2) && digit(3) &&
        (text.compare(4, 3, "-L:") == 0 || text.compare(4, 3, "-S:") == 0))
        return text.substr(0, 7) + "****";
    return PrintableBytes(text);
}

} // namespace orvessa
