#pragma once
// ActionDebounce: refuses a second command action until the next tick of its window timer, so
// a double press sends one command. The timer runs periodically from construction and is not
// restarted by Lock, so the wait after an action lies between 0 and the interval.
#include "platform/ui/window.h"

namespace orvessa::client {

class ActionDebounce {
public:
    // The command dialogs' timer id and interval.
    static constexpr int TimerId = 2002;
    static constexpr int IntervalMs = 1500;

    // Ready; starts timer id on the window's timers. The window hands each tick to Reset.
    ActionDebounce(ui::TimerTable &timers, int timerId, int intervalMs);
    ~ActionDebounce();
    ActionDebounce(const ActionDebounce &) = delete;
    ActionDebounce &operator=(const ActionDebounce &) = delete;

    void Reset() { ready_ = true; }
    void Lock() { ready_ = false; }
    // Beeps when not ready; answers whether an action may be sent.
    bool IsReady() const;

private:
    bool ready_ = true;
    ui::TimerTable &timers_;
    int timerId_;
    int intervalMs_;
};

} // namespace orvessa::client
