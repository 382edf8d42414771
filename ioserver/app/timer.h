#pragma once
// The I/O server's tick count and its polled interval timer. Every timing decision of the
// panel links reads TickCount(), so a test can install its own clock and step it.
#include <cstdint>
#include <functional>

namespace orvessa {

// Milliseconds on a 32-bit counter that wraps, as the system tick count does.
std::uint32_t TickCount();

// Replaces the clock behind TickCount(); an empty function restores the steady clock.
void SetTickSource(std::function<std::uint32_t()> source);

class IOTimer {
public:
    // Sets the interval (0 stops the timer) and the deadline now + interval; returns the deadline.
    std::uint32_t Start(std::uint32_t interval);
    // True once the deadline has passed on a running timer; with restart the next deadline
    // counts from now, so a timer polled late fires once, not once per missed period.
    bool Expired(bool restart = false);
    std::uint32_t Restart();
    // Milliseconds left; 0 when stopped or expired.
    std::uint32_t Remaining() const;

    std::uint32_t interval() const { return interval_; }
    bool running() const { return interval_ != 0; }

private:
    // The deadline has passed when now is at or beyond it on the wrapping counter.
    static bool reached(std::uint32_t now, std::uint32_t deadline);

    std::uint32_t interval_ = 0;
    std::uint32_t deadline_ = 0;
};

} // namespace orvessa
