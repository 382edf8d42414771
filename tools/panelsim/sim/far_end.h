#pragma once
// The simulator's end of a line: what the panels' side of a pseudo-terminal or a TCP link
// looks like from the simulator. Bytes go out queued and without blocking; bytes in reach the
// receiver as they arrive, in pieces of at most kReadChunk. Reading can be held: the bytes
// then wait in the system and hold their sender back, as a full line does.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace panelsim {

class FarEnd {
public:
    using Receiver = std::function<void(std::string_view bytes)>;
    using Drained = std::function<void()>;

    // The most bytes handed to the receiver at once: what an answer to one read can add to
    // the output, however full it already is.
    static constexpr std::size_t kReadChunk = 4096;

    virtual ~FarEnd() = default;
    void setReceiver(Receiver receiver) { receiver_ = std::move(receiver); }
    // Called when queued bytes have been taken by the system.
    void setDrainedHandler(Drained handler) { drained_ = std::move(handler); }

    // False when there is no one at the other end to send to.
    virtual bool send(std::string_view bytes) = 0;
    // Bytes queued and not yet taken by the system.
    virtual std::size_t pending() const = 0;
    virtual bool isConnected() const = 0;
    // Breaks the line as a cut cable or a dead terminal server would.
    virtual void drop() = 0;
    // Where the port finds this end: a device path or host and port.
    virtual std::string describe() const = 0;

    // Stops taking bytes in, or takes them again (what waited arrives from the event loop).
    // Holds across a hang-up and a new connection.
    void setReading(bool reading) {
        if (reading_ == reading)
            return;
        reading_ = reading;
        readingChanged();
    }
    bool isReading() const { return reading_; }

protected:
    virtual void readingChanged() = 0;
    void deliver(std::string_view bytes) const {
        if (receiver_)
            receiver_(bytes);
    }
    void drained() const {
        if (drained_)
            drained_();
    }

private:
    Receiver receiver_;
    Drained drained_;
    bool reading_ = true;
};

} // namespace panelsim
