#pragma once
// The simulator's end of a line: what the panels' side of a pseudo-terminal or a TCP link
// looks like from the simulator. Bytes go out queued and without blocking; bytes in reach the
// receiver as they arrive, in whatever pieces the system delivers them.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace panelsim {

class FarEnd {
public:
    using Receiver = std::function<void(std::string_view bytes)>;

    virtual ~FarEnd() = default;
    void setReceiver(Receiver receiver) { receiver_ = std::move(receiver); }

    // False when there is no one at the other end to send to.
    virtual bool send(std::string_view bytes) = 0;
    // Bytes queued and not yet taken by the system.
    virtual std::size_t pending() const = 0;
    virtual bool isConnected() const = 0;
    // Breaks the line as a cut cable or a dead terminal server would.
    virtual void drop() = 0;
    // Where the port finds this end: a device path or host and port.
    virtual std::string describe() const = 0;

protected:
    void deliver(std::string_view bytes) const {
        if (receiver_)
            receiver_(bytes);
    }

private:
    Receiver receiver_;
};

} // namespace panelsim
