// Time-lapse series: frames grabbed at an interval and written as numbered TIFF files through the
// host's file-format library, inside one AcqTimeLapse call that keeps the host's messages flowing.
#include "board/acq_host_calls.h"
#include "board/acq_plugin.h"

#include <algorithm>
#include <string>
#include <vector>

namespace orvessa::acq {

namespace {

constexpr int kDone = 0, kNotOpen = 1, kFileError = 3, kNoTimer = 4, kIntervalTooShort = 6, kStopped = 7;
constexpr unsigned kShortestInterval = 2;
constexpr unsigned kMinute = 60;
constexpr std::uint32_t kTimerMessage = 0x113;
constexpr const char *kTiffModule = "TORTIF32.DLL";

// Phase 0 tells the host that the frame is grabbed, phase 1 that its file is written; without a
// callback the series runs silently.
void tell(const TimeLapse &t, int number, int phase) {
    if (t.callback)
        t.callback(number, phase, t.user);
}

std::string frameName(const TimeLapse &t, int number) { return t.base + std::to_string(number); }

// The caller's rectangle (or the whole frame) within the frame; nullopt when nothing is left.
std::optional<LapseRect> lapseRect(const LapseRect *asked, int frameWidth, int frameHeight) {
    // Right and bottom are inclusive: a 640 by 480 frame gives 0 to 639 and 0 to 479, and an asked
    // left of -10 becomes 0.
    LapseRect r{0, 0, frameWidth - 1, frameHeight - 1};
    if (asked) {
        r.left = std::max(asked->left, 0);
        r.top = std::max(asked->top, 0);
        r.right = std::min(asked->right, frameWidth - 1);
        r.bottom = std::min(asked->bottom, frameHeight - 1);
    }
    // A rectangle wholly outside, such as left 700 in a 640 frame, ends with right 639 below left.
    if (r.right < r.left || r.bottom < r.top)
        return std::nullopt;
    return r;
}

// Gives the timer's id, which AcqTimeLapse takes as a failure when zero. AcqTimerCallBack ignores
// its arguments, so the values passed are only for form.
std::uintptr_t startTimer(TimeLapse &t, unsigned seconds) {
    return t.timer.start(seconds * 1000u, [](std::uintptr_t id) {
        AcqTimerCallBack(nullptr, kTimerMessage, id, 0);
    });
}

// One frame of a running series, when its time has come. False when its file failed.
bool nextFrame(TimeLapse &t) {
    AcqSnap();
    tell(t, t.number, 0);
    bool saved = false;
    {
        const OlderBuildWaitCursor waiting;
        --t.framesLeft;
        // The countdown and the next timer are set before the file is written, so the time spent
        // saving counts towards the interval instead of lengthening it.
        t.minutesLeft = static_cast<int>(t.interval / kMinute);
        ++t.number;
        if (t.framesLeft != 0)
            startTimer(t, t.tickSeconds);
        else
            t.running = false;
        saved = SaveFrameTiff(frameName(t, t.number - 1)) == kDone;
    }
    if (saved)
        tell(t, t.number - 1, 1);
    return saved;
}

} // namespace

std::int32_t AcqTimeLapse(const char *base, std::int32_t count, std::int32_t first, std::uint32_t interval,
                          const LapseRect *rect, LapseCallback callback, std::int32_t user) {
    PluginState &s = state();
    if (!s.open)
        return kNotOpen;
    if (interval < kShortestInterval)
        return kIntervalTooShort;
    TimeLapse &t = s.lapse;
    const auto area = lapseRect(rect, s.frameWidth, s.frameHeight);
    if (!area)
        return kFileError;
    // The first tick reads the countdown and SaveFrameTiff reads the rectangle, so they are set
    // before the timer starts. A null base leaves names that are just the number.
    t.base = base ? base : "";
    t.framesLeft = count;
    t.number = first;
    t.callback = callback;
    t.user = user;
    t.interval = interval;
    t.busy = false;
    t.rect = *area;
    // An interval of 150 seconds gives two ticks of a minute and one of 30 seconds; one of 30
    // gives a single tick of 30.
    t.minutesLeft = static_cast<int>(interval / kMinute);
    t.remainingSeconds = interval % kMinute;
    t.tickSeconds = t.minutesLeft > 0 ? kMinute : interval;
    if (!startTimer(t, t.tickSeconds))
        return kNoTimer;
    AcqSnap();
    tell(t, t.number, 0);
    if (SaveFrameTiff(frameName(t, t.number)) != kDone) {
        t.timer.kill();
        return kFileError;
    }
    tell(t, t.number, 1);
    --t.framesLeft;
    ++t.number;
    if (t.framesLeft == 0) {
        t.timer.kill();
        return kDone;
    }
    // Cleared by the last frame, a failed file or AcqTimeLapseKill; result then holds what the
    // call returns.
    t.running = true;
    t.result = kDone;
    t.timer.runMessages(t.running);
    return t.result;
}

std::int16_t AcqTimerCallBack(void *, std::uint32_t, std::uintptr_t, std::uint32_t) {
    TimeLapse &t = state().lapse;
    // A tick that arrives while a frame is being taken is dropped, so frames don't nest.
    if (t.busy)
        return 0;
    // A tick of a minute until the whole minutes are through, then one of the seconds left.
    if (--t.minutesLeft > 0)
        return 1;
    t.busy = true;
    t.timer.kill();
    // Exactly zero means the minutes have just run out, and the rest of the interval gets its own
    // timer. The tick after that brings -1 and takes the frame, as does the first tick of an
    // interval under a minute.
    if (t.minutesLeft == 0) {
        startTimer(t, t.remainingSeconds);
    } else if (t.running && !nextFrame(t)) {
        // nextFrame starts the next interval's timer before it saves, so a failed file must stop
        // it again.
        t.timer.kill();
        t.busy = false;
        t.result = kFileError;
        t.running = false;
        return 1;
    }
    t.busy = false;
    return 0;
}

void AcqTimeLapseKill() {
    PluginState &s = state();
    if (!s.open)
        return;
    s.lapse.running = false;
    s.lapse.result = kStopped;
    s.lapse.timer.kill();
}

int SaveFrameTiff(const std::string &name) {
    PluginState &s = state();
    const OlderBuildWaitCursor waiting;
    const LapseRect &r = s.lapse.rect;
    const bool colour = AcqControl(kCodeColour, 0, nullptr) == 1 && !s.greyMode;
    host::FileDescriptor file;
    file.module = kTiffModule;
    file.width = r.right - r.left + 1;
    file.height = r.bottom - r.top + 1;
    file.samplesPerPixel = colour ? 3 : 1;
    file.bitsPerSample = 8;
    file.planarConfiguration = 1;
    if (hostcalls::createFile(file, name + ".TIF") != 0)
        return kFileError;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(s.frameWidth) * (colour ? 3 : 1));
    int result = kDone;
    for (int y = r.top; y <= r.bottom; ++y) {
        AcqGetLine(r.left, y, static_cast<std::uint32_t>(file.width), row.data());
        // The loop stops at a failed row, but the file is still closed below.
        if (hostcalls::writeRow(file, row.data()) != 0) {
            result = kFileError;
            break;
        }
    }
    // A file that lost a row is a failed file in both builds, whatever its close answers.
    if (hostcalls::closeFile(file) != 0)
        return kFileError;
    return result;
}

} // namespace orvessa::acq
