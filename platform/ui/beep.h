#pragma once
// The warning beep. A test hook hears every beep while it is installed; without one the
// application beeps (nothing happens in a program without a window system).
#include <functional>

namespace orvessa::ui {

void beep();

// Installing returns the hook it replaced, so hooks nest; an empty function removes the hook.
using BeepHook = std::function<void()>;
BeepHook setBeepHook(BeepHook hook);

} // namespace orvessa::ui
