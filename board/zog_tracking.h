#pragma once
// How the grab application's main window may move and size: the largest client the board and
// the screen allow, 4:3 sizing, the client's left edge and width aligned for the board, and no
// position off the screen. Pure functions over rectangles, so every rule is tested alone; the
// window applies them to each move and size (zog_frame.h).
#include <optional>

namespace orvessa::zog {

struct ZogRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ZogRect &) const = default;
};

// The window's frame parts: sizing frame width and height, caption and menu heights.
struct WindowMetrics {
    int frameWidth = 0;
    int frameHeight = 0;
    int caption = 0;
    int menu = 0;
    int outerWidth(int clientWidth) const { return clientWidth + 2 * frameWidth; }
    int outerHeight(int clientHeight) const { return clientHeight + 2 * frameHeight + caption + menu; }
};

struct ScreenFacts {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

struct MaximumSize {
    int clientWidth = 0, clientHeight = 0;
    int windowWidth = 0, windowHeight = 0;
    bool operator==(const MaximumSize &) const = default;
};

MaximumSize ComputeMaximumSize(int standard, const ScreenFacts &screen, const WindowMetrics &metrics);

// One proposed move or size of the outer window rectangle.
struct WindowMove {
    ZogRect current;
    ZogRect proposed;
    bool minimised = false;
    bool maintainAspect = false;
};

// 4:3 client (only when the size changes): a width drag sets height = 3 x (width / 4), a height
// drag width = 4 x (height / 3); each outer side capped at the maximum window size.
ZogRect KeepAspect(const WindowMove &move, const WindowMetrics &metrics, const MaximumSize &maximum);
// The client's left edge on a multiple of 4 (24-bit display) or 2; the client width a multiple of 4.
ZogRect Align(const WindowMove &move, int displayBits, const WindowMetrics &metrics);

// The window tracking itself: the rectangle allowed, or nullopt when the move is refused (a
// rectangle not wholly on the screen while the window is not minimised).
std::optional<ZogRect> TrackOwnMove(const WindowMove &move, const ScreenFacts &screen, const WindowMetrics &metrics,
                                    const MaximumSize &maximum);
// With the board following the window: 4:3 and alignment, never a refusal.
ZogRect TrackAutoMove(const WindowMove &move, const ScreenFacts &screen, const WindowMetrics &metrics,
                      const MaximumSize &maximum);

} // namespace orvessa::zog
