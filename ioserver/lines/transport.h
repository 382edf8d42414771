#pragma once
// A modem or direct port made into a numbered command channel. Callers queue command texts;
// the transport numbers them, sends a bounded batch per tick, keeps each sent command until a
// reply names it or its time-out runs out, and tells each outcome to the packet's callback,
// once. Framing and reply reading belong to the protocol layer above, which replaces
// SendPacket and Receive; queues, numbers, batches, time-outs and retries are decided here.
#include "ioserver/lines/packet.h"
#include "ioserver/lines/modem.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace orvessa {

// Settings of a transport from [IOServer], read when the transport is made.
struct TransportSettings {
    static constexpr int kDefaultEventsAtOnce = 8;
    static constexpr int kDefaultEventsSize = 200;
    static constexpr int kDefaultPacketTimeoutSeconds = 45;

    int eventsAtOnce = kDefaultEventsAtOnce;   // most packets per sending tick
    int eventsSize = kDefaultEventsSize;       // most text characters per sending tick
    bool showPacketMessages = false;           // exceptions for lost packets
    std::uint32_t packetTimeout = kDefaultPacketTimeoutSeconds * 1000;
    bool stagedUnbuffering = false;
    bool retryPackets = false;
    std::string eventNumber = "10";

    // "Events At Once" and "Events Size" may be given per port ("COM2Events At Once"); a per-port
    // value other than the built-in default wins. Values that would stop all sending or all
    // time-outs (0 or less) keep the default.
    static TransportSettings Read(const std::string &portName);
};

class IOTransport : public Modem {
public:
    static constexpr int kInputQueueSize = 32000;
    static constexpr int kOutputQueueSize = 8192;
    // Re-sends of a skipped packet before it is given up.
    static constexpr int kMaxRetries = 3;
    // Sent packets awaiting their outcome beyond which sending waits: a dead line that
    // swallows everything holds at most this many.
    static constexpr std::size_t kMaxOutstanding = 256;
    // Service calls per cycle: sends on the first three, time-out checks on the fourth.
    static constexpr int kServiceCycle = 4;

    // Exception codes of the I/O server for lost packets.
    static constexpr int kCommandLost = 280;
    static constexpr int kCommandRetryFailure = 282;

    IOTransport(const std::string &name, const std::optional<ComPortRow> &row);
    IOTransport(const std::string &name, const std::optional<ComPortRow> &row, std::unique_ptr<PortLine> line);
    ~IOTransport() override;

    // Writes the packet text unframed; the protocol layer frames it.
    virtual bool SendPacket(IOPacket &packet);
    // The outstanding packet a reply with this number settles (0: the oldest), taken out of the
    // outstanding queue; packets the far end skipped on the way are given up or re-queued.
    virtual std::unique_ptr<IOPacket> FindPacket(std::uint32_t number);
    // Queues a command; timeout in ms (0 or less: the packet time-out). The packet number, or 0
    // when nothing was queued because the port is not active.
    virtual std::uint32_t Queue(const std::string &text, PacketCallback callback = {}, void *argument = nullptr,
                                int timeout = -1, int kind = PACKET_NORMAL);
    // Frees every packet of both queues without calling a callback.
    virtual void ClearQueues();
    // Also tells `settled` when the packet of this number is settled (answered, timed out or
    // given up), after the packet's own callback; a packet freed unsettled (ClearQueues) frees
    // it untold. False when no queued packet has the number.
    bool WhenSettled(std::uint32_t number, std::function<void()> settled);

    // A line protocol without numbers: the reply settles the oldest outstanding packet.
    void Receive(std::string_view bytes) override;
    void Service() override;
    // Sends one batch now, outside the tick cycle; a kind-1 packet does not end it.
    void SendNow();

    // This transport's queue counters.
    std::size_t WaitingPackets() const { return holding_.size(); }
    std::size_t OutstandingPackets() const { return outstanding_.size(); }
    // Numbers in the order of the queues, oldest first.
    std::vector<std::uint32_t> WaitingNumbers() const;
    std::vector<std::uint32_t> OutstandingNumbers() const;

    const TransportSettings &settings() const { return settings_; }
    std::uint32_t nextNumber() const { return nextNumber_; }
    // Starts the numbering elsewhere (0 counts as 1).
    void setNextNumber(std::uint32_t number) { nextNumber_ = number == 0 ? 1 : number; }

protected:
    // [IOServer] "Debug", read once as the I/O server does at start: the per-packet and
    // per-event counters in [IO Debug] are kept only with it on.
    bool debugMode() const { return debug_; }
    // Settles a packet taken out of the queues: state, callback (once), free.
    void Settle(std::unique_ptr<IOPacket> packet, int state, std::string_view replyText = {});
    // The packet text as the trace shows it (secrets masked).
    static std::string TraceText(const std::string &text);

private:
    std::uint32_t takeNumber();
    // One batch: stops at the count, character and outstanding limits, at a failed send and,
    // when aloneEnds, after a kind-1 packet.
    void sendBatch(bool aloneEnds);
    void checkTimeouts();
    // A packet the far end skipped: re-queued with a new number, or given up.
    void skipped(std::unique_ptr<IOPacket> packet, std::vector<std::unique_ptr<IOPacket>> &givenUp);
    void postLoss(int code, const std::string &text) const;

    TransportSettings settings_;
    bool debug_ = false;
    int serviceTick_ = 0;
    std::uint32_t nextNumber_ = 1;
    std::deque<std::unique_ptr<IOPacket>> holding_;
    std::deque<std::unique_ptr<IOPacket>> outstanding_;
};

} // namespace orvessa
