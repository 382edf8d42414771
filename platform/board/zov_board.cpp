// Board start and stop, the information record, the input and its adjustments, misc settings.
#include "platform/board/board_state.h"
#include "platform/board/remote_switch.h"
#include "platform/board/zov.h"

#include <cstring>

using namespace orvessa::board;

namespace {

// Keeps the low 16 bits, so a stored value above 32767 comes back negative.
std::int16_t result16(long long v) { return static_cast<std::int16_t>(v); }

// Only the size is checked; a rectangle may start at a negative x or y.
bool validRect(int width, int height) { return width > 0 && height > 0; }

} // namespace

// An absent board is refused before the failure counter is touched. With 2 failures left, two
// calls answer -1 and the third starts the board.
std::int16_t ZOV_Init() {
    traceCall("ZOV_Init", {});
    Board &board = Board::get();
    if (!board.config.present)
        return -1;
    if (board.initFailuresLeft > 0) {
        --board.initFailuresLeft;
        return -1;
    }
    board.started = true;
    return 0;
}

// Neither this function nor ZOV_Init assigns the input, the adjustments or the misc values, so a
// program that needs known settings must set them itself after a restart.
std::int16_t ZOV_Cleanup() {
    traceCall("ZOV_Cleanup", {});
    Board &board = Board::get();
    board.detachWindow();
    board.keyEnabled = false;
    board.capture = QImage();
    board.setLive(false);
    board.started = false;
    return 0;
}

// Answers from the configuration alone: the board need not be started, and no pending ZOV_Init
// failure is used up.
std::int16_t ZOV_Detect(int reserved) {
    traceCall("ZOV_Detect", {reserved});
    return Board::get().config.present ? 0 : -1;
}

std::int16_t ZOV_GetVersionInfo(void *record) {
    traceCall("ZOV_GetVersionInfo", {});
    if (!record)
        return -1;
    // The caller's buffer must hold a whole BoardInfoRecord, as its size is not passed in.
    std::memcpy(record, &Board::get().config.record, sizeof(BoardInfoRecord));
    return 0;
}

std::int16_t ZOV_GetDisplayMode(int reserved) {
    traceCall("ZOV_GetDisplayMode", {reserved});
    // A 24-bit display gives 0x1800; the low byte stays 0, and shifting right by 8 gives the depth
    // back.
    return result16(Board::get().display.bitsPerPixel << 8);
}

std::int16_t ZOV_SetVideoConfig(int type, int standard, int source, int syncOnGreen) {
    traceCall("ZOV_SetVideoConfig", {type, standard, source, syncOnGreen});
    // Checked before anything is stored, so a refused call leaves the old input fully in force.
    if (type < 0 || type > 3 || standard < 0 || standard > 1 || source < 0 || source > 3)
        return -1;
    Board &board = Board::get();
    // Must be worked out before the fields are overwritten. A change of source alone does not
    // count, so the adjustments survive switching between sources of one type.
    const bool newInput = type != board.type || standard != board.standard;
    board.type = type;
    board.standard = standard;
    board.source = source;
    board.syncOnGreen = syncOnGreen;
    // A decoder switched to another standard or input type starts from its factory settings.
    if (newInput)
        board.loadDefaultAdjustments();
    board.repaintViews();
    return 0;
}

std::int16_t ZOV_GetVideoType() {
    traceCall("ZOV_GetVideoType", {});
    return result16(Board::get().type);
}

std::int16_t ZOV_GetVideoStandard() {
    traceCall("ZOV_GetVideoStandard", {});
    return result16(Board::get().standard);
}

std::int16_t ZOV_GetVideoSource() {
    traceCall("ZOV_GetVideoSource", {});
    return result16(Board::get().source);
}

std::int16_t ZOV_SetInputWindow(int x, int y, int width, int height) {
    traceCall("ZOV_SetInputWindow", {x, y, width, height});
    if (!validRect(width, height))
        return -1;
    Board::get().inputWindow = {x, y, width, height};
    return 0;
}

std::int16_t ZOV_SetAcqRect(int x, int y, int width, int height) {
    traceCall("ZOV_SetAcqRect", {x, y, width, height});
    if (!validRect(width, height))
        return -1;
    Board::get().acqRect = {x, y, width, height};
    return 0;
}

// The delay follows from the standard alone; the input window and acquisition rectangle do not
// alter it.
std::int16_t ZOV_GetXDelay() {
    traceCall("ZOV_GetXDelay", {});
    return result16(Board::get().standard == 1 ? 132 : 118);
}

std::int16_t ZOV_GetYDelay() {
    traceCall("ZOV_GetYDelay", {});
    return result16(Board::get().standard == 1 ? 22 : 18);
}

std::int16_t ZOV_SetVideoAdjustments(int index, int value) {
    traceCall("ZOV_SetVideoAdjustments", {index, value});
    if (index < 0 || index > 15)
        return -1;
    Board &board = Board::get();
    // The value is stored without a range check; only the index is limited, to the 16 entries from
    // 0 to 15.
    board.adjustments[static_cast<std::size_t>(index)] = value;
    board.repaintViews();
    return 0;
}

std::int16_t ZOV_GetVideoAdjustments(int index) {
    traceCall("ZOV_GetVideoAdjustments", {index});
    if (index < 0 || index > 15)
        return -1;
    return result16(Board::get().adjustments[static_cast<std::size_t>(index)]);
}

// Looks up the default without changing the adjustments in force.
std::int16_t ZOV_GetDefaultAdjustment(int standard, int type, int index) {
    traceCall("ZOV_GetDefaultAdjustment", {standard, type, index});
    return result16(Board::defaultAdjustment(standard, type, index));
}

std::int16_t ZOV_SetIrisLevel(int level) {
    traceCall("ZOV_SetIrisLevel", {level});
    Board::get().iris = level;
    return 0;
}

// Index 2 fills out with the whole selection rectangle, while the other indexes write out[0]
// alone. On a refusal out is left untouched.
std::int16_t ZOV_GetMiscParm(int index, std::int32_t *out) {
    traceCall("ZOV_GetMiscParm", {index});
    Board &board = Board::get();
    if (index < 0 || index >= 32 || !out || board.config.refusedMisc.count(index))
        return -1;
    if (index == 2) {
        std::memcpy(out, board.selection.data(), sizeof board.selection);
        return 0;
    }
    // The video is locked to the input whenever the board runs.
    out[0] = index == 3 ? (board.started ? 1 : 0) : board.misc[static_cast<std::size_t>(index)];
    return 0;
}

std::int16_t ZOV_SetMiscParm(int index, std::intptr_t value) {
    // For index 2 the value is an address, which would say nothing useful in a trace, so 0 is
    // logged.
    traceCall("ZOV_SetMiscParm", {index, index == 2 ? 0 : static_cast<long long>(value)});
    Board &board = Board::get();
    if (index < 0 || index >= 32 || board.config.refusedMisc.count(index))
        return -1;
    if (index == 2) {
        const auto *rect = reinterpret_cast<const std::int32_t *>(value);
        if (!rect)
            return -1;
        // The rectangle is copied, so the caller's memory need not outlive the call.
        std::memcpy(board.selection.data(), rect, sizeof board.selection);
        return 0;
    }
    // Index 3 can be stored here too, but ZOV_GetMiscParm answers it from started and not from
    // this array.
    board.misc[static_cast<std::size_t>(index)] = static_cast<std::int32_t>(value);
    return 0;
}

std::int16_t ZOV_CheckSwitch(int portBase, int reserved) {
    traceCall("ZOV_CheckSwitch", {portBase, reserved});
    return takeSwitchPress(portBase) ? 0 : -1;
}

std::int16_t ZOV_SetPalette(int mode, std::intptr_t) {
    traceCall("ZOV_SetPalette", {mode});
    // Our palette is fixed: realizing it changes nothing.
    return 0;
}
