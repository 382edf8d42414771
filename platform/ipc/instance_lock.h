#pragma once
// Single-instance locks in place of named semaphores: whoever holds the lock of a name is the
// running instance. An flock on "lock.<name>" in the runtime folder, so a program that crashed
// (even by SIGKILL) never blocks its next start. Tested by taking it, never waited on.
#include "platform/ipc/endpoint_lock.h"
#include "platform/ipc/ipc_error.h"

#include <string>

namespace orvessa::ipc {

class InstanceLock {
public:
    enum class Result { Acquired, HeldElsewhere, Failed };

    // Takes the lock of name without waiting for a holder (only past someone testing it, a few
    // milliseconds). HeldElsewhere: another holder (another program, or another InstanceLock of
    // this one) has it.
    Result acquire(const std::string &name);
    void release() { lock_.release(); }
    bool held() const { return lock_.held(); }
    const IpcError &lastError() const { return error_; }

private:
    EndpointLock lock_;
    IpcError error_;
};

// Whether someone holds the lock of name now (the named semaphore exists). Testing never
// creates the lock file, so testing often (as the writers that pause for a run do) never makes
// a holder starting at that moment find the lock taken; only a file that a dead holder left is
// taken for a moment and removed.
bool isInstanceLockHeld(const std::string &name);

// A lock that many hold together (shared) or one alone (exclusive), waited for up to a time-out:
// the writers of a resource share it while they write, and whoever must see no write in flight
// takes it alone for a moment. An flock on "lock.<name>" in the runtime folder, which stays (a
// lock file that is removed while others wait on it would split them); the kernel drops a dead
// holder's lock.
class SharedLock {
public:
    enum class Mode { Shared, Exclusive };

    SharedLock() = default;
    ~SharedLock() { release(); }
    SharedLock(const SharedLock &) = delete;
    SharedLock &operator=(const SharedLock &) = delete;

    // False when not taken within timeoutMs (0: one try) or on error (lastError).
    bool acquire(const std::string &name, Mode mode, int timeoutMs);
    void release();
    bool held() const { return fd_ >= 0; }
    const IpcError &lastError() const { return error_; }

private:
    int fd_ = -1;
    IpcError error_;
};

} // namespace orvessa::ipc
