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

    // Takes the lock of name without waiting. HeldElsewhere: another holder (another program,
    // or another InstanceLock of this one) has it.
    Result acquire(const std::string &name);
    void release() { lock_.release(); }
    bool held() const { return lock_.held(); }
    const IpcError &lastError() const { return error_; }

private:
    EndpointLock lock_;
    IpcError error_;
};

// Whether someone holds the lock of name now (the named semaphore exists). Takes and drops it
// when free.
bool isInstanceLockHeld(const std::string &name);

} // namespace orvessa::ipc
