#pragma once
// The queue of dialog drivers, one per process (see platform/ui/dialog.h).
#include <cstddef>
#include <functional>

#define UIHOOKS_EXPORT __attribute__((visibility("default")))

namespace orvessa::ui {
class Dialog;
}

namespace orvessa::uihooks {

using DialogDriver = std::function<void(ui::Dialog &)>;

UIHOOKS_EXPORT void pushDialogDriver(DialogDriver driver);
// The first queued driver, or an empty one.
UIHOOKS_EXPORT DialogDriver takeDialogDriver();
UIHOOKS_EXPORT void clearDialogDrivers();
UIHOOKS_EXPORT std::size_t pendingDialogDrivers();

} // namespace orvessa::uihooks
