/*
 * Names, finds and tidies up the socket files of DDE servers. newServerPath() builds a name from
 * service, process id and a serial; listServers() takes such names apart again, removes those
 * whose process is gone and returns the rest, which serves() and serviceOf() can then read. The
 * peer functions ask the kernel which user is at the other end of a connected socket.
 */
#include "platform/dde/endpoint.h"

#include "platform/runtime/runtime_dir.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvessa::dde::endpoint {

namespace {

constexpr const char *kKind = "dde";

std::string servicePrefix(const Name &service) { return runtime::endpointFileName(kKind, service.text()) + "."; }

// "<pid>.<serial>" after the service prefix; the pid, or 0 when the rest is not of that form.
pid_t ownerPid(const std::string &rest) {
    const auto dot = rest.find('.');
    if (dot == std::string::npos || dot == 0)
        return 0;
    pid_t pid = 0;
    for (std::size_t i = 0; i < dot; ++i) {
        // The bound is tested before the next digit is added: at most 4194304 * 10 + 9 = 41943049
        // comes out, so a long run of digits cannot overflow pid.
        if (rest[i] < '0' || rest[i] > '9' || pid > 4194304)
            return 0;
        pid = pid * 10 + (rest[i] - '0');
    }
    return pid;
}

// Signal 0 only probes. Failing with EPERM means the process exists under another user, so ESRCH
// alone counts as gone.
bool processGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

} // namespace

std::optional<std::filesystem::path> newServerPath(const Name &service) {
    static std::atomic<unsigned> serial{0};
    auto dir = runtime::runtimeDir();
    if (!dir)
        return std::nullopt;
    const auto path = *dir / (servicePrefix(service) + std::to_string(getpid()) + "." + std::to_string(++serial));
    // Equal length is refused too, as sun_path also needs room for the terminating zero.
    if (path.native().size() >= sizeof(sockaddr_un{}.sun_path)) {
        std::fprintf(stderr, "orvessa dde: endpoint path for service \"%s\" is too long: %s\n", service.text().c_str(),
                     path.c_str());
        return std::nullopt;
    }
    return path;
}

std::vector<ServerEndpoint> listServers(const Name &service) {
    std::vector<ServerEndpoint> found;
    auto dir = runtime::runtimeDir();
    if (!dir)
        return found;
    const std::string kindPrefix = std::string(kKind) + ".";
    const std::string wanted = service.isNull() ? kindPrefix : servicePrefix(service);
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(*dir, ec)) {
        const std::string file = entry.path().filename().string();
        if (file.compare(0, wanted.size(), wanted) != 0)
            continue;
        // In "dde.quote.4711.2" the search starts at 4 and finds the dot at 9: the service part is
        // "quote", the rest "4711.2".
        const auto lastPartDot = file.find('.', kindPrefix.size());
        if (lastPartDot == std::string::npos)
            continue;
        const pid_t pid = ownerPid(file.substr(lastPartDot + 1));
        if (pid == 0 || !entry.is_socket(ec))
            continue;
        if (processGone(pid)) {
            std::filesystem::remove(entry.path(), ec);
            continue;
        }
        found.push_back({entry.path(), file.substr(kindPrefix.size(), lastPartDot - kindPrefix.size())});
    }
    // A directory is read in no particular order; sorting makes the result repeatable.
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.path < b.path; });
    return found;
}

bool serves(const ServerEndpoint &endpoint, const Name &service) {
    return servicePrefix(service) == std::string(kKind) + "." + endpoint.servicePart + ".";
}

Name serviceOf(const ServerEndpoint &endpoint) {
    std::string name;
    const std::string &part = endpoint.servicePart;
    auto hexValue = [](char c) { return c >= 'a' ? c - 'a' + 10 : c - '0'; };
    for (std::size_t i = 0; i < part.size(); ++i) {
        // Undoes the escapes of the file name: "%20" gives 2 * 16 + 0 = 32, a space.
        if (part[i] == '%' && i + 2 < part.size()) {
            name += static_cast<char>(hexValue(part[i + 1]) * 16 + hexValue(part[i + 2]));
            i += 2;
        } else {
            name += part[i];
        }
    }
    return Name(name);
}

std::optional<uid_t> peerUid(int socketFd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return std::nullopt;
    return cred.uid;
}

bool peerIsUser(int socketFd, uid_t uid) {
    const auto peer = peerUid(socketFd);
    return peer && *peer == uid;
}

} // namespace orvessa::dde::endpoint
