// The plug-in's exports with their C names, as the host finds them in the loaded library. Each
// plug-in library lists the ones it exports (its exports.map) and attaches itself as its build
// when it is loaded, which brings this file and the code behind it into the library.
#include "board/acq_plugin.h"

using namespace orvessa::acq;

namespace {
// The identification the plug-in carries among its read-only data.
[[gnu::used]] const char kIdentification[] = "Capture DDK driver";
} // namespace

void orvessa::acq::attachLibrary(Build build) { state().build = build; }

extern "C" {

// Library entry: process attach (1) and detach (0) need nothing; 1 lets the load go on.
std::int32_t DllMain(void *, std::uint32_t, void *) { return 1; }

std::int32_t AcqOpen() { return orvessa::acq::AcqOpen(); }
std::int32_t AcqClose() { return orvessa::acq::AcqClose(); }
std::int32_t AcqErrorMsg(char *buffer) { return orvessa::acq::AcqErrorMsg(buffer); }
std::int32_t AcqControl(std::uint32_t code, std::uint32_t value, void *pointer) {
    return orvessa::acq::AcqControl(code, value, pointer);
}
void AcqSnap() { orvessa::acq::AcqSnap(); }
void AcqGetLine(std::int32_t x, std::int32_t y, std::uint32_t count, void *buffer) {
    orvessa::acq::AcqGetLine(x, y, count, buffer);
}
void AcqPutLine(std::int32_t x, std::int32_t y, std::uint32_t count, const void *buffer) {
    orvessa::acq::AcqPutLine(x, y, count, buffer);
}
void AcqClearScreen() { orvessa::acq::AcqClearScreen(); }
void AcqStart() {}
void AcqFreeze() { orvessa::acq::AcqFreeze(); }
std::int32_t AcqSetPalette(std::uint32_t) { return 5; }
std::int32_t AcqConfigDlgProc(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) { return 0; }
std::int32_t AcqHardPassThruOpen(std::int32_t *width, std::int32_t *height) {
    return orvessa::acq::AcqHardPassThruOpen(width, height);
}
void AcqHardPassThruPaint(void *, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    orvessa::acq::AcqHardPassThruPaint(x, y, width, height);
}
void AcqHardPassThruSetWindow(std::uint32_t, std::uint32_t) {}
void AcqHardPassThruClose() { orvessa::acq::AcqHardPassThruClose(); }
std::int32_t AcqGetImage(std::int32_t image) { return orvessa::acq::AcqGetImage(image); }
std::int32_t AcqAdd(std::int32_t count, std::int32_t divisor, ProgressRecord *progress) {
    return orvessa::acq::AcqAdd(count, divisor, progress);
}
std::int32_t AcqSoftPassThruOpen(std::int32_t x, std::int32_t y, std::int32_t *width, std::int32_t *height) {
    return orvessa::acq::AcqSoftPassThruOpen(x, y, width, height);
}
void AcqSoftPassThru(void *context) { orvessa::acq::AcqSoftPassThru(context); }
void AcqSoftPassThruClose() { orvessa::acq::AcqSoftPassThruClose(); }
std::int32_t AcqTimeLapse(const char *base, std::int32_t count, std::int32_t first, std::uint32_t interval,
                          const LapseRect *rect, LapseCallback callback, std::int32_t user) {
    return orvessa::acq::AcqTimeLapse(base, count, first, interval, rect, callback, user);
}
std::int16_t AcqTimerCallBack(void *window, std::uint32_t message, std::uintptr_t id, std::uint32_t time) {
    return orvessa::acq::AcqTimerCallBack(window, message, id, time);
}
void AcqTimeLapseKill() { orvessa::acq::AcqTimeLapseKill(); }

} // extern "C"
