#pragma once
// The line under a port: bytes out, bytes in, flush. The port and the protocol layers above it
// never know whether the line is a serial device, a TCP socket or a test buffer. Lines report
// through handlers and never block: output is queued and leaves from the event loop.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace orvessa {

// Serial settings in the terms of the control block the comport rows were written for.
struct LineSettings {
    enum Parity { NoParity = 0, OddParity = 1, EvenParity = 2, MarkParity = 3, SpaceParity = 4 };
    enum StopBits { OneStopBit = 0, OneAndHalfStopBits = 1, TwoStopBits = 2 };
    enum Control { ControlDisable = 0, ControlEnable = 1, ControlHandshake = 2, ControlToggle = 3 };

    int baudRate = 2400;
    int byteSize = 7;
    int parity = EvenParity;
    int stopBits = OneStopBit;
    bool outxCtsFlow = false;
    bool outxDsrFlow = false;
    int dtrControl = ControlEnable;
    bool dsrSensitivity = false;
    bool outX = false;
    bool inX = false;
    int rtsControl = ControlEnable;

    bool operator==(const LineSettings &) const = default;
};

// Control-line functions a modem needs (the numbers of the original escape codes).
enum LineEscape {
    ESCAPE_SETXOFF = 1,
    ESCAPE_SETXON = 2,
    ESCAPE_SETRTS = 3,
    ESCAPE_CLRRTS = 4,
    ESCAPE_SETDTR = 5,
    ESCAPE_CLRDTR = 6,
    ESCAPE_SETBREAK = 8,
    ESCAPE_CLRBREAK = 9,
};

enum class LineFault {
    NotFound,      // no such device
    InUse,         // device held by another program or not permitted
    LookupFailed,  // host name not found
    ConnectFailed, // no connection to the host
    Lost,          // an open line went away (device removed, peer closed, link broken)
};

class PortLine {
public:
    struct Handlers {
        std::function<void()> dataArrived;
        std::function<void()> opened;
        std::function<void(LineFault, const std::string &reason)> failed;
    };

    virtual ~PortLine() = default;
    void setHandlers(Handlers handlers) { handlers_ = std::move(handlers); }

    // A device opens at once; a socket starts connecting. A failure reaches the failed
    // handler (at once or later) and the answer is false when it is already known.
    virtual bool open() = 0;
    virtual void close() = 0;
    // Bytes can pass both ways.
    virtual bool isOpen() const = 0;
    // An open was started and has not yet succeeded or failed.
    virtual bool isOpening() const { return false; }

    // Queues all the bytes or none of them.
    virtual bool send(std::string_view bytes) = 0;
    // Bytes queued and not yet handed to the device.
    virtual std::size_t pending() const = 0;
    virtual std::string receive(std::size_t maxBytes) = 0;
    virtual std::size_t available() const = 0;
    // Hands queued output to the device now, without waiting.
    virtual void flush() = 0;

    // Lines without serial settings take any settings.
    virtual bool configure(const LineSettings &) { return true; }
    virtual bool escape(int code) {
        (void)code;
        return false;
    }

    // The last failure in words, for messages.
    virtual std::string errorText() const = 0;
    // Device path or host and port, for messages and traces.
    virtual std::string describe() const = 0;

protected:
    void notifyData() const {
        if (handlers_.dataArrived)
            handlers_.dataArrived();
    }
    void notifyOpened() const {
        if (handlers_.opened)
            handlers_.opened();
    }
    void notifyFailed(LineFault fault, const std::string &reason) const {
        if (handlers_.failed)
            handlers_.failed(fault, reason);
    }

private:
    Handlers handlers_;
};

} // namespace orvessa
