/*
 * Keeps a first-in, first-out queue of dialog drivers, with one mutex held around each access.
 */
#include "platform/uihooks/dialog_drivers.h"

#include <deque>
#include <mutex>

namespace orvessa::uihooks {

namespace {

std::mutex driverMutex;

std::deque<DialogDriver> &drivers() {
    static std::deque<DialogDriver> queue;
    return queue;
}

} // namespace

void pushDialogDriver(DialogDriver driver) {
    std::lock_guard lock(driverMutex);
    drivers().push_back(std::move(driver));
}

// The driver is moved out and the lock released before the caller can run it, so a driver may
// itself push another.
DialogDriver takeDialogDriver() {
    std::lock_guard lock(driverMutex);
    if (drivers().empty())
        return {};
    DialogDriver d = std::move(drivers().front());
    drivers().pop_front();
    return d;
}

void clearDialogDrivers() {
    std::lock_guard lock(driverMutex);
    drivers().clear();
}

std::size_t pendingDialogDrivers() {
    std::lock_guard lock(driverMutex);
    return drivers().size();
}

} // namespace orvessa::uihooks
