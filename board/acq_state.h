#pragma once
// The acquisition plug-in's state: one set of values per loaded library (each plug-in library
// carries its own copy of this code), as the host drives it from one thread.
#include "board/acq_interface.h"
#include "board/acq_lapse_timer.h"
#include "platform/board/board_record.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::acq {

// glimra32 and the older glimraNT: one code, the older build's differences by this switch.
enum class Build { Current, Older };

// The frame buffer holds the largest frame: rows of 760 pixels, top row first.
inline constexpr int kBufferWidth = 760;
inline constexpr int kBufferHeight = 570;
inline constexpr int kLineBufferBytes = 3072;
inline constexpr int kControlCodes = 64;

// Error codes AcqErrorMsg tells.
inline constexpr int kErrorNoBoard = 1, kErrorNeeds32k = 2, kErrorNeeds256 = 3;

// The board adjustment each control code sets (-1: the code is no adjustment).
inline constexpr std::array<int, kControlCodes> defaultAdjustmentIndexes() {
    std::array<int, kControlCodes> indexes{};
    indexes.fill(-1);
    indexes[kCodeBrightness] = 2;
    indexes[kCodeContrast] = 3;
    indexes[kCodeHue] = 0;
    indexes[kCodeSaturation] = 1;
    return indexes;
}

// Settings from ZOG.INI, read by every AcqOpen.
struct PluginSettings {
    int align = 1, type = 1, fieldDelay = 1;
    int serialBase = 0x200;
    int previewSize = 320;
    int camera = 0, alwaysLive = 0, enableLte = 0;
    std::int32_t lte = 5000;
    bool syncOnGreen = false, syncMode = false;
};

// The software preview's blocks, from AcqSoftPassThruOpen to AcqSoftPassThruClose.
struct SoftPreview {
    bool open = false;
    int x = 0, y = 0;
    int step = 2, width = 0, height = 0, stride = 0;
    int sourceWidth = 0, sourceHeight = 0;
    std::vector<std::uint8_t> line;
    std::vector<std::uint8_t> picture;
    QList<QRgb> greys;
};

// One time-lapse series, inside one AcqTimeLapse call.
struct TimeLapse {
    std::string base;
    int framesLeft = 0;
    int number = 0;
    LapseCallback callback = nullptr;
    std::int32_t user = 0;
    unsigned interval = 0;
    int minutesLeft = 0;
    unsigned remainingSeconds = 0;
    unsigned tickSeconds = 0;
    bool running = false, busy = false;
    int result = 0;
    LapseRect rect;
    LapseTimer timer;
};

struct PluginState {
    Build build = Build::Current;
    bool open = false;
    int errorCode = 0;
    int displayDepth = 0;
    int minimumDepth = 15;
    bool eightBitMode = false;
    int bytesPerPixel = 3;
    board::BoardInfoRecord record{};
    int frameWidth = 640, frameHeight = 480;
    int standard = 0;
    int input = 0;
    std::array<int, 4> inputTypes{0, 2, 1, 0};
    int source = 0;
    // Per control code: the board adjustment it sets (-1 none), the host's last value, the
    // relative scale.
    std::array<int, kControlCodes> adjustmentIndex = defaultAdjustmentIndexes();
    std::array<std::int32_t, kControlCodes> savedValue{};
    std::array<bool, kControlCodes> relativeScale{};
    // Factory adjustments by standard, input type and adjustment index.
    std::int16_t factory[2][3][7] = {};
    bool triggerWait = false;
    bool greyMode = false;
    std::array<std::uint8_t, 2> sharpness{};
    QPointer<QWidget> hostWindow;
    int previewDivisorIndex = 1;
    int previewSize = 320;
    bool passThrough = false;
    std::vector<std::uint8_t> frameBuffer;
    std::array<std::uint8_t, kLineBufferBytes> lineBuffer{};
    std::unique_ptr<QWidget> previewWindow;
    PluginSettings settings;
    SoftPreview preview;
    TimeLapse lapse;

    bool older() const { return build == Build::Older; }
    std::uint8_t *frameRow(int row) {
        return frameBuffer.data() + static_cast<std::size_t>(bytesPerPixel) * kBufferWidth * static_cast<std::size_t>(row);
    }
};

PluginState &state();

// Process attach: which build this library is.
void attachLibrary(Build build);

// The board's name in the texts: "Sparvel", or "Sparvel VGA" in the older build.
const char *boardWord();

} // namespace orvessa::acq
