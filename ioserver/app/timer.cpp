#include "ioserver/app/timer.h"

#include <chrono>

namespace orvessa {

namespace {

std::function<std::uint32_t()> &tickSource() {
    static std::function<std::uint32_t()> source;
    return source;
}

std::uint32_t steadyTicks() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

std::uint32_t TickCount() { return tickSource() ? tickSource()() : steadyTicks(); }

void SetTickSource(std::function<std::uint32_t()> source) { tickSource() = std::move(source); }

bool IOTimer::reached(std::uint32_t now, std::uint32_t deadline) {
    // Signed distance on the wrapping counter: a deadline up to 24 days ahead is still ahead
    // after the counter wraps, where a plain unsigned comparison would fire at once.
    return static_cast<std::int32_t>(now - deadline) >= 0;
}

std::uint32_t IOTimer::Start(std::uint32_t interval) {
    interval_ = interval;
    deadline_ = TickCount() + interval;
    return deadline_;
}

bool IOTimer::Expired(bool restart) {
    if (interval_ == 0)
        return false;
    const std::uint32_t now = TickCount();
    if (!reached(now, deadline_))
        return false;
    if (restart)
        deadline_ = now + interval_;
    return true;
}

std::uint32_t IOTimer::Restart() {
    deadline_ = TickCount() + interval_;
    return deadline_;
}

std::uint32_t IOTimer::Remaining() const {
    if (interval_ == 0)
        return 0;
    const std::uint32_t now = TickCount();
    return reached(now, deadline_) ? 0 : deadline_ - now;
}

} // namespace orvessa
