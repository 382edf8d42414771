/*
 * Reads the addresses, ports and flag of the IPC section, asking the INI layer on every call and
 * keeping no copy here. A value that cannot be used is treated like a missing one: it gives the
 * default or nullopt, and no error is reported.
 */
#include "platform/ipc/ipc_settings.h"

#include "platform/ini/ini.h"

namespace orvessa::ipc {

namespace {

QHostAddress addressSetting(const char *key, QHostAddress::SpecialAddress def) {
    const std::string text = ini::profileString(kIpcSection, key, "");
    QHostAddress address;
    // A mistyped Bind Address therefore gives loopback, not every interface.
    if (text.empty() || !address.setAddress(QString::fromStdString(text)))
        return QHostAddress(def);
    return address;
}

} // namespace

QHostAddress bindAddress() { return addressSetting(kBindAddressKey, QHostAddress::LocalHost); }

QHostAddress mailslotBroadcastAddress() { return addressSetting(kMailslotBroadcastAddressKey, QHostAddress::Broadcast); }

std::optional<std::uint16_t> optionalPortSetting(const std::string &key) {
    // The default 0 lies in the refused range, so a missing key and a port of 0 both give nullopt.
    // The range is checked before the cast, which would turn 65537 into port 1.
    const int value = ini::profileInt(kIpcSection, key, 0);
    if (value <= 0 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::uint16_t portSetting(const std::string &key, std::uint16_t def) {
    return optionalPortSetting(key).value_or(def);
}

std::uint16_t ioServerPort() { return portSetting(kIOServerPortKey, kIOServerCommandPort); }
std::uint16_t eventManagerPort() { return portSetting(kEventManagerPortKey, kEventManagerPort); }
std::uint16_t eventClientPort() { return portSetting(kEventClientPortKey, kEventManagerPort); }

std::optional<std::uint16_t> mailslotPort(const std::string &slotName) {
    // For the slot "messages" the key is "Mailslot messages Port".
    return optionalPortSetting("Mailslot " + slotName + " Port");
}

std::optional<std::uint16_t> pipePort(const std::string &pipeName) {
    return optionalPortSetting("Pipe " + pipeName + " Port");
}

bool mailslotBroadcastEnabled() { return ini::profileFlag(kIpcSection, kMailslotBroadcastKey, "N"); }

} // namespace orvessa::ipc
