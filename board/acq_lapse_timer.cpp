/*
 * Runs one repeating callback in the mode that start picks from the board's clock. With a real
 * clock, the Qt timer's timeout calls fire; with a virtual one, runMessages moves the clock to
 * due_ and calls fire itself. Both paths check active_, which kill clears.
 */
#include "board/acq_lapse_timer.h"

#include "platform/board/board_simulation.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace orvessa::acq {

std::uintptr_t LapseTimer::start(unsigned milliseconds, Procedure procedure) {
    kill();
    if (!QCoreApplication::instance())
        return 0;
    procedure_ = std::move(procedure);
    interval_ = milliseconds;
    id_ = ++lastId_;
    active_ = true;
    virtual_ = board::simulation::clockIsVirtual();
    if (virtual_) {
        due_ = board::simulation::clockMs() + milliseconds;
        return id_;
    }
    if (!realTimer_) {
        realTimer_ = std::make_unique<QTimer>();
        realTimer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(realTimer_.get(), &QTimer::timeout, [this] { fire(); });
    }
    realTimer_->start(static_cast<int>(milliseconds));
    return id_;
}

void LapseTimer::kill() {
    active_ = false;
    if (realTimer_)
        realTimer_->stop();
}

void LapseTimer::fire() {
    if (!active_)
        return;
    // The next time is set first: the procedure may kill the timer or set another.
    due_ += interval_;
    // A copy runs, because the callback may call start, which replaces procedure_ while it is
    // still executing.
    const Procedure procedure = procedure_;
    procedure(id_);
}

void LapseTimer::runMessages(const bool &running) {
    while (running) {
        if (!active_ || !virtual_) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            continue;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // The events just handled may have ended the loop or killed the timer, so both are tested
        // again before the clock moves.
        if (!running || !active_)
            continue;
        board::simulation::advanceVirtualClock(due_ - board::simulation::clockMs());
        fire();
    }
}

} // namespace orvessa::acq
