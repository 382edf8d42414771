#pragma once
// The driver's exports: WEP, DriverProc (the MCI layer's entry), ConfigDlgProc (the
// configuration dialog's procedure) and WndProc (the video window's). The dialog and the window
// hand their events to their procedures as these messages.
#include "platform/mci/mci_types.h"

#include <cstdint>

class QWidget;

namespace orvessa::ui {
class Dialog;
}

#define MCIZOV_EXPORT extern "C" __attribute__((visibility("default")))

namespace orvessa::mcizov {

// Dialog messages.
inline constexpr unsigned kInitDialog = 1;
inline constexpr unsigned kCommand = 2; // wParam: the control

// Window messages (the board view paints itself: the board shows through).
inline constexpr unsigned kClose = 2;
inline constexpr unsigned kGetMinMaxInfo = 3; // lParam: MinMaxInfo
inline constexpr unsigned kWindowPosChanged = 4;
inline constexpr unsigned kSetFocus = 5;
inline constexpr unsigned kKillFocus = 6;
inline constexpr unsigned kActivateApp = 7; // wParam: 1 activated, 0 deactivated

// Sizes offered for a window and the limits the procedure puts on them, frame included.
struct MinMaxInfo {
    int maxWidth, maxHeight;
    int maxX, maxY; // where a maximized window goes
    int maxTrackWidth, maxTrackHeight;
};

} // namespace orvessa::mcizov

MCIZOV_EXPORT int WEP(int reserved);
MCIZOV_EXPORT orvessa::mci::Field DriverProc(std::uintptr_t driverId, std::uintptr_t driverHandle, unsigned message,
                                             orvessa::mci::Field param1, orvessa::mci::Field param2);
MCIZOV_EXPORT orvessa::mci::Field ConfigDlgProc(orvessa::ui::Dialog *dialog, unsigned message, std::uintptr_t wParam,
                                                orvessa::mci::Field lParam);
MCIZOV_EXPORT orvessa::mci::Field WndProc(QWidget *window, unsigned message, std::uintptr_t wParam,
                                          orvessa::mci::Field lParam);
