#pragma once
// Host names of other computers as the settings give them: a dotted address is used as it
// is; a name is looked up (IPv4 first, as the suite's peers speak IPv4).
#include "platform/ipc/ipc_error.h"

#include <QHostAddress>
#include <functional>
#include <optional>
#include <string>

class QObject;

namespace orvessa::ipc {

// The address of host now; nullopt (with error EHOSTUNREACH) when it has none. A name is
// looked up synchronously: use it where the caller must know at once whether a message left.
std::optional<QHostAddress> lookupHostNow(const std::string &host, IpcError *error);

// The answer of a look-up that does not wait: the address, or nullopt and the error.
using HostLookupAnswer = std::function<void(const std::optional<QHostAddress> &address, const IpcError &error)>;
// Looks host up without waiting: the answer comes later, on context's thread from its event
// loop, never inside this call; none comes once context is gone. A dotted address answers
// itself.
void lookupHostLater(const std::string &host, QObject *context, HostLookupAnswer answer);

} // namespace orvessa::ipc
