#pragma once
// The board library's calls, as the board programs make them. Results are 16-bit, -1 where a
// call can fail; rectangles are x, y, width, height. Arguments are taken wider than the board's
// 16 bits where programs add flag bits (0x4000, 0x8000) on top of a value.
//
// The board is the display adapter: it owns one screen surface per process (the graphics that
// ZOV_CopyRect reads and writes in the display's pixel format), overlays live video on its video
// window and writes a grabbed frame into the graphics there. Here the board is simulated
// (board_simulation.h); windows see the surface through a BoardView (board_view.h).
#include "platform/board/board_export.h"

#include <cstdint>

class QWidget;

namespace orvessa::board {
// ZOV_VideoLive's flag that keeps the last frame when live video stops.
inline constexpr int kHoldFrame = 0x8000;
} // namespace orvessa::board

extern "C" {

// Board start and stop.
ZOV_EXPORT std::int16_t ZOV_Init();
ZOV_EXPORT std::int16_t ZOV_Cleanup();
ZOV_EXPORT std::int16_t ZOV_Detect(int reserved);
// Fills the 68-byte information record (BoardInfoRecord).
ZOV_EXPORT std::int16_t ZOV_GetVersionInfo(void *record);
// High byte: the display's bits per pixel.
ZOV_EXPORT std::int16_t ZOV_GetDisplayMode(int reserved);

// Input.
ZOV_EXPORT std::int16_t ZOV_SetVideoConfig(int type, int standard, int source, int syncOnGreen);
ZOV_EXPORT std::int16_t ZOV_GetVideoType();
ZOV_EXPORT std::int16_t ZOV_GetVideoStandard();
ZOV_EXPORT std::int16_t ZOV_GetVideoSource();
ZOV_EXPORT std::int16_t ZOV_SetInputWindow(int x, int y, int width, int height);
ZOV_EXPORT std::int16_t ZOV_SetAcqRect(int x, int y, int width, int height);
ZOV_EXPORT std::int16_t ZOV_GetXDelay();
ZOV_EXPORT std::int16_t ZOV_GetYDelay();
ZOV_EXPORT std::int16_t ZOV_SetVideoAdjustments(int index, int value);
ZOV_EXPORT std::int16_t ZOV_GetVideoAdjustments(int index);
ZOV_EXPORT std::int16_t ZOV_GetDefaultAdjustment(int standard, int type, int index);
ZOV_EXPORT std::int16_t ZOV_SetIrisLevel(int level);
// out: at least eight 32-bit values (index 2: a rectangle of four).
ZOV_EXPORT std::int16_t ZOV_GetMiscParm(int index, std::int32_t *out);
// value: a number, or for index 2 the address of a rectangle of four 32-bit values.
ZOV_EXPORT std::int16_t ZOV_SetMiscParm(int index, std::intptr_t value);

// Video.
ZOV_EXPORT std::int16_t ZOV_SetVideoWindow(int x, int y, int width, int height, int scale);
ZOV_EXPORT std::int16_t ZOV_SetVideoCenter(int xOffset, int yOffset);
// Keeps the video window on the client area of window (offset x, y) as it moves and sizes;
// null detaches. For a main window with a central widget, that widget is the client area.
ZOV_EXPORT std::int16_t ZOV_AutoWindow(QWidget *window, int x, int y, int reserved1, int reserved2, int flags);
// Stopping with flag 0x8000 (kHoldFrame) leaves the frame of that moment in the graphics under the
// video window, as a grab does; without it the graphics stay as they were.
ZOV_EXPORT std::int16_t ZOV_VideoLive(int on, int flags);
ZOV_EXPORT std::int16_t ZOV_GetLiveStatus();
ZOV_EXPORT std::int16_t ZOV_WaitFields(int count);
ZOV_EXPORT std::int16_t ZOV_VideoGrab(int align, int mode, int fieldDelay, int lineDelay);
ZOV_EXPORT std::int16_t ZOV_WaitMS(int milliseconds);
// which: 0 acquisition rectangle, 1 input window, 2 video window; rect: four 16-bit values.
ZOV_EXPORT std::int16_t ZOV_GetVideoRect(int which, std::int16_t *rect);
// Fills a 32-byte record; the 16-bit word at byte 16 is 0 when the frozen picture must be
// repainted (the video window moved or was drawn over since the grab).
ZOV_EXPORT std::int16_t ZOV_GetOverlayState(void *record);
ZOV_EXPORT std::int16_t ZOV_SetPalette(int mode, std::intptr_t windowOrFlag);
// -1 when the remote switch on the port base was not pressed since the last call.
ZOV_EXPORT std::int16_t ZOV_CheckSwitch(int portBase, int reserved);

// Pixels. direction: 1 screen to buffer, 0 buffer to screen, 2 capture surface to buffer; a
// rowBytes of 0 or less means rows packed without gaps.
ZOV_EXPORT std::int16_t ZOV_CopyRect(int x, int y, int width, int height, void *buffer, int rowBytes, int direction);
ZOV_EXPORT std::int16_t ZOV_AllocCapture(int width, int height, int bits, int reserved);
ZOV_EXPORT std::int16_t ZOV_ConvertPixels(int count, int fromBits, int toBits, const void *source, void *target,
                                          int reserved);
// A packed DIB (40-byte header, bottom-up 24-bit rows of 4-byte multiples) of the rectangle into
// buffer, or onto the clipboard when toClipboard is non-zero.
ZOV_EXPORT std::int16_t ZOV_ScreenToDIB(int x, int y, int width, int height, int toClipboard, void *buffer);

// Key: bit x of mask row r (least significant bit first) is column x; a row holds one field line.
ZOV_EXPORT std::int16_t ZOV_BuildKeyMask(std::uint32_t colour, int x, int y, int width, int height, void *mask,
                                         int rowBytes);
ZOV_EXPORT std::int16_t ZOV_LoadKeyMask(int x, int y, int width, int height, int rowBytes, const void *mask);
ZOV_EXPORT std::int16_t ZOV_EnableKey(int on);

// Files: the format from the name's extension (.TGA, .BMP, .TIF, .JPG). With a buffer the
// picture goes to or comes from it (rows of width pixels in the display's format, top first),
// else to or from the screen at the rectangle. Non-zero: failed.
ZOV_EXPORT std::int16_t ZOV_LoadFile(const char *name, int x, int y, int width, int height, int reserved,
                                     void *buffer, int reserved2);
ZOV_EXPORT std::int16_t ZOV_SaveFile(const char *name, int x, int y, int width, int height, int bits, int option,
                                     const void *buffer, int reserved);
// size: width and height (16-bit each).
ZOV_EXPORT std::int16_t ZOV_GetImageSize(const char *name, std::int16_t *size);

// Profile strings with the private-profile contract; a bare file name is that file in the site
// folder. Results as the profile calls answer: characters copied, non-zero on a good write.
ZOV_EXPORT std::int16_t ZOV_GetProfileString(const char *section, const char *key, const char *defaultText,
                                             char *buffer, int size, const char *file);
ZOV_EXPORT std::int16_t ZOV_WriteProfileString(const char *section, const char *key, const char *value,
                                               const char *file);

} // extern "C"
