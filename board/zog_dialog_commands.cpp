// The menu commands that open the grab application's dialogs.
#include "board/zog_dialogs.h"
#include "board/zog_frame.h"

namespace orvessa::zog {

// The three setup commands and the advanced one leave live video running, unlike About, because
// their dialogs want it live on opening.
void ZogSession::VideoSetup() { VideoSetupDialog(*this).execute(); }

void ZogSession::GrabSetup() { GrabSetupDialog(*this).execute(); }

void ZogSession::Configure() { ConfigureDialog(*this).execute(); }

void ZogSession::AdvancedConfigure() { AdvancedConfigureDialog(*this).execute(); }

// Live video rests while the About box is open.
void ZogSession::About() {
    StopLive();
    AboutDialog(*this).execute();
    StartLive();
}

// The masks keep the indices within 0 to 1 and 0 to 3: Standard 1 with Type 2 uses [1][2].
void ZogSession::StoreGrabLevels() {
    const auto s = static_cast<std::size_t>(settings.Standard & 1), t = static_cast<std::size_t>(settings.Type & 3);
    lastGrabBrightness[s][t] = settings.grab.Brightness;
    lastGrabContrast[s][t] = settings.grab.Contrast;
}

// Reads the slot StoreGrabLevels fills for the same Standard and Type, overwriting the settings in
// memory only.
void ZogSession::TakeGrabLevels() {
    const auto s = static_cast<std::size_t>(settings.Standard & 1), t = static_cast<std::size_t>(settings.Type & 3);
    settings.grab.Brightness = static_cast<std::uint16_t>(lastGrabBrightness[s][t]);
    settings.grab.Contrast = static_cast<std::uint16_t>(lastGrabContrast[s][t]);
}

} // namespace orvessa::zog
