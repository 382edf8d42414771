#pragma once
// An acquisition plug-in loaded by path, as the image-analysis host loads one: the library opened
// (dlopen) and every Acq export found by its name.
#include "board/acq_interface.h"

#include <filesystem>
#include <string>

namespace orvessa::acqhost {

class PluginLibrary {
public:
    explicit PluginLibrary(const std::filesystem::path &path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary &) = delete;
    PluginLibrary &operator=(const PluginLibrary &) = delete;

    // Empty when the library was loaded and has every export.
    const std::string &error() const { return error_; }
    bool loaded() const { return error_.empty(); }
    // Any other symbol of the library by name (null when it has none).
    void *symbol(const char *name) const;

    acq::AcqOpenCall AcqOpen = nullptr;
    acq::AcqCloseCall AcqClose = nullptr;
    acq::AcqErrorMsgCall AcqErrorMsg = nullptr;
    acq::AcqControlCall AcqControl = nullptr;
    acq::AcqSnapCall AcqSnap = nullptr;
    acq::AcqGetLineCall AcqGetLine = nullptr;
    acq::AcqPutLineCall AcqPutLine = nullptr;
    acq::AcqVoidCall AcqClearScreen = nullptr;
    acq::AcqVoidCall AcqStart = nullptr;
    acq::AcqVoidCall AcqFreeze = nullptr;
    acq::AcqSetPaletteCall AcqSetPalette = nullptr;
    acq::AcqConfigDlgProcCall AcqConfigDlgProc = nullptr;
    acq::AcqHardPassThruOpenCall AcqHardPassThruOpen = nullptr;
    acq::AcqHardPassThruPaintCall AcqHardPassThruPaint = nullptr;
    acq::AcqHardPassThruSetWindowCall AcqHardPassThruSetWindow = nullptr;
    acq::AcqVoidCall AcqHardPassThruClose = nullptr;
    acq::AcqGetImageCall AcqGetImage = nullptr;
    acq::AcqAddCall AcqAdd = nullptr;
    acq::AcqSoftPassThruOpenCall AcqSoftPassThruOpen = nullptr;
    acq::AcqSoftPassThruCall AcqSoftPassThru = nullptr;
    acq::AcqVoidCall AcqSoftPassThruClose = nullptr;
    acq::AcqTimeLapseCall AcqTimeLapse = nullptr;
    acq::AcqTimerCallBackCall AcqTimerCallBack = nullptr;
    acq::AcqVoidCall AcqTimeLapseKill = nullptr;

private:
    template <typename Call> void find(Call &call, const char *name);

    void *handle_ = nullptr;
    std::string error_;
};

} // namespace orvessa::acqhost
