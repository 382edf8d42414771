#pragma once
// Host names of other computers as the settings give them: a dotted address is used as it
// is; a name is looked up (IPv4 first, as the suite's peers speak IPv4).
#include "platform/ipc/ipc_error.h"

#include <QHostAddress>
#include <optional>
#include <string>

namespace orvessa::ipc {

// The address of host now; nullopt (with error EHOSTUNREACH) when it has none. A name is
// looked up synchronously: use it where the caller must know at once whether a message left.
std::optional<QHostAddress> lookupHostNow(const std::string &host, IpcError *error);

} // namespace orvessa::ipc
