#include "platform/ipc/unix_socket.h"

#include "platform/runtime/runtime_dir.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvessa::ipc::detail {

namespace {

bool makeAddress(const std::filesystem::path &path, sockaddr_un &address, IpcError *error) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path) {
        if (error)
            *error = makeError(ENAMETOOLONG, "socket path too long: " + text);
        return false;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

int newDatagramSocket(IpcError *error) {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 && error)
        *error = errnoError("socket");
    return fd;
}

} // namespace

std::optional<std::filesystem::path> endpointOrError(const std::string &kind, const std::string &name, IpcError *error) {
    auto path = runtime::endpointPath(kind, name);
    if (!path && error)
        *error = makeError(ENOENT, "no runtime folder for " + kind + " " + name);
    return path;
}

int bindDatagramSocket(const std::filesystem::path &path, IpcError *error) {
    sockaddr_un address;
    if (!makeAddress(path, address, error))
        return -1;
    const int fd = newDatagramSocket(error);
    if (fd < 0)
        return -1;
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        if (error)
            *error = errnoError("bind " + path.string());
        ::close(fd);
        return -1;
    }
    return fd;
}

int connectDatagramSocket(const std::filesystem::path &path, IpcError *error) {
    sockaddr_un address;
    if (!makeAddress(path, address, error))
        return -1;
    const int fd = newDatagramSocket(error);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        const int code = errno;
        ::close(fd);
        if (error) {
            if (code == ENOENT || code == ECONNREFUSED)
                *error = makeError(ENOENT, "nobody reads " + path.string());
            else
                *error = makeError(code, "connect " + path.string() + ": " + std::strerror(code));
        }
        return -1;
    }
    return fd;
}

bool sendDatagram(int fd, const char *data, std::size_t size, int timeoutMs, IpcError *error) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent == static_cast<ssize_t>(size))
            return true;
        if (sent >= 0) { // a datagram socket never sends part of a message
            if (error)
                *error = makeError(EIO, "short datagram send");
            return false;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN) {
            if (error)
                *error = errnoError("send");
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            if (error)
                *error = makeError(ETIMEDOUT, "reader's queue stayed full");
            return false;
        }
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(left));
    }
}

} // namespace orvessa::ipc::detail
