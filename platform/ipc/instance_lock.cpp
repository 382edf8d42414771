#include "platform/ipc/instance_lock.h"

#include "platform/ipc/unix_socket.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orvessa::ipc {

namespace {
// A test of the lock (isInstanceLockHeld) holds it for an instant, but a tester the scheduler
// puts aside holds it longer: a taker that meets one tries again for this long before it calls
// the lock held (20 ms was seen to be too short on a loaded machine).
constexpr int kBusyRetries = 125;
constexpr auto kBusyPause = std::chrono::milliseconds(2);
} // namespace

InstanceLock::Result InstanceLock::acquire(const std::string &name) {
    error_.clear();
    const auto path = detail::endpointOrError("lock", name, &error_);
    if (!path)
        return Result::Failed;
    for (int attempt = 0;; ++attempt) {
        switch (lock_.acquire(*path, &error_)) {
        case EndpointLock::Result::Acquired:
            return Result::Acquired;
        case EndpointLock::Result::Busy:
            if (attempt < kBusyRetries) {
                std::this_thread::sleep_for(kBusyPause);
                continue;
            }
            return Result::HeldElsewhere;
        case EndpointLock::Result::Failed:
            return Result::Failed;
        }
    }
}

bool isInstanceLockHeld(const std::string &name) {
    const auto path = detail::endpointOrError("lock", name, nullptr);
    if (!path)
        return false;
    // Never created here: a file made by a test would be a lock that a starting holder meets.
    const int fd = ::open(path->c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false; // a holder keeps its lock file until it lets go
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held;
    }
    // Free: a file a dead holder left (removed, as its holder would have) or one just let go.
    struct stat byFd {}, byPath {};
    if (fstat(fd, &byFd) == 0 && stat(path->c_str(), &byPath) == 0 && byFd.st_ino == byPath.st_ino &&
        byFd.st_dev == byPath.st_dev)
        ::unlink(path->c_str());
    ::close(fd);
    return false;
}

namespace {
constexpr auto kSharedLockPoll = std::chrono::milliseconds(5);
}

bool SharedLock::acquire(const std::string &name, Mode mode, int timeoutMs) {
    release();
    error_.clear();
    const auto path = detail::endpointOrError("lock", name, &error_);
    if (!path)
        return false;
    const int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ = errnoError("open " + path->string());
        return false;
    }
    const int operation = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (flock(fd, operation) == 0) {
            fd_ = fd;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error_ = errnoError("flock " + path->string());
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            error_ = makeError(EWOULDBLOCK, "lock " + path->string() + " still held after " +
                                                std::to_string(timeoutMs) + " ms");
            break;
        }
        std::this_thread::sleep_for(kSharedLockPoll);
    }
    ::close(fd);
    return false;
}

void SharedLock::release() {
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
}

} // namespace orvessa::ipc
