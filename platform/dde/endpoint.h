#pragma once
// Where DDE servers live: one Unix socket per registered service of a running instance, in the
// runtime folder, named "dde.<service>.<pid>.<serial>". The service part is case-folded and
// escaped by the runtime folder's rules (it never contains a dot), so the servers of a service
// are exactly the files that start with "dde.<service>.".
#include "platform/dde/dde_types.h"

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orvessa::dde::endpoint {

struct ServerEndpoint {
    std::filesystem::path path;
    std::string servicePart; // the case-folded, escaped service name of the file name
};

// A fresh endpoint path for a service of this process; nullopt (logged) when there is no
// runtime folder or the path would not fit a socket address.
std::optional<std::filesystem::path> newServerPath(const Name &service);

// The servers of a service (every server when the name is absent), in file-name order.
// Files left behind by processes that no longer exist are removed on the way.
std::vector<ServerEndpoint> listServers(const Name &service);

// True when the endpoint serves the named service.
bool serves(const ServerEndpoint &endpoint, const Name &service);
// The service an endpoint serves, as far as its file name tells (case-folded, which DDE names
// ignore anyway).
Name serviceOf(const ServerEndpoint &endpoint);

// The user id of the process at the other end of a connected Unix socket; nullopt when the
// system cannot say.
std::optional<uid_t> peerUid(int socketFd);
// Only processes of the given user may talk to us.
bool peerIsUser(int socketFd, uid_t uid);

} // namespace orvessa::dde::endpoint
