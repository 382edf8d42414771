#pragma once
// What a configuration program gives the shell it shares with the other one: its names from the
// shared program table, its menu, accelerators and tool bar, the help context of each menu item
// and of the help contents, the command each privilege bit grants, how the menu-bar pop-ups
// follow the operator, and its own main window. The hardware-setup program's is the default.
#include "platform/ui/frame.h"

#include <cstdint>
#include <vector>

namespace orvessa {

class DataWindow;

// A privilege-bound command and the bit of the operator's mask it needs.
struct CommandRight {
    int id;
    std::int32_t bit;
};

struct ShellProgram {
    const char *title;        // program title, application name, options key, frame caption
    const char *semaphore;    // the single-instance lock
    const char *frameClass;   // the frame's window class, by which other programs find it
    const char *helpProperty; // the window property carrying a dialog's help context
    std::uint32_t contentsHelpContext;
    std::vector<ui::MenuItem> (*menu)();
    std::vector<ui::Accelerator> (*accelerators)(); // null: none
    std::vector<ui::Gadget> (*toolBar)();
    std::uint16_t (*menuHelpId)(int itemId); // 0: no help context
    const std::vector<CommandRight> &(*commandRights)();
    // Greys the menu-bar pop-ups as the window's operator (and state) allows.
    void (*updateMenuBar)(const DataWindow &window, ui::FrameWindow &frame);
    // The program's main window; null: the shell's own.
    DataWindow *(*makeWindow)();
};

const ShellProgram &HardwareSetupProgram();

// The program this process runs: the one its application was made for, else hardware setup.
const ShellProgram &RunningShellProgram();
void SetRunningShellProgram(const ShellProgram *program);

} // namespace orvessa
