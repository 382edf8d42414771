#pragma once
// What the server tells a service manager that started it (systemd's notify protocol): ready
// once its tables are open and its port windows exist, alive on every tick while the unit
// keeps a watchdog, stopping when the close begins. Without a service manager each is nothing.
namespace orvessa::service {

void NotifyReady();
// Sends "alive" only when the service manager asked for it (WatchdogSec in the unit).
void NotifyWatchdog();
void NotifyStopping();

} // namespace orvessa::service
