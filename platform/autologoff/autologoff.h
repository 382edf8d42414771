#pragma once
// The auto-logoff library: logs an idle operator off. While a watch is on, every key press and
// mouse action anywhere in this program restarts the idle time; once the operator has been
// idle for the watch's minutes, the window gets the window message AutoLogoffMessage (posted,
// as the window layer's message event) and the idle time starts again. Time comes from a
// clock that tests can set.
#include <QObject>
#include <cstdint>
#include <functional>

namespace orvessa {

// WM_USER + 103.
inline constexpr std::uint32_t AutoLogoffMessage = 0x0400 + 103;

// Starts a watch for the window with the time-out in minutes; the handle (never 0), or 0 when
// there is no window or the time-out is not positive.
int EnableAutoLogoff(QObject *window, int minutes);
// Stops the watch of that handle (an unknown handle or 0 changes nothing); answers the handle
// to keep from now on, 0.
int DisableAutoLogoff(int handle);

namespace autologoff {

// Milliseconds on a monotonic scale.
using Clock = std::function<std::int64_t()>;
// Replaces the clock (an empty one restores the steady clock); returns the one replaced.
Clock SetClock(Clock clock);
// How often a watch looks at the clock.
inline constexpr int CheckIntervalMs = 500;

} // namespace autologoff

} // namespace orvessa
