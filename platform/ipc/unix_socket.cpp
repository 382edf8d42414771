/*
 * Opens, connects and writes to record-keeping Unix sockets that live as files in the runtime
 * folder. A reader gets its path from endpointOrError and listens there; a writer connects to the
 * same path and hands whole records to sendRecord. Failures come back as -1, false or an empty
 * path, with the reason put in the caller's error object when one is given.
 */
#include "platform/ipc/unix_socket.h"

#include "platform/runtime/runtime_dir.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvessa::ipc::detail {

namespace {

// The path must leave room for its closing zero byte: where sun_path holds 108 bytes, 107
// characters fit and 108 are refused, not cut short.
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

// Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us. A value of 0
// means no limit to the kernel.
void setSendTimeout(int fd, int timeoutMs) {
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

} // namespace

std::optional<std::filesystem::path> endpointOrError(const std::string &kind, const std::string &name, IpcError *error) {
    auto path = runtime::endpointPath(kind, name);
    if (!path && error)
        *error = makeError(ENOENT, "no runtime folder for " + kind + " " + name);
    return path;
}

int listenRecordSocket(const std::filesystem::path &path, IpcError *error) {
    sockaddr_un address;
    if (!makeAddress(path, address, error))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error)
            *error = errnoError("socket");
        return -1;
    }
    ::unlink(path.c_str());
    // bind fails on a path that already exists, even one left by a dead owner, hence the unlink
    // before it.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        if (error)
            *error = errnoError("listen " + path.string());
        ::close(fd);
        return -1;
    }
    return fd;
}

int connectRecordSocket(const std::filesystem::path &path, int timeoutMs, IpcError *error) {
    sockaddr_un address;
    if (!makeAddress(path, address, error))
        return -1;
    // Blocking, but bounded: the kernel waits for room in the reader's queue of connections
    // (and later in the connection's buffer) at most the send time-out.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error)
            *error = errnoError("socket");
        return -1;
    }
    setSendTimeout(fd, timeoutMs);
    int result;
    do
        result = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Kept before close, which may overwrite errno.
        const int code = errno;
        ::close(fd);
        if (error) {
            if (code == ENOENT || code == ECONNREFUSED)
                *error = makeError(ENOENT, "nobody reads " + path.string());
            else if (code == EAGAIN)
                *error = makeError(ETIMEDOUT, "reader's queue stayed full");
            else
                *error = makeError(code, "connect " + path.string() + ": " + std::strerror(code));
        }
        return -1;
    }
    return fd;
}

bool sendRecord(int fd, const char *data, std::size_t size, IpcError *error) {
    for (;;) {
        // MSG_NOSIGNAL turns a vanished reader into an EPIPE error; otherwise SIGPIPE would by
        // default end the program.
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent == static_cast<ssize_t>(size))
            return true;
        if (sent < 0 && errno == EINTR)
            continue;
        if (error) {
            if (sent >= 0)
                *error = makeError(EIO, "short record send");
            else if (errno == EAGAIN)
                *error = makeError(ETIMEDOUT, "reader's queue stayed full");
            else
                *error = errnoError("send");
        }
        return false;
    }
}

} // namespace orvessa::ipc::detail
