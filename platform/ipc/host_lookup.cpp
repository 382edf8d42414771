#include "platform/ipc/host_lookup.h"

#include <QHostInfo>
#include <cerrno>

namespace orvessa::ipc {

std::optional<QHostAddress> lookupHostNow(const std::string &host, IpcError *error) {
    QHostAddress literal;
    if (literal.setAddress(QString::fromStdString(host)))
        return literal;
    const QHostInfo info = QHostInfo::fromName(QString::fromStdString(host));
    const auto addresses = info.addresses();
    for (const auto &a : addresses)
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a;
    if (!addresses.isEmpty())
        return addresses.first();
    if (error)
        *error = makeError(EHOSTUNREACH, "cannot find computer " + host + ": " + info.errorString().toStdString());
    return std::nullopt;
}

} // namespace orvessa::ipc
