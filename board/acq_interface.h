#pragma once
// The acquisition plug-ins' exports as the image-analysis host calls them: C names, the types of
// their arguments and the records and callbacks they take. Header only: the host includes it to
// call a plug-in it loaded, the plug-in to define the exports.
#include <cstdint>

namespace orvessa::acq {

// AcqAdd's progress: callback(code, a, b, c) with codes 0 start (c: the user value), 2 range (b),
// 4 position (a; an answer of 1 stops the averaging), 1 end.
using ProgressCallback = std::int32_t (*)(std::int32_t code, std::int32_t a, std::int32_t b, std::int32_t c);
struct ProgressRecord {
    ProgressCallback callback = nullptr;
    std::int32_t user = 0;
};

// A time-lapse frame: (number, 0, user) once grabbed, (number, 1, user) once saved.
using LapseCallback = void (*)(std::int32_t number, std::int32_t phase, std::int32_t user);

// The time-lapse rectangle: left, top, right, bottom, inclusive.
struct LapseRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Control codes the host uses by number.
inline constexpr std::uint32_t kQuery = 0x8000;
inline constexpr std::uint32_t kCodeWidth = 0, kCodeHeight = 1, kCodeColour = 2, kCodeStandard = 6, kCodeInput = 7,
                               kCodeSource = 8, kCodeContrast = 9, kCodeBrightness = 10, kCodeTrigger = 12,
                               kCodeGrey = 13, kCodeBits = 14, kCodeHue = 15, kCodeSaturation = 16,
                               kCodeSharpness = 18, kCodeCapabilities = 25, kCodeHostWindow = 28, kCodeReset = 42,
                               kCodePreviewDivisor = 45;

// The exports, by name.
using AcqOpenCall = std::int32_t (*)();
using AcqCloseCall = std::int32_t (*)();
using AcqErrorMsgCall = std::int32_t (*)(char *buffer);
using AcqControlCall = std::int32_t (*)(std::uint32_t code, std::uint32_t value, void *pointer);
using AcqSnapCall = void (*)();
using AcqGetLineCall = void (*)(std::int32_t x, std::int32_t y, std::uint32_t count, void *buffer);
using AcqPutLineCall = void (*)(std::int32_t x, std::int32_t y, std::uint32_t count, const void *buffer);
using AcqVoidCall = void (*)(); // AcqClearScreen, AcqStart, AcqFreeze, AcqHardPassThruClose, ...
using AcqSetPaletteCall = std::int32_t (*)(std::uint32_t value);
using AcqConfigDlgProcCall = std::int32_t (*)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t);
using AcqHardPassThruOpenCall = std::int32_t (*)(std::int32_t *width, std::int32_t *height);
// The device context is ignored; the host passes its painter or null.
using AcqHardPassThruPaintCall = void (*)(void *context, std::int32_t x, std::int32_t y, std::int32_t width,
                                          std::int32_t height);
using AcqHardPassThruSetWindowCall = void (*)(std::uint32_t, std::uint32_t);
using AcqGetImageCall = std::int32_t (*)(std::int32_t image);
using AcqAddCall = std::int32_t (*)(std::int32_t count, std::int32_t divisor, ProgressRecord *progress);
using AcqSoftPassThruOpenCall = std::int32_t (*)(std::int32_t x, std::int32_t y, std::int32_t *width,
                                                 std::int32_t *height);
// The device context is a QPainter.
using AcqSoftPassThruCall = void (*)(void *context);
using AcqTimeLapseCall = std::int32_t (*)(const char *base, std::int32_t count, std::int32_t first,
                                          std::uint32_t interval, const LapseRect *rect, LapseCallback callback,
                                          std::int32_t user);
using AcqTimerCallBackCall = std::int16_t (*)(void *window, std::uint32_t message, std::uintptr_t id,
                                              std::uint32_t time);

} // namespace orvessa::acq
