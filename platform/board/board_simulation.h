#pragma once
// The board library's side for programs and tests beyond the board calls: the display facts
// (the board is the display adapter), the call trace, the simulated board's clock and remote
// switch, and the profile file's place.
#include "platform/board/board_export.h"

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvessa::board {

struct DisplayFacts {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

// The display the board drives: the simulation file's size and depth, else the real screen's.
ZOV_EXPORT DisplayFacts displayFacts();

// The file a profile call names: a bare name ("ZOG.INI", "SYSTEM.INI") is that file in the site
// folder; a path maps as the suite's paths do.
ZOV_EXPORT std::filesystem::path profileFilePath(const std::string &file);

// One board call as made: its name and its arguments (pointers left out).
struct ZOV_EXPORT TraceEntry {
    std::string call;
    std::vector<long long> args;
    std::string text() const; // "ZOV_VideoGrab(0x4002, 0x4007, 1, 0)"
};

// The calls made since the last clear (the latest 20000 at most).
ZOV_EXPORT std::vector<TraceEntry> callTrace();
ZOV_EXPORT void clearCallTrace();

namespace simulation {

// $ORVESSA_BOARD_SIM, else ZOVSIM.INI in the site folder.
ZOV_EXPORT std::filesystem::path simulationFile();
// Forgets the board's whole state (screen, video, trace, failures left) and reads the simulation
// file afresh; tests call it between cases.
ZOV_EXPORT void reset();

// The board's clock in milliseconds. Virtual: ZOV_WaitMS and ZOV_WaitFields move it on at once.
ZOV_EXPORT void useVirtualClock(bool on);
ZOV_EXPORT std::int64_t clockMs();
// Whether the clock is virtual now; a virtual clock moved on by ms at once (a real one is left
// alone), for programs that wait on timers of the board's time.
ZOV_EXPORT bool clockIsVirtual();
ZOV_EXPORT void advanceVirtualClock(std::int64_t ms);

// One press of the remote grab switch on a port base, seen by the next ZOV_CheckSwitch on that
// base in any program of this user (a file in the runtime folder).
ZOV_EXPORT bool pressRemoteSwitch(int portBase);

// The camera picture the simulated board shows on its video window now (RGB32, the window's
// size), as live video overlays it and a grab freezes it.
ZOV_EXPORT QImage liveFrame();

} // namespace simulation

} // namespace orvessa::board
