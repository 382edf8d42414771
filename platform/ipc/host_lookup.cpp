/*
 * Turns the text of a host into an address, either at once through getaddrinfo or later through
 * QHostInfo. Both ways first try the text as a literal address, which needs no resolver, and both
 * prefer IPv4 but accept another family when no IPv4 address is found. Failures carry EHOSTUNREACH
 * and a text with the reason.
 */
#include "platform/ipc/host_lookup.h"

#include <QHostInfo>

#include <cerrno>
#include <netdb.h>
#include <sys/socket.h>

namespace orvessa::ipc {

namespace {

// The first address of host in the family, through the system's resolver (hosts file, DNS).
std::optional<QHostAddress> resolve(const std::string &host, int family, int *failure) {
    addrinfo hints{};
    hints.ai_family = family;
    // Without a socket type getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    *failure = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (*failure != 0 || !found)
        return std::nullopt;
    // The address is copied out here because freeaddrinfo releases the whole list.
    const QHostAddress address(found->ai_addr);
    freeaddrinfo(found);
    return address;
}

} // namespace

std::optional<QHostAddress> lookupHostNow(const std::string &host, IpcError *error) {
    QHostAddress literal;
    if (literal.setAddress(QString::fromStdString(host)))
        return literal;
    // This start value is the reason given for an empty host, for which no look-up is made.
    int failure = EAI_NONAME;
    if (!host.empty()) {
        if (auto v4 = resolve(host, AF_INET, &failure))
            return v4;
        // This second try overwrites failure, so the error text gives the reason of the last
        // look-up.
        if (auto any = resolve(host, AF_UNSPEC, &failure))
            return any;
    }
    if (error)
        *error = makeError(EHOSTUNREACH, "cannot find computer " + host + ": " + gai_strerror(failure));
    return std::nullopt;
}

namespace {

std::optional<QHostAddress> preferIpv4(const QList<QHostAddress> &addresses) {
    for (const QHostAddress &address : addresses)
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address;
    if (addresses.isEmpty())
        return std::nullopt;
    return addresses.front();
}

} // namespace

void lookupHostLater(const std::string &host, QObject *context, HostLookupAnswer answer) {
    QHostAddress literal;
    if (host.empty() || literal.setAddress(QString::fromStdString(host))) {
        // Queued on the context, so it is dropped with it.
        const std::optional<QHostAddress> found = host.empty() ? std::nullopt : std::optional(literal);
        QMetaObject::invokeMethod(
            context,
            [found, answer = std::move(answer)] {
                answer(found, found ? IpcError{} : makeError(EHOSTUNREACH, "no computer name given"));
            },
            Qt::QueuedConnection);
        return;
    }
    // The handler holds its own copy of host, since the caller's string may be gone when it runs.
    QHostInfo::lookupHost(QString::fromStdString(host), context, [host, answer = std::move(answer)](const QHostInfo &info) {
        const auto address = info.error() == QHostInfo::NoError ? preferIpv4(info.addresses()) : std::nullopt;
        if (address)
            answer(address, IpcError{});
        else
            answer(std::nullopt,
                   makeError(EHOSTUNREACH, "cannot find computer " + host + ": " + info.errorString().toStdString()));
    });
}

} // namespace orvessa::ipc
