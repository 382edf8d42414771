#pragma once
// The image-analysis host as the acquisition plug-ins meet it: its window (a board view, where
// live video shows), the order it opens a plug-in in (AcqOpen, the host window by control code
// 28, its capability array by code 25) and the calls after that, with their callbacks recorded.
#include "board/acq_interface.h"
#include "platform/board/board_view.h"
#include "tools/acqhost/harness/plugin_library.h"

#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::acqhost {

// The entries a host gives the plug-in in its capability array unless told otherwise.
inline constexpr int kHostCapabilities = 64;
// What the harness puts into entries the plug-in is not to write, to see whether it did.
inline constexpr std::int32_t kUntouched = 0x5A5A5A5A;

// AcqAdd's progress calls as they came, and the answer to each.
struct ProgressCall {
    std::int32_t code, a, b, c;
    bool operator==(const ProgressCall &) const = default;
};
// A time-lapse callback as it came, with the board's clock then.
struct LapseCall {
    std::int32_t number, phase, user;
    std::int64_t clockMs;
};
// The user values the harness passes, to see them come back.
inline constexpr std::int32_t kProgressUser = 0x1234;
inline constexpr std::int32_t kLapseUser = 7;

class AcqHost {
public:
    explicit AcqHost(PluginLibrary &plugin);
    ~AcqHost();

    PluginLibrary &plugin() { return plugin_; }
    board::BoardView &window() { return *window_; }

    // AcqOpen, and when it answers 0 the host window (28) and a capability array of entries
    // entries (25), entry 0 holding their number and every other kUntouched.
    std::int32_t open(int entries = kHostCapabilities);
    const std::vector<std::int32_t> &capabilities() const { return capabilities_; }
    std::string errorText();
    std::int32_t control(std::uint32_t code, std::uint32_t value = 0, void *pointer = nullptr);
    std::int32_t close();

    // Bytes per pixel of the lines the plug-in gives now (code 2, grey mode by code 0x800D).
    int lineBytes();
    std::vector<std::uint8_t> line(int x, int y, int count);

    // AcqGetImage; the last image made or filled is kept to show.
    std::int32_t image(std::int32_t target = -1);
    std::int32_t lastImage() const { return lastImage_; }

    // AcqAdd with a progress record whose callback records each call and answers by answer
    // (0 when none); without record, a null progress record.
    std::int32_t add(int count, int divisor, bool record = true,
                     std::function<std::int32_t(const ProgressCall &)> answer = nullptr);
    const std::vector<ProgressCall> &progress() const { return progress_; }

    // The software preview painted into a picture of the preview's size (stride x rows).
    QImage softPreview();

    // AcqTimeLapse with a callback that records each call and then runs onCall (which may stop
    // the series).
    std::int32_t timeLapse(const std::string &base, int count, int first, unsigned interval,
                           const acq::LapseRect *rect = nullptr,
                           std::function<void(const LapseCall &)> onCall = nullptr);
    const std::vector<LapseCall> &lapseCalls() const { return lapseCalls_; }

private:
    static std::int32_t progressCallback(std::int32_t code, std::int32_t a, std::int32_t b, std::int32_t c);
    static void lapseCallback(std::int32_t number, std::int32_t phase, std::int32_t user);

    PluginLibrary &plugin_;
    std::unique_ptr<board::BoardView> window_;
    std::vector<std::int32_t> capabilities_;
    std::int32_t lastImage_ = -1;
    std::vector<ProgressCall> progress_;
    std::function<std::int32_t(const ProgressCall &)> progressAnswer_;
    std::vector<LapseCall> lapseCalls_;
    std::function<void(const LapseCall &)> onLapseCall_;
};

} // namespace orvessa::acqhost
