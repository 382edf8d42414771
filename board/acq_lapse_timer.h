#pragma once
// The time-lapse's thread timer and its message loop, on the board's clock. One timer at a time,
// repeating until killed, as a thread timer does. With a real clock a Qt timer fires it from the
// event loop; with the board's clock virtual (tests) the loop moves the clock on to the timer's
// time and fires it there, so a series of minutes runs at once with exact times.
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

namespace orvessa::acq {

class LapseTimer {
public:
    using Procedure = std::function<void(std::uintptr_t id)>;

    // Sets the timer (replacing one that runs); its identifier, 0 when no timer can be made
    // (no event loop in the process).
    std::uintptr_t start(unsigned milliseconds, Procedure procedure);
    void kill();
    bool active() const { return active_; }

    // The thread's messages taken and dispatched until running is false: the timer fires from
    // here, and so do the host's own events.
    void runMessages(const bool &running);

private:
    void fire();

    bool active_ = false;
    bool virtual_ = false;
    unsigned interval_ = 0;
    std::int64_t due_ = 0;
    std::uintptr_t id_ = 0;
    std::uintptr_t lastId_ = 0;
    Procedure procedure_;
    std::unique_ptr<QTimer> realTimer_;
};

} // namespace orvessa::acq
