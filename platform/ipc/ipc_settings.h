#pragma once
// Settings of the host-facing half of the IPC layer, read from section "IPC" of the main INI
// file each time they are needed. Network endpoints listen on loopback unless "Bind Address"
// says otherwise; the fixed ports of the suite stay the defaults and can be moved, so a
// non-root user and parallel tests can run.
//
//   [IPC]
//   Bind Address=127.0.0.1           address UDP and TCP listeners bind to (0.0.0.0: every interface)
//   IOServer Port=124                I/O-server command datagrams
//   Event Manager Port=123           event datagrams to and from the event manager
//   Event Client Port=123            where a monitoring client listens for the event manager's
//                                    datagrams (another port lets a client share the manager's host)
//   Mailslot <name> Port=<n>         UDP port of mailslot <name> between computers (none: local only)
//   Mailslot Broadcast=N             "\\*\mailslot\..." also goes out as a UDP broadcast
//   Mailslot Broadcast Address=255.255.255.255   where such a broadcast goes
//   Pipe <name> Port=<n>             TCP port of pipe <name> between computers (none: local only)
#include <QHostAddress>
#include <cstdint>
#include <optional>
#include <string>

namespace orvessa::ipc {

inline constexpr const char *kIpcSection = "IPC";
inline constexpr const char *kBindAddressKey = "Bind Address";
inline constexpr const char *kIOServerPortKey = "IOServer Port";
inline constexpr const char *kEventManagerPortKey = "Event Manager Port";
inline constexpr const char *kEventClientPortKey = "Event Client Port";
inline constexpr const char *kMailslotBroadcastKey = "Mailslot Broadcast";
inline constexpr const char *kMailslotBroadcastAddressKey = "Mailslot Broadcast Address";

inline constexpr std::uint16_t kIOServerCommandPort = 124;
inline constexpr std::uint16_t kEventManagerPort = 123;

// The address listeners bind to; loopback when the setting is missing or not an address.
QHostAddress bindAddress();

// A port setting of section "IPC"; def when missing, 0 or outside 1-65535.
std::uint16_t portSetting(const std::string &key, std::uint16_t def);
// A port setting without a default: nullopt when missing or invalid.
std::optional<std::uint16_t> optionalPortSetting(const std::string &key);

std::uint16_t ioServerPort();
std::uint16_t eventManagerPort();
std::uint16_t eventClientPort();
std::optional<std::uint16_t> mailslotPort(const std::string &slotName);
std::optional<std::uint16_t> pipePort(const std::string &pipeName);
bool mailslotBroadcastEnabled();
QHostAddress mailslotBroadcastAddress();

} // namespace orvessa::ipc
