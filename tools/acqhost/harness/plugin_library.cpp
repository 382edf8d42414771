/*
 * Opens a shared library and looks up each export by name, all in the constructor. The first thing
 * that goes wrong is kept as the error text, and loaded() is true only while that text is empty.
 * Callers must check it before calling through the members, since a failed lookup leaves a null
 * pointer.
 */
#include "tools/acqhost/harness/plugin_library.h"

#include <dlfcn.h>

namespace orvessa::acqhost {

PluginLibrary::PluginLibrary(const std::filesystem::path &path) {
    // RTLD_NOW makes an unresolved function fail here and not in the middle of a later call.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char *why = dlerror();
        error_ = why ? why : "cannot load " + path.string();
        return;
    }
    find(AcqOpen, "AcqOpen");
    find(AcqClose, "AcqClose");
    find(AcqErrorMsg, "AcqErrorMsg");
    find(AcqControl, "AcqControl");
    find(AcqSnap, "AcqSnap");
    find(AcqGetLine, "AcqGetLine");
    find(AcqPutLine, "AcqPutLine");
    find(AcqClearScreen, "AcqClearScreen");
    find(AcqStart, "AcqStart");
    find(AcqFreeze, "AcqFreeze");
    find(AcqSetPalette, "AcqSetPalette");
    find(AcqConfigDlgProc, "AcqConfigDlgProc");
    find(AcqHardPassThruOpen, "AcqHardPassThruOpen");
    find(AcqHardPassThruPaint, "AcqHardPassThruPaint");
    find(AcqHardPassThruSetWindow, "AcqHardPassThruSetWindow");
    find(AcqHardPassThruClose, "AcqHardPassThruClose");
    find(AcqGetImage, "AcqGetImage");
    find(AcqAdd, "AcqAdd");
    find(AcqSoftPassThruOpen, "AcqSoftPassThruOpen");
    find(AcqSoftPassThru, "AcqSoftPassThru");
    find(AcqSoftPassThruClose, "AcqSoftPassThruClose");
    find(AcqTimeLapse, "AcqTimeLapse");
    find(AcqTimerCallBack, "AcqTimerCallBack");
    find(AcqTimeLapseKill, "AcqTimeLapseKill");
}

// After this the call pointers lead nowhere, so whatever uses them must be gone first.
PluginLibrary::~PluginLibrary() {
    if (handle_)
        dlclose(handle_);
}

void *PluginLibrary::symbol(const char *name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

template <typename Call> void PluginLibrary::find(Call &call, const char *name) {
    call = reinterpret_cast<Call>(symbol(name));
    // Only the first missing export is named; the lookups after it still run.
    if (!call && error_.empty())
        error_ = std::string("the plug-in has no export ") + name;
}

} // namespace orvessa::acqhost
