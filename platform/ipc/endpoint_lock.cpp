#include "platform/ipc/endpoint_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvessa::ipc {

namespace {

// How often to start over when the lock file was replaced between our open and our lock.
constexpr int kReplacedFileRetries = 20;

bool sameFile(int fd, const std::filesystem::path &path) {
    struct stat byFd {}, byPath {};
    return fstat(fd, &byFd) == 0 && stat(path.c_str(), &byPath) == 0 && byFd.st_dev == byPath.st_dev &&
           byFd.st_ino == byPath.st_ino;
}

} // namespace

EndpointLock::Result EndpointLock::acquire(const std::filesystem::path &lockFile, IpcError *error) {
    release();
    for (int attempt = 0; attempt < kReplacedFileRetries; ++attempt) {
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (error)
                *error = errnoError("open " + lockFile.string());
            return Result::Failed;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int code = errno;
            ::close(fd);
            if (code == EWOULDBLOCK)
                return Result::Busy;
            errno = code;
            if (error)
                *error = errnoError("flock " + lockFile.string());
            return Result::Failed;
        }
        // The previous owner removes its lock file on release; if that happened between our
        // open and our lock we hold a file nobody else can see, so start again.
        if (sameFile(fd, lockFile)) {
            fd_ = fd;
            path_ = lockFile;
            return Result::Acquired;
        }
        ::close(fd);
    }
    if (error)
        *error = makeError(EAGAIN, "lock file " + lockFile.string() + " keeps being replaced");
    return Result::Failed;
}

void EndpointLock::release() {
    if (fd_ < 0)
        return;
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

bool EndpointLock::writeContents(const std::string &text) {
    if (fd_ < 0 || ftruncate(fd_, 0) != 0)
        return false;
    return pwrite(fd_, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

std::string readSmallFile(const std::filesystem::path &path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return out;
}

} // namespace orvessa::ipc
