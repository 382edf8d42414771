/*
 * Ties a ready flag to a timer that lasts as long as the object; asking leaves the flag unchanged,
 * so callers lock it themselves.
 */
#include "client/commands/action_debounce.h"

#include "platform/sound/sound.h"

namespace orvessa::client {

ActionDebounce::ActionDebounce(ui::TimerTable &timers, int timerId, int intervalMs)
    : timers_(timers), timerId_(timerId), intervalMs_(intervalMs) {
    timers_.set(timerId_, intervalMs_);
}

ActionDebounce::~ActionDebounce() { timers_.kill(timerId_); }

bool ActionDebounce::IsReady() const {
    if (!ready_)
        sound::beep();
    return ready_;
}

} // namespace orvessa::client
