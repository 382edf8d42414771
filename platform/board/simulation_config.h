#pragma once
// What the simulation file says of the simulated board. A missing file gives a present, working
// board on the real screen; a value that cannot be read, or a damaged file, gives the default
// and a line on stderr.
#include "platform/board/board_record.h"

#include <filesystem>
#include <optional>
#include <set>

namespace orvessa::board {

struct SimulationConfig {
    bool present = true;
    int initFailures = 0;         // ZOV_Init refuses this many times first
    BoardInfoRecord record = defaultRecord();
    std::optional<int> displayWidth, displayHeight, displayBits; // else the real screen's
    bool captureRefused = false;  // ZOV_AllocCapture answers -1
    bool autoWindowFails = false; // ZOV_AutoWindow answers -1
    std::set<int> refusedMisc;    // misc indexes ZOV_SetMiscParm and ZOV_GetMiscParm refuse
    bool fileWritesFail = false;  // ZOV_SaveFile and ZOV_WriteProfileString fail

    static BoardInfoRecord defaultRecord();
};

// $ORVESSA_BOARD_SIM, else ZOVSIM.INI in the site folder.
std::filesystem::path simulationFilePath();
SimulationConfig readSimulationConfig(const std::filesystem::path &file);

} // namespace orvessa::board
