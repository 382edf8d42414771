#include "platform/ipc/shared_mapping.h"

#include "platform/ipc/unix_socket.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvessa::ipc {

namespace {

constexpr int kRaceRetries = 20;

bool stillNamed(int fd, const std::filesystem::path &path) {
    struct stat byFd {}, byPath {};
    return fstat(fd, &byFd) == 0 && stat(path.c_str(), &byPath) == 0 && byFd.st_dev == byPath.st_dev &&
           byFd.st_ino == byPath.st_ino;
}

} // namespace

bool SharedMapping::create(const std::string &name, std::size_t size) {
    close();
    error_.clear();
    if (size == 0) {
        error_ = makeError(EINVAL, "mapping " + name + " of size 0");
        return false;
    }
    const auto path = detail::endpointOrError("mapping", name, &error_);
    if (!path)
        return false;
    for (int attempt = 0; attempt < kRaceRetries; ++attempt) {
        if (openExisting(*path, false)) {
            existed_ = true;
            return true;
        }
        if (error_)
            return false;
        if (createNew(*path, size))
            return true;
        if (error_.code != EEXIST)
            return false;
        error_.clear(); // someone else created it meanwhile: open theirs
    }
    error_ = makeError(EAGAIN, "mapping " + name + " keeps changing");
    return false;
}

bool SharedMapping::open(const std::string &name) {
    close();
    error_.clear();
    const auto path = detail::endpointOrError("mapping", name, &error_);
    return path && openExisting(*path, true);
}

bool SharedMapping::openExisting(const std::filesystem::path &path, bool missingIsError) {
    for (int attempt = 0; attempt < kRaceRetries; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            if (errno != ENOENT)
                error_ = errnoError("open " + path.string());
            else if (missingIsError)
                error_ = makeError(ENOENT, "no mapping " + path.filename().string());
            return false;
        }
        // Nobody holds it: its last holder died without taking the name away. Gone, then.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (stillNamed(fd, path))
                ::unlink(path.c_str());
            ::close(fd);
            continue;
        }
        // The last holder removes the file under an exclusive lock; once we hold a shared lock
        // on a file that still carries the name, it stays until we let go.
        if (flock(fd, LOCK_SH) == 0 && stillNamed(fd, path)) {
            path_ = path;
            return mapHeld(fd);
        }
        ::close(fd);
    }
    error_ = makeError(EAGAIN, "mapping " + path.filename().string() + " keeps changing");
    return false;
}

bool SharedMapping::createNew(const std::filesystem::path &path, std::size_t size) {
    // Made full-size under a temporary name and linked into place, so nobody sees it half made.
    std::string temp = path.string() + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error_ = errnoError("create " + temp);
        return false;
    }
    const bool ready = fchmod(fd, 0600) == 0 && ftruncate(fd, static_cast<off_t>(size)) == 0 && flock(fd, LOCK_SH) == 0;
    if (!ready || ::link(temp.c_str(), path.c_str()) != 0) {
        error_ = errnoError("create " + path.string());
        ::unlink(temp.c_str());
        ::close(fd);
        return false;
    }
    ::unlink(temp.c_str());
    path_ = path;
    return mapHeld(fd);
}

bool SharedMapping::mapHeld(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size <= 0) {
        error_ = makeError(EINVAL, "mapping " + path_.filename().string() + " has no size");
        ::close(fd);
        path_.clear();
        return false;
    }
    void *data = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        error_ = errnoError("mmap " + path_.string());
        ::close(fd);
        path_.clear();
        return false;
    }
    fd_ = fd;
    data_ = data;
    size_ = static_cast<std::size_t>(st.st_size);
    return true;
}

void SharedMapping::close() {
    if (data_)
        munmap(data_, size_);
    if (fd_ >= 0) {
        // The last holder takes the name away; while others hold it the exclusive lock fails.
        if (flock(fd_, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd_, path_))
            ::unlink(path_.c_str());
        ::close(fd_);
    }
    fd_ = -1;
    data_ = nullptr;
    size_ = 0;
    existed_ = false;
    path_.clear();
}

} // namespace orvessa::ipc
