#pragma once
// The simulated camera: colour bars per standard (75% bars and castellations on NTSC, 100% bars
// and a grey ramp on PAL) with a label naming the standard and input, a white stripe moving down
// the picture, and the board's adjustments (brightness, contrast, saturation or the model's
// filter, hue, composite mono) acting on the colours. A picture is made once per input,
// adjustments and window and then copied per frame, so a frame costs little more than a copy.
#include <QImage>
#include <array>
#include <cstdint>
#include <deque>

namespace orvessa::board {

struct PatternInput {
    int standard = 0;
    int type = 0;
    int source = 1;
    bool wendrel = false;
    std::array<int, 16> adjustments{};
    bool operator==(const PatternInput &) const = default;
};

struct VideoGeometry {
    int width = 0;
    int height = 0;
    bool scaled = true;
    int xCenter = 0;
    int yCenter = 0;
    bool operator==(const VideoGeometry &) const = default;
};

// The still part of the picture for one window, in the display's format and as RGB32 to draw.
struct VideoPicture {
    QImage display;
    QImage shown;
    std::uint32_t stripeValue = 0; // the stripe's pixel in the display's format
    QRgb stripeShown = 0;
};

// The rows [top, top + rows) of the moving stripe at a time; rows may be 0.
struct StripeRows {
    int top = 0;
    int rows = 0;
};
StripeRows stripeAt(std::int64_t timeMs, int height);

// The frame size of a standard: 640 x 480 (NTSC) or 760 x 570 (PAL).
QSize frameSize(int standard);

class TestPattern {
public:
    const VideoPicture &picture(const PatternInput &input, const VideoGeometry &geometry, int bits);
    // The whole picture (still part and stripe) as RGB32.
    QImage frame(const PatternInput &input, const VideoGeometry &geometry, int bits, std::int64_t timeMs);

private:
    struct Entry {
        PatternInput input;
        VideoGeometry geometry;
        int bits = 0;
        VideoPicture picture;
    };
    std::deque<Entry> cache_; // most recent first
};

} // namespace orvessa::board
