#pragma once
// Ownership of a named thing in the runtime folder: an exclusive flock on a lock file, held for
// the owner's life. The kernel drops the lock when the owner dies, even by SIGKILL, so a crashed
// owner never blocks the next one.
#include "platform/ipc/ipc_error.h"

#include <filesystem>
#include <string>

namespace orvessa::ipc {

class EndpointLock {
public:
    enum class Result { Acquired, Busy, Failed };

    EndpointLock() = default;
    ~EndpointLock() { release(); }
    EndpointLock(const EndpointLock &) = delete;
    EndpointLock &operator=(const EndpointLock &) = delete;

    // Creates the lock file when missing and locks it without waiting. Busy: a live owner holds it.
    Result acquire(const std::filesystem::path &lockFile, IpcError *error);
    // Removes the lock file, then drops the lock; nothing when not held.
    void release();

    bool held() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::filesystem::path &path() const { return path_; }

    // Replaces the lock file's contents (the owner publishes small facts there, such as a
    // mailslot's message limit).
    bool writeContents(const std::string &text);

private:
    int fd_ = -1;
    std::filesystem::path path_;
};

// Reads a small file whole; empty when missing.
std::string readSmallFile(const std::filesystem::path &path);

} // namespace orvessa::ipc
