#pragma once
// The acquisition plug-in for the image-analysis host: its exports (defined with C names in
// acq_exports.cpp, which call these) and the steps they share. It drives the board only through
// the board library, keeps the last grabbed picture in its frame buffer and hands it out by line,
// as host images, averaged or as a TIFF series, and shows live video over a host window.
#include "board/acq_interface.h"
#include "board/acq_state.h"

#include <cstdint>

namespace orvessa::acq {

// The wait cursor while the object lives, shown by the older build while it averages and
// writes (acq_grab.cpp).
class OlderBuildWaitCursor {
public:
    OlderBuildWaitCursor();
    ~OlderBuildWaitCursor();
    OlderBuildWaitCursor(const OlderBuildWaitCursor &) = delete;
    OlderBuildWaitCursor &operator=(const OlderBuildWaitCursor &) = delete;

private:
    bool shown_ = false;
};

// Opening, closing, errors and settings (acq_open.cpp).
std::int32_t AcqOpen();
std::int32_t AcqClose();
std::int32_t AcqErrorMsg(char *buffer);

// Control codes (acq_control.cpp).
std::int32_t AcqControl(std::uint32_t code, std::uint32_t value, void *pointer);
// value -1: the code's saved value; -2: its factory default. The board's value before, on the
// host's scale.
std::int32_t ApplyAdjustment(int code, std::int32_t value, bool query);
void ApplyVideoSetup();

// Grabbing and hardware pass-through (acq_grab.cpp).
void AcqSnap();
void GrabFrame();
void RefreshPalette();
void AcqFreeze();
std::int32_t AcqHardPassThruOpen(std::int32_t *width, std::int32_t *height);
void AcqHardPassThruPaint(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
void AcqHardPassThruClose();

// The frame buffer by line (acq_lines.cpp).
void AcqGetLine(std::int32_t x, std::int32_t y, std::uint32_t count, void *buffer);
void AcqPutLine(std::int32_t x, std::int32_t y, std::uint32_t count, const void *buffer);
void AcqClearScreen();
// count display pixels of depth bits into 3 bytes each: red, green, blue.
void ConvertLine(int count, int depth, const std::uint8_t *source, std::uint8_t *target);
// The luminance of a red, green, blue pixel.
std::uint8_t GreyOf(const std::uint8_t *pixel);

// Host images (acq_images.cpp).
std::int32_t AcqGetImage(std::int32_t image);
std::int32_t AcqAdd(std::int32_t count, std::int32_t divisor, ProgressRecord *progress);

// The software preview (acq_preview.cpp).
struct PreviewGeometry {
    int step = 2, width = 0, height = 0, stride = 0;
};
PreviewGeometry previewGeometry(int frameWidth, int frameHeight);
std::int32_t AcqSoftPassThruOpen(std::int32_t x, std::int32_t y, std::int32_t *width, std::int32_t *height);
void AcqSoftPassThru(void *context);
void AcqSoftPassThruClose();

// Time-lapse series (acq_timelapse.cpp).
std::int32_t AcqTimeLapse(const char *base, std::int32_t count, std::int32_t first, std::uint32_t interval,
                          const LapseRect *rect, LapseCallback callback, std::int32_t user);
std::int16_t AcqTimerCallBack(void *window, std::uint32_t message, std::uintptr_t id, std::uint32_t time);
void AcqTimeLapseKill();
// 0 written, 3 a file error.
int SaveFrameTiff(const std::string &name);

} // namespace orvessa::acq
