#pragma once
// The one simulated board of the process: its settings, screen surface, video window, key,
// clock, call trace and the windows that show it. Everything runs on the window thread, as the
// board programs do.
#include "platform/board/board_simulation.h"
#include "platform/board/simulation_config.h"
#include "platform/board/test_pattern.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace orvessa::board {

class AutoWindowFollower;

struct BoardRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const BoardRect &) const = default;
    QRect toQRect() const { return QRect(x, y, width, height); }
};

// The latest calls in a ring of fixed entries, so a call costs no allocation: programs make some
// calls (pixel conversions) hundreds of thousands of times in one command.
class CallTrace {
public:
    static constexpr std::size_t kLimit = 20000;
    static constexpr std::size_t kMostArgs = 8;

    // call: a name of static storage (the call's own literal).
    void add(const char *call, std::initializer_list<long long> args);
    std::vector<TraceEntry> entries() const;
    void clear() { count_ = 0; }

private:
    struct Stored {
        const char *call;
        std::array<long long, kMostArgs> args;
        std::size_t argCount;
    };
    std::vector<Stored> ring_;
    std::size_t next_ = 0;  // where the next call goes
    std::size_t count_ = 0; // calls held, at most kLimit
};

class BoardClock {
public:
    BoardClock() { real_.start(); }
    void useVirtual(bool on);
    std::int64_t now() const { return virtual_ ? virtualMs_ : real_.elapsed(); }
    void wait(int milliseconds);
    bool isVirtual() const { return virtual_; }
    void advanceVirtual(std::int64_t ms) {
        if (virtual_ && ms > 0)
            virtualMs_ += ms;
    }

private:
    QElapsedTimer real_;
    bool virtual_ = false;
    std::int64_t virtualMs_ = 0;
};

class Board {
public:
    static Board &get();
    // A fresh board from the simulation file.
    static void reset();
    ~Board();

    SimulationConfig config;
    DisplayFacts display;
    CallTrace trace;
    BoardClock clock;
    int initFailuresLeft = 0;
    bool started = false;

    // Input.
    int type = 0, standard = 0, source = 1, syncOnGreen = 0;
    std::array<int, 16> adjustments{};
    int iris = 0;
    std::array<std::int32_t, 32> misc{};
    std::array<std::int32_t, 4> selection{};
    BoardRect inputWindow, acqRect;

    // Video.
    BoardRect videoWindow{0, 0, 320, 240};
    bool scaled = true;
    int xCenter = 0, yCenter = 0;
    bool live = false;
    bool frozenIntact = false; // the grabbed picture still sits under the video window

    // Key: rows of one field line each, one bit per column.
    std::vector<std::uint8_t> keyMask;
    int keyRowBytes = 0;
    bool keyEnabled = false;

    QImage screen; // the graphics, in the display's format
    QImage capture; // the capture surface, when allocated
    int captureBits = 0;
    TestPattern pattern;

    bool isWendrel() const { return config.record.boardConfig & kConfigWendrel; }
    int fieldLines() const { return standard == 0 ? 240 : 285; }
    int fieldMs() const { return standard == 0 ? 17 : 20; }
    PatternInput patternInput() const;
    VideoGeometry videoGeometry() const;
    // The factory value of an adjustment for a standard and input type.
    static int defaultAdjustment(int standard, int type, int index);
    void loadDefaultAdjustments();

    // Moves the video window; a frozen picture no longer sits under it when it moved.
    void setVideoWindow(const BoardRect &rect);
    // Writes the camera picture of now into the screen at the video window (only on keyed
    // pixels while the key is on) and into the capture surface when there is one.
    void grabFrame();
    // Whether a keyed mask bit lets live video show at a video-window pixel.
    bool keyedAt(int column, int line) const;

    void setLive(bool on);
    void follow(QWidget *window, int x, int y, int flags);
    void detachWindow();

    void addView(QWidget *view);
    void removeView(QWidget *view);
    void repaintViews();

private:
    Board();
    void updateLiveTimer();

    std::vector<QPointer<QWidget>> views_;
    QPointer<QTimer> liveTimer_;
    QPointer<AutoWindowFollower> follower_;
};

// Records the board call being made in the trace.
inline void traceCall(const char *call, std::initializer_list<long long> args) { Board::get().trace.add(call, args); }

} // namespace orvessa::board
