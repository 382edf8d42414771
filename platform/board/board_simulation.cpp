/*
 * Opens the single Board object to programs and tests: its display, call trace, clock and current
 * video picture. Most functions only forward to Board::get(), which builds the board on first use,
 * so even a plain query can cause the simulation file to be read.
 */
#include "platform/board/board_simulation.h"

#include "platform/board/board_state.h"
#include "platform/board/remote_switch.h"

namespace orvessa::board {

DisplayFacts displayFacts() { return Board::get().display; }

std::vector<TraceEntry> callTrace() { return Board::get().trace.entries(); }

void clearCallTrace() { Board::get().trace.clear(); }

namespace simulation {

std::filesystem::path simulationFile() { return simulationFilePath(); }

void reset() { Board::reset(); }

void useVirtualClock(bool on) { Board::get().clock.useVirtual(on); }

std::int64_t clockMs() { return Board::get().clock.now(); }

bool clockIsVirtual() { return Board::get().clock.isVirtual(); }

void advanceVirtualClock(std::int64_t ms) { Board::get().clock.advanceVirtual(ms); }

bool pressRemoteSwitch(int portBase) { return addSwitchPress(portBase); }

QImage liveFrame() {
    Board &board = Board::get();
    // A video window without area gives a null image, which callers must be ready for.
    if (board.videoWindow.width <= 0 || board.videoWindow.height <= 0)
        return {};
    return board.pattern.frame(board.patternInput(), board.videoGeometry(), board.display.bitsPerPixel,
                               board.clock.now());
}

} // namespace simulation

} // namespace orvessa::board
