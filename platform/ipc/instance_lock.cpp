#include "platform/ipc/instance_lock.h"

#include "platform/ipc/unix_socket.h"

namespace orvessa::ipc {

InstanceLock::Result InstanceLock::acquire(const std::string &name) {
    error_.clear();
    const auto path = detail::endpointOrError("lock", name, &error_);
    if (!path)
        return Result::Failed;
    switch (lock_.acquire(*path, &error_)) {
    case EndpointLock::Result::Acquired:
        return Result::Acquired;
    case EndpointLock::Result::Busy:
        return Result::HeldElsewhere;
    case EndpointLock::Result::Failed:
        break;
    }
    return Result::Failed;
}

bool isInstanceLockHeld(const std::string &name) {
    InstanceLock probe;
    return probe.acquire(name) == InstanceLock::Result::HeldElsewhere;
}

} // namespace orvessa::ipc
