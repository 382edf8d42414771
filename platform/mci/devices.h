#pragma once
// Opening and closing devices through their drivers.
#include "platform/mci/layer_state.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvessa::mci {

// A device's line in section "mci" of SYSTEM.INI: the driver's library and the rest, handed to
// the driver at open.
struct DriverLine {
    std::string library;
    std::string params;
};
std::optional<DriverLine> driverLineFor(std::string_view deviceName);

// The loaded driver of a device (loaded and sent load and enable when it is not yet), or null
// with the layer's error.
DriverModule *driverFor(std::string_view deviceName, std::string &params, int &error);

// Opens a device of that name under the alias (empty: the device's name): the driver is opened
// with the lowest free identifier and sent the open command with these flags and block, whose
// deviceId it gets. Answers 0, the driver's error or the layer's.
Field openDevice(std::string_view deviceName, std::string_view alias, std::uint32_t flags, OpenParams &block);

// Sends the device the close command (block may be null) and lets it go whatever it answers.
Field closeDevice(unsigned deviceId, std::uint32_t flags, Field *block);

// Lets a device go without a close command (an open the driver failed).
void forgetDevice(unsigned deviceId);

} // namespace orvessa::mci
