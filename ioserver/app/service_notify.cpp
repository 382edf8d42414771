#include "ioserver/app/service_notify.h"

#include <systemd/sd-daemon.h>

#include <cstdint>

namespace orvessa::service {

namespace {

// Read once: the manager sets the watchdog in the environment before the program starts.
bool WatchdogWanted() {
    static const bool wanted = [] {
        std::uint64_t usec = 0;
        return sd_watchdog_enabled(0, &usec) > 0 && usec > 0;
    }();
    return wanted;
}

} // namespace

void NotifyReady() { sd_notify(0, "READY=1"); }

void NotifyWatchdog() {
    if (WatchdogWanted())
        sd_notify(0, "WATCHDOG=1");
}

void NotifyStopping() { sd_notify(0, "STOPPING=1"); }

} // namespace orvessa::service
