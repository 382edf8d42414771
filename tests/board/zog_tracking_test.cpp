// The main window's tracking rules as pure functions: largest sizes, 4:3 sizing, alignment for
// the board, no position off the screen.
#include "board/zog_tracking.h"

#include <gtest/gtest.h>

using namespace orvessa::zog;

namespace {

// Frames of 4 pixels on both sides and two bars of 19 make the outer window 8 wider and 8 + 38 =
// 46 higher than its client area. The 8 and 46 in the tests below come from here.
const WindowMetrics kMetrics{4, 4, 19, 19};
// Width, height and bits per pixel. The depth decides the step of the left edge: 4 pixels at 24
// bits, 2 at 16.
const ScreenFacts k24Bit{1024, 768, 24};
const ScreenFacts k16Bit{1024, 768, 16};

std::string show(const ZogRect &r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

} // namespace

TEST(ZogTracking, MaximumSizeByStandardAndScreen) {
    struct Case {
        const char *name;
        int standard;
        ScreenFacts screen;
        WindowMetrics metrics;
        int clientWidth, clientHeight;
    };
    // PAL is limited to 760 x 570 and NTSC to 640 x 480, both 4:3. A smaller screen lowers the
    // limit further.
    const Case cases[] = {
        {"PAL on 1024 x 768", 1, k24Bit, kMetrics, 760, 570},
        {"NTSC on 1024 x 768", 0, k24Bit, kMetrics, 640, 480},
        // room 640 - 8 - 4 = 628 wide, 480 - 8 - 38 - 4 = 430 high: 4:3 of the height is 572 wide,
        // then 3 x (572 / 4) = 429 high.
        {"PAL on 640 x 480", 1, {640, 480, 16}, kMetrics, 572, 429},
        {"NTSC without frames", 0, {800, 600, 32}, {0, 0, 0, 0}, 640, 480},
    };
    for (const Case &c : cases) {
        const MaximumSize m = ComputeMaximumSize(c.standard, c.screen, c.metrics);
        EXPECT_EQ(m.clientWidth, c.clientWidth) << c.name;
        EXPECT_EQ(m.clientHeight, c.clientHeight) << c.name;
        // The window limit is the client limit plus frames and bars: 760 x 570 becomes 768 x 616
        // with kMetrics.
        EXPECT_EQ(m.windowWidth, c.metrics.outerWidth(c.clientWidth)) << c.name;
        EXPECT_EQ(m.windowHeight, c.metrics.outerHeight(c.clientHeight)) << c.name;
    }
}

TEST(ZogTracking, MovesAndSizesByTheRules) {
    const MaximumSize max = ComputeMaximumSize(1, k24Bit, kMetrics);
    // Client 320 x 240 with its left edge at 12 (a multiple of 4): outer 8, 8, 328 x 286.
    const ZogRect current{8, 8, 328, 286};
    struct Case {
        const char *name;
        ZogRect proposed;
        bool aspect;
        ScreenFacts screen;
        // Empty when the move is refused.
        std::optional<ZogRect> allowed;
    };
    // Alignment applies to the client area and rounds down: x = 15 puts the client at 19, which
    // becomes 16 at 24 bits (outer 12) or 18 at 16 bits (outer 14). A width of 410 is 402 inside,
    // cut to 400, with height 3 * (402 / 4) = 300, so 408 x 346 outside. The right edge must stay
    // below the screen width: 696 + 328 = 1024 is refused, 692 + 328 = 1020 is allowed.
    const Case cases[] = {
        {"unchanged", current, false, k24Bit, current},
        {"left edge to 4 on 24 bits", {15, 30, 328, 286}, false, k24Bit, ZogRect{12, 30, 328, 286}},
        {"left edge to 2 on 16 bits", {15, 30, 328, 286}, false, k16Bit, ZogRect{14, 30, 328, 286}},
        {"width a multiple of 4", {8, 8, 331, 286}, false, k24Bit, ZogRect{8, 8, 328, 286}},
        {"width drag keeps 4:3", {8, 8, 410, 286}, true, k24Bit, ZogRect{8, 8, 408, 346}},
        {"height drag keeps 4:3", {8, 8, 328, 346}, true, k24Bit, ZogRect{8, 8, 408, 346}},
        {"4:3 capped at the largest window", {8, 8, 1000, 286}, true, k24Bit, ZogRect{8, 8, 768, 616}},
        {"left edge off the screen", {-4, 8, 328, 286}, false, k24Bit, std::nullopt},
        {"top edge off the screen", {8, -1, 328, 286}, false, k24Bit, std::nullopt},
        {"right edge at the screen's edge", {696, 8, 328, 286}, false, k24Bit, std::nullopt},
        {"bottom edge past the screen", {8, 500, 328, 286}, false, k24Bit, std::nullopt},
        {"just on the screen", {692, 480, 328, 286}, false, k24Bit, ZogRect{692, 480, 328, 286}},
    };
    for (const Case &c : cases) {
        const auto allowed = TrackOwnMove({current, c.proposed, false, c.aspect}, c.screen, kMetrics, max);
        // Asserted first, so that both values exist when they are compared below.
        ASSERT_EQ(allowed.has_value(), c.allowed.has_value()) << c.name;
        if (allowed) {
            EXPECT_EQ(*allowed, *c.allowed) << c.name << ": got " << show(*allowed);
        }
    }
}

TEST(ZogTracking, KeepAspectFollowsTheDraggedSide) {
    const MaximumSize max = ComputeMaximumSize(1, k24Bit, kMetrics);
    const ZogRect current{8, 8, 328, 286};
    // One side differs from current, and that side sets the other. A step of 37 runs through all
    // remainders of 4, so the rounding is tested too: 337 gives 3 * 84 = 252. The range stays
    // below the PAL limit, where capping would change the result.
    for (int clientWidth = 300; clientWidth <= 700; clientWidth += 37) {
        const ZogRect r = KeepAspect({current, {8, 8, clientWidth + 8, 286}, false, true}, kMetrics, max);
        EXPECT_EQ(r.height - 46, 3 * (clientWidth / 4)) << "width " << clientWidth;
    }
    // The same for the height, with a step that runs through the remainders of 3: 200 gives 4 * 66
    // = 264.
    for (int clientHeight = 200; clientHeight <= 560; clientHeight += 31) {
        const ZogRect r = KeepAspect({current, {8, 8, 328, clientHeight + 46}, false, true}, kMetrics, max);
        EXPECT_EQ(r.width - 8, 4 * (clientHeight / 3)) << "height " << clientHeight;
    }
}

TEST(ZogTracking, BoardFollowingTheWindowNeverRefuses) {
    const MaximumSize max = ComputeMaximumSize(0, k24Bit, kMetrics);
    // Returns a plain rectangle, so there is no way to refuse. Alignment rounds down below zero
    // too: -7 puts the client at -3, which becomes -4, so the outer edge is -8; rounding toward
    // zero would give -4. The width of 321 inside is cut to 320.
    const ZogRect r = TrackAutoMove({{8, 8, 328, 286}, {-7, -20, 329, 286}, false, false}, k24Bit, kMetrics, max);
    EXPECT_EQ(r, (ZogRect{-8, -20, 328, 286})) << show(r);
    // The third member marks the window as minimised, which lifts the screen check. Windows parks
    // minimised windows at -32000.
    const auto minimised = TrackOwnMove({{8, 8, 328, 286}, {-32000, -32000, 160, 24}, true, false}, k24Bit, kMetrics, max);
    EXPECT_TRUE(minimised.has_value()) << "a minimised window may sit off the screen";
}
