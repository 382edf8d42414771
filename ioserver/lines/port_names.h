#pragma once
// Port kinds by the comport row's "Type", and the host device behind a COM-port name.
#include <string>
#include <string_view>

namespace orvessa {

enum PortKind {
    PORT_SERIAL = 0,
    PORT_MODEM = 1,
    PORT_DIALIN = 2,
    PORT_ANSWER = 3,
    PORT_OUTPUT = 4,
    PORT_REMOTE = 5,
    PORT_OTHER = 6,
};

// The kind for a "Type" text, compared exactly.
PortKind PortKindOfType(std::string_view type);
// The window class name and the icon drawn when minimised ("" for none) of a kind.
const char *PortClassName(int kind);
const char *PortIconName(int kind);

// The device prefix of port names written for ports above COM9.
inline constexpr std::string_view kDevicePrefix = "\\\\.\\";

// The port name: the name given, less the device prefix.
std::string PortNameOf(std::string_view name);

// The COM-port name to open: the port name less one trailing colon ("COM1:" and "COM10:" open
// COM1 and COM10).
std::string DeviceBaseName(std::string_view name);

// n of "COMn" in either case (the device prefix and one trailing colon allowed), else 0.
int ComPortNumber(std::string_view name);

// The host device of a COM-port name: [Ports] <name> in the INI file when set (for example
// COM3=/dev/ttyUSB0), else COMn is /dev/ttyS<n-1>, an absolute path is used as given, and any
// other name is a device of that name under /dev.
std::string SerialDevicePath(std::string_view name);

} // namespace orvessa
