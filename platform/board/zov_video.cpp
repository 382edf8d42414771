// The video window, live video and grabs, the screen's pixels and the key.
#include "platform/board/board_state.h"
#include "platform/board/pixels.h"
#include "platform/board/screen_copy.h"
#include "platform/board/zov.h"

#include <cstring>

using namespace orvessa::board;

namespace {

// Carries out the board calls that deal with the picture: placing the video window, running and
// freezing live video, moving pixels between the caller's memory and the screen or capture
// surface, and building and switching the key. Each call traces its arguments first; nearly all
// then read or change the shared Board from Board::get(), which is how one call affects the next.
// A call answers 0 when done and -1 when refused, while ZOV_GetLiveStatus answers 1 or 0.
// Direction 2 of ZOV_CopyRect needs an earlier successful ZOV_AllocCapture.
std::int16_t result16(long long v) { return static_cast<std::int16_t>(v); }

} // namespace

std::int16_t ZOV_SetVideoWindow(int x, int y, int width, int height, int scale) {
    traceCall("ZOV_SetVideoWindow", {x, y, width, height, scale});
    Board &board = Board::get();
    // -1 leaves a value as it is (the auto-window places the video itself).
    BoardRect rect = board.videoWindow;
    // Because -1 means keep, a window cannot be moved to exactly -1 this way, while -2 is taken as
    // a position.
    if (x != -1) rect.x = x;
    if (y != -1) rect.y = y;
    if (width != -1) rect.width = width;
    if (height != -1) rect.height = height;
    // Tested on the merged rectangle before anything is stored, so a refused call leaves both
    // scaling and window as they were. Zero sizes pass.
    if (rect.width < 0 || rect.height < 0)
        return -1;
    board.scaled = scale != 0;
    board.setVideoWindow(rect);
    board.repaintViews();
    return 0;
}

std::int16_t ZOV_SetVideoCenter(int xOffset, int yOffset) {
    traceCall("ZOV_SetVideoCenter", {xOffset, yOffset});
    Board &board = Board::get();
    board.xCenter = xOffset;
    board.yCenter = yOffset;
    board.repaintViews();
    return 0;
}

std::int16_t ZOV_AutoWindow(QWidget *window, int x, int y, int reserved1, int reserved2, int flags) {
    traceCall("ZOV_AutoWindow", {window ? 1 : 0, x, y, reserved1, reserved2, flags});
    Board &board = Board::get();
    // Tested before the detach case, so this setting refuses a detach too.
    if (board.config.autoWindowFails)
        return -1;
    if (!window || flags == 0) {
        board.detachWindow();
        return 0;
    }
    board.follow(window, x, y, flags);
    return 0;
}

std::int16_t ZOV_VideoLive(int on, int flags) {
    traceCall("ZOV_VideoLive", {on, flags});
    Board &board = Board::get();
    // The frame is grabbed before setLive clears the live state, and only when video was running;
    // stopping video that is already stopped grabs nothing here.
    if (!on && (flags & kHoldFrame) && board.live)
        board.grabFrame();
    board.setLive(on != 0);
    return 0;
}

std::int16_t ZOV_GetLiveStatus() {
    traceCall("ZOV_GetLiveStatus", {});
    return Board::get().live ? 1 : 0;
}

std::int16_t ZOV_WaitFields(int count) {
    traceCall("ZOV_WaitFields", {count});
    Board &board = Board::get();
    // The wait is a number of fields turned into time: if fieldMs() gives 20, a count of 3 waits
    // 60.
    board.clock.wait(count * board.fieldMs());
    return 0;
}

std::int16_t ZOV_VideoGrab(int align, int mode, int fieldDelay, int lineDelay) {
    traceCall("ZOV_VideoGrab", {align, mode, fieldDelay, lineDelay});
    Board &board = Board::get();
    // Cleared directly so that grabFrame runs with live already false, unlike in ZOV_VideoLive,
    // where it is still true during the grab.
    board.live = false;
    board.grabFrame();
    board.setLive(false);
    return 0;
}

std::int16_t ZOV_WaitMS(int milliseconds) {
    traceCall("ZOV_WaitMS", {milliseconds});
    Board::get().clock.wait(milliseconds);
    return 0;
}

std::int16_t ZOV_GetVideoRect(int which, std::int16_t *rect) {
    traceCall("ZOV_GetVideoRect", {which});
    Board &board = Board::get();
    if (!rect || which < 0 || which > 2)
        return -1;
    const BoardRect r = which == 2 ? board.videoWindow : which == 1 ? board.inputWindow : board.acqRect;
    // The caller's array needs room for four words: position, then size, not a second corner.
    // result16 keeps the low 16 bits, so 40000 would come out as -25536.
    rect[0] = result16(r.x);
    rect[1] = result16(r.y);
    rect[2] = result16(r.width);
    rect[3] = result16(r.height);
    return 0;
}

std::int16_t ZOV_GetOverlayState(void *record) {
    traceCall("ZOV_GetOverlayState", {});
    if (!record)
        return -1;
    const Board &board = Board::get();
    // All 32 bytes are written to the record, so the caller must provide that much; words not set
    // below go out as zero.
    std::int16_t words[16] = {};
    words[0] = board.live ? 1 : 0;
    words[1] = board.keyEnabled ? 1 : 0;
    words[2] = result16(board.videoWindow.x);
    words[3] = result16(board.videoWindow.y);
    words[4] = result16(board.videoWindow.width);
    words[5] = result16(board.videoWindow.height);
    words[8] = board.frozenIntact ? 1 : 0; // byte 16
    std::memcpy(record, words, sizeof words);
    return 0;
}

std::int16_t ZOV_CopyRect(int x, int y, int width, int height, void *buffer, int rowBytes, int direction) {
    traceCall("ZOV_CopyRect", {x, y, width, height, rowBytes, direction});
    Board &board = Board::get();
    if (!buffer || width <= 0 || height <= 0)
        return -1;
    auto *bytes = static_cast<std::uint8_t *>(buffer);
    const QRect rect(x, y, width, height);
    switch (direction) {
    case 1:
        copyScreenToBuffer(board.screen, rect, bytes, rowBytes, board.display.bitsPerPixel);
        return 0;
    case 0:
        // The result only decides whether the views are repainted; the call answers 0 either way.
        if (copyBufferToScreen(board.screen, rect, bytes, rowBytes, board.display.bitsPerPixel))
            board.repaintViews();
        return 0;
    case 2:
        if (board.capture.isNull())
            return -1;
        // The capture surface has its own depth, which may differ from the display's, so
        // captureBits is passed here.
        copyScreenToBuffer(board.capture, rect, bytes, rowBytes, board.captureBits);
        return 0;
    default:
        return -1;
    }
}

std::int16_t ZOV_AllocCapture(int width, int height, int bits, int reserved) {
    traceCall("ZOV_AllocCapture", {width, height, bits, reserved});
    Board &board = Board::get();
    // Every refusal comes before the old surface is touched, so a failed request keeps it. A side
    // of 1024 is accepted, 1025 is not.
    if (board.config.captureRefused || width <= 0 || height <= 0 || width > 1024 || height > 1024 ||
        (bits != 8 && bits != 24))
        return -1;
    board.capture = QImage(width, height, surfaceFormat(bits));
    if (bits == 8)
        board.capture.setColorTable(boardPalette());
    // QImage does not initialise its pixels, so the new surface is cleared before anyone can copy
    // from it.
    board.capture.fill(0);
    board.captureBits = bits;
    return 0;
}

std::int16_t ZOV_ConvertPixels(int count, int fromBits, int toBits, const void *source, void *target, int reserved) {
    traceCall("ZOV_ConvertPixels", {count, fromBits, toBits, reserved});
    return convertPixels(count, fromBits, toBits, source, target) ? 0 : -1;
}

std::int16_t ZOV_BuildKeyMask(std::uint32_t colour, int x, int y, int width, int height, void *mask, int rowBytes) {
    traceCall("ZOV_BuildKeyMask", {colour, x, y, width, height, rowBytes});
    Board &board = Board::get();
    // The mask holds one bit per pixel: a width of 20 is refused with 2 bytes a row (16 bits) and
    // accepted with 3.
    if (!mask || width <= 0 || height <= 0 || rowBytes * 8 < width)
        return -1;
    const int bits = board.display.bitsPerPixel, bpp = bytesPerPixel(bits);
    // An area taller than one field gets one mask row for every two screen lines. With 240 field
    // lines, a height of 480 gives 240 rows, and 481 gives 241.
    const int perRow = height > board.fieldLines() ? 2 : 1;
    auto *out = static_cast<std::uint8_t *>(mask);
    for (int row = 0; row * perRow < height; ++row) {
        std::uint8_t *bitsOut = out + static_cast<std::ptrdiff_t>(row) * rowBytes;
        const int sy = y + row * perRow;
        for (int column = 0; column < width; ++column) {
            const int sx = x + column;
            const bool onScreen = board.screen.rect().contains(sx, sy);
            const std::uint32_t rgb =
                onScreen ? unpackPixel(readPixel(board.screen.constScanLine(sy) + sx * bpp, bits), bits) : 0;
            // The lowest bit is the leftmost pixel: column 10 is bit 2 of byte 1.
            const std::uint8_t bit = static_cast<std::uint8_t>(1u << (column % 8));
            // The onScreen test keeps points off the screen from matching a colour of 0. Bits are
            // cleared as well as set, so the caller need not zero the mask; bits beyond width keep
            // their old values.
            if (onScreen && rgb == (colour & 0xFFFFFF))
                bitsOut[column / 8] |= bit;
            else
                bitsOut[column / 8] &= static_cast<std::uint8_t>(~bit);
        }
    }
    return 0;
}

std::int16_t ZOV_LoadKeyMask(int x, int y, int width, int height, int rowBytes, const void *mask) {
    traceCall("ZOV_LoadKeyMask", {x, y, width, height, rowBytes});
    if (!mask || width <= 0 || height <= 0 || rowBytes <= 0)
        return -1;
    Board &board = Board::get();
    const auto *in = static_cast<const std::uint8_t *>(mask);
    // The mask is copied, so the caller may release its own afterwards. It must hold rowBytes *
    // height bytes.
    board.keyMask.assign(in, in + static_cast<std::ptrdiff_t>(rowBytes) * height);
    board.keyRowBytes = rowBytes;
    board.repaintViews();
    return 0;
}

std::int16_t ZOV_EnableKey(int on) {
    traceCall("ZOV_EnableKey", {on});
    Board &board = Board::get();
    // Only the switch changes; the loaded mask stays for the next time the key is turned on.
    board.keyEnabled = on != 0;
    board.repaintViews();
    return 0;
}
