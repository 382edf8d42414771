#pragma once
// The caller's side of the layer: devices named in section "mci" of SYSTEM.INI (a bare name: the
// site folder), opened, commanded and closed by command strings or by direct sends of a message,
// flags and a parameter block. Every command finishes before the call returns; a notification
// asked for reaches the caller's callback after the driver has answered.
//
//   open overlay alias v            the device's identifier ("1")
//   set v hue 81                    ""
//   status v hue                    "80"; resource values as words ("stopped", "true", "overlay")
//   where v destination             "10 20 100 80"
//   close v
#include "platform/mci/mci_export.h"
#include "platform/mci/mci_types.h"

#include <functional>
#include <string>
#include <string_view>

namespace orvessa::mci {

// Runs one command string. answer (may be null) gets the answer as text, which must fit in
// answerSize characters with its terminator, as in a caller's buffer of that size; callback is
// a NotifyTarget's handle or 0. Answers 0 or an error number.
MCI_EXPORT int sendString(std::string_view command, std::string *answer = nullptr, std::size_t answerSize = 256,
                          Field callback = 0);

// Sends a message with its flags and block to an open device; kOpenCommand opens the device its
// block's type names (with kOpenType) and kCloseCommand closes one. Answers the driver's answer
// (or the layer's error).
MCI_EXPORT Field sendCommand(unsigned deviceId, unsigned message, std::uint32_t flags, Field *block);

// Opens the configuration of the device's driver with this parent window (a window handle, or
// 0); answer gets the driver's answer (1 OK, 0 cancelled). Answers 0 or the layer's error.
MCI_EXPORT int configureDevice(std::string_view deviceName, Field parentWindow, Field *answer);

// The open device of that alias (as open answered it), or 0.
MCI_EXPORT unsigned deviceIdOf(std::string_view alias);

// Closes every open device, as a program's end does.
MCI_EXPORT void closeAllDevices();

// A short text for an error number.
MCI_EXPORT std::string errorText(int error);

// Where a caller's notifications go while it lives: its handle goes in a command's callback
// field (or sendString's callback).
class MCI_EXPORT NotifyTarget {
public:
    using Callback = std::function<void(unsigned deviceId, NotifyStatus status)>;
    explicit NotifyTarget(Callback callback);
    ~NotifyTarget();
    NotifyTarget(const NotifyTarget &) = delete;
    NotifyTarget &operator=(const NotifyTarget &) = delete;

    Field handle() const { return handle_; }

private:
    Field handle_;
};

} // namespace orvessa::mci
