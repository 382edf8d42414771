/*
 * Turns a proposed outer window rectangle into the one the board and screen allow. TrackAutoMove
 * applies the 4:3 rule when asked and then the alignment; TrackOwnMove runs the same steps and
 * refuses a result that leaves the screen. The rules work on client sizes, so frame, caption and
 * menu are taken off before the arithmetic and put back after it. Nothing is stored between calls.
 */
#include "board/zog_tracking.h"

#include <algorithm>

namespace orvessa::zog {

namespace {

bool sizeChanges(const WindowMove &m) {
    return m.proposed.width != m.current.width || m.proposed.height != m.current.height;
}

bool positionChanges(const WindowMove &m) { return m.proposed.x != m.current.x || m.proposed.y != m.current.y; }

// The right and bottom tests are strict: on an 800-wide screen a window at x 0 may be 799 wide,
// not 800.
bool whollyOnScreen(const ZogRect &r, const ScreenFacts &screen) {
    return r.x >= 0 && r.y >= 0 && r.x + r.width < screen.width && r.y + r.height < screen.height;
}

// Rounds towards minus infinity, also left of the screen: -3 with step 2 has rest -1 and gives -4,
// where plain division would give -2.
int roundDown(int value, int step) {
    const int rest = value % step;
    return rest < 0 ? value - rest - step : value - rest;
}

} // namespace

// With standard 0, a 640 x 480 screen, frames of 4 and caption and menu of 20 each, the room is
// 628 x 428. Width becomes 4 x 142 = 568, height 3 x 142 = 426, and the window 576 x 474.
MaximumSize ComputeMaximumSize(int standard, const ScreenFacts &screen, const WindowMetrics &m) {
    const int baseWidth = standard == 1 ? 760 : 640, baseHeight = standard == 1 ? 570 : 480;
    const int roomWidth = screen.width - 2 * m.frameWidth - 4;
    const int roomHeight = screen.height - 2 * m.frameHeight - m.caption - m.menu - 4;
    int height = std::min(baseHeight, roomHeight), width = std::min(baseWidth, roomWidth);
    width = std::min(4 * (height / 3), width);
    height = std::min(3 * (width / 4), height);
    return {width, height, m.outerWidth(width), m.outerHeight(height)};
}

ZogRect KeepAspect(const WindowMove &move, const WindowMetrics &m, const MaximumSize &maximum) {
    ZogRect r = move.proposed;
    if (!sizeChanges(move))
        return r;
    int width = r.width - 2 * m.frameWidth, height = r.height - m.outerHeight(0);
    // A rectangle with no client area left has no ratio to keep.
    if (width <= 0 || height <= 0)
        return r;
    const int currentWidth = move.current.width - 2 * m.frameWidth;
    // Width wins when both sides change: a client 322 wide gets height 3 x 80 = 240.
    if (width != currentWidth)
        height = 3 * (width / 4);
    else
        width = 4 * (height / 3);
    r.width = std::min(m.outerWidth(width), maximum.windowWidth);
    r.height = std::min(m.outerHeight(height), maximum.windowHeight);
    return r;
}

ZogRect Align(const WindowMove &move, int displayBits, const WindowMetrics &m) {
    ZogRect r = move.proposed;
    if (positionChanges(move)) {
        const int clientLeft = r.x + m.frameWidth;
        // With a frame of 4 on a 24-bit display, x 9 puts the client at 13, which goes down to 12,
        // so x becomes 8.
        r.x = roundDown(clientLeft, displayBits == 24 ? 4 : 2) - m.frameWidth;
    }
    if (sizeChanges(move)) {
        const int clientWidth = r.width - 2 * m.frameWidth;
        r.width = roundDown(clientWidth, 4) + 2 * m.frameWidth;
    }
    return r;
}

std::optional<ZogRect> TrackOwnMove(const WindowMove &move, const ScreenFacts &screen, const WindowMetrics &m,
                                    const MaximumSize &maximum) {
    const ZogRect r = TrackAutoMove(move, screen, m, maximum);
    // Tests the corrected rectangle, since alignment can push it off: with a frame of 3 on a
    // 24-bit display, x 0 becomes -3.
    if (!move.minimised && !whollyOnScreen(r, screen))
        return std::nullopt;
    return r;
}

ZogRect TrackAutoMove(const WindowMove &move, const ScreenFacts &screen, const WindowMetrics &m,
                      const MaximumSize &maximum) {
    WindowMove step = move;
    // The ratio comes first and alignment last, so the width handed back is aligned: a 322 x 240
    // client ends as 320 x 240.
    if (move.maintainAspect)
        step.proposed = KeepAspect(step, m, maximum);
    return Align(step, screen.bitsPerPixel, m);
}

} // namespace orvessa::zog
