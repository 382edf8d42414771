/*
 * Turns the type and name of a port into its kind, window class, icon and device path. One table
 * joins the first three, and lookups that find no entry fall back to defaults. Names lose their
 * device prefix and closing colon before SerialDevicePath chooses a path.
 */
#include "ioserver/lines/port_names.h"

#include "platform/ini/ini.h"

#include <cctype>

namespace orvessa {

namespace {

struct KindEntry {
    const char *type;
    PortKind kind;
    const char *className;
    const char *icon;
};

// In the order the types are compared.
constexpr KindEntry kKinds[] = {
    {"Modem", PORT_MODEM, "DialOutPortWindow", "modem0"},
    {"Serial", PORT_SERIAL, "DirectPortWindow", "aaIcon"},
    {"Answer", PORT_ANSWER, "VelcorDialinPortWindow", ""},
    {"Dialin", PORT_DIALIN, "DialinPortWindow", ""},
    {"Output", PORT_OUTPUT, "IOPortWindow", ""},
    {"Remote", PORT_REMOTE, "RemotePortWindow", ""},
};

// Null for a kind outside the table, such as PORT_OTHER, so the callers supply their own default.
const KindEntry *entryOf(int kind) {
    for (const KindEntry &entry : kKinds)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

} // namespace

// The match is exact and case-sensitive: "modem" gives PORT_OTHER.
PortKind PortKindOfType(std::string_view type) {
    for (const KindEntry &entry : kKinds)
        if (type == entry.type)
            return entry.kind;
    return PORT_OTHER;
}

const char *PortClassName(int kind) {
    const KindEntry *entry = entryOf(kind);
    return entry ? entry->className : "IOPortWindow";
}

const char *PortIconName(int kind) {
    const KindEntry *entry = entryOf(kind);
    return entry ? entry->icon : "";
}

std::string PortNameOf(std::string_view name) {
    if (name.starts_with(kDevicePrefix))
        name.remove_prefix(kDevicePrefix.size());
    return std::string(name);
}

std::string DeviceBaseName(std::string_view name) {
    std::string base = PortNameOf(name);
    if (!base.empty() && base.back() == ':')
        base.pop_back();
    return base;
}

int ComPortNumber(std::string_view name) {
    const std::string base = DeviceBaseName(name);
    // Leaves room for three letters and one to three digits. Zero means no COM name, so "COM0"
    // counts as none too.
    if (base.size() < 4 || base.size() > 6)
        return 0;
    for (std::size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(base[i])) != "COM"[i])
            return 0;
    int number = 0;
    for (char c : base.substr(3)) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

std::string SerialDevicePath(std::string_view name) {
    const std::string base = DeviceBaseName(name);
    // A configured path wins over the rules below. Without one, "COM3:" becomes /dev/ttyS2, since
    // the ttyS numbers start at 0, and "ttyUSB0" becomes /dev/ttyUSB0.
    const std::string configured = ini::profileString("Ports", base, "");
    if (!configured.empty())
        return configured;
    if (const int number = ComPortNumber(base); number > 0)
        return "/dev/ttyS" + std::to_string(number - 1);
    if (base.starts_with('/'))
        return base;
    return "/dev/" + base;
}

} // namespace orvessa
