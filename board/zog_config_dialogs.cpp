// Configure (140): scaling, aspect, field and input options, centring and JPEG quality;
// advanced Configure (141): the remote switch, series, the LTE camera and the camera type.
#include "board/zog_dialogs.h"
#include "platform/board/zov.h"
#include "platform/ui/beep.h"
#include "platform/ui/list_controls.h"

#include <cstdio>
#include <utility>

namespace orvessa::zog {

namespace {

constexpr int kAltSources = 1371, kScaleVideo = 1372, kKeepAspect = 1374, kFieldRep = 1375, kOneField = 1376,
              kMonoComp = 1379;
constexpr int kSerialAddress = 1300, kRemoteGrab = 1345, kLteEnable = 1377, kSyncMode = 1378, kLiveMode = 1410;
constexpr int kSeriesOff = 1366, kManualSeries = 1368, kCameraType = 1414, kCamera0 = 1415, kCamera3 = 1418;
constexpr int kPortBases = 8;

} // namespace

ConfigureDialog::ConfigureDialog(ZogSession &session) : ZogSetupDialog(session, 140) {
    // Both coordinates go to the board together, so the two centre bars share this one action.
    auto centre = [this](int) { ZOV_SetVideoCenter(settings_.XCenter, settings_.YCenter); };
    AddBar(1310, 1320, 0, 999, settings_.XCenter, centre);
    AddBar(1330, 1340, 0, 999, settings_.YCenter, centre);
    AddBar(1350, 1360, 1, 100, settings_.QFactor);
    // Each box toggles its setting, shows it, and then acts.
    auto toggle = [this](int id, bool &setting, std::function<void()> then) {
        // setting is captured by reference and so stands for the member of settings_ itself, while
        // then is copied, because the parameter is gone by the time a click comes.
        respond(id, ui::Notify::Clicked, [this, id, &setting, then] {
            setting = !setting;
            SetCheck(id, setting);
            if (then)
                then();
        });
    };
    toggle(kAltSources, settings_.AltSource, [this] { session_.ApplyInput(); });
    respond(kScaleVideo, ui::Notify::Clicked, [this] { ScaleVideo(); });
    toggle(kKeepAspect, settings_.MaintainAspect, [this] { session_.ComputeMaximum(); });
    toggle(kFieldRep, settings_.FieldReplicate, {});
    toggle(kOneField, settings_.OneField, [this] { ZOV_SetMiscParm(9, settings_.OneField); });
    toggle(kMonoComp, settings_.CompMono, [this] {
        // The board is told only while Type is 0 and wendrel is off; otherwise the click changes
        // just the stored setting and its box.
        if (settings_.Type == 0 && !session_.wendrel)
            ZOV_SetVideoAdjustments(7, settings_.CompMono);
    });
    respond(kIdReset, ui::Notify::Clicked, [this] { Reset(); });
}

void ConfigureDialog::Fill() {
    FillBars();
    SetCheck(kScaleVideo, settings_.ScaleVideo);
    SetCheck(kKeepAspect, settings_.MaintainAspect);
    SetCheck(kFieldRep, settings_.FieldReplicate);
    SetCheck(kOneField, settings_.OneField);
    SetCheck(kMonoComp, settings_.CompMono);
    SetCheck(kAltSources, settings_.AltSource);
}

// Scaled and unscaled video keep a centre of their own.
void ConfigureDialog::ScaleVideo() {
    settings_.ScaleVideo = !settings_.ScaleVideo;
    SetCheck(kScaleVideo, settings_.ScaleVideo);
    // XCenter and YCenter hold the centre of the mode in use, the other pair that of the mode just
    // left; a second click swaps them back.
    std::swap(settings_.XCenter, settings_.otherXCenter);
    std::swap(settings_.YCenter, settings_.otherYCenter);
    FillBars();
    session_.PlaceVideo();
}

// AltSource keeps its value. Fill brings the bars and boxes in line before the video is placed.
void ConfigureDialog::Reset() {
    settings_.ScaleVideo = true;
    settings_.QFactor = 75;
    settings_.XCenter = settings_.YCenter = 0;
    settings_.MaintainAspect = settings_.OneField = settings_.FieldReplicate = settings_.CompMono = false;
    Fill();
    session_.PlaceVideo();
}

AdvancedConfigureDialog::AdvancedConfigureDialog(ZogSession &session) : ZogSetupDialog(session, 141) {
    AddBar(1362, 1364, 1, 32000, settings_.SeriesDelay);
    AddBar(1400, 1405, 1, 32000, settings_.LTE);
    respond(kSerialAddress, ui::Notify::SelectionChanged, [this] {
        // Entry 3 stands for 0x260; a negative index means nothing is selected and leaves the
        // address alone.
        const int entry = control<ui::ComboBox>(kSerialAddress)->GetSelIndex();
        if (entry >= 0)
            settings_.SerialBaseIO = static_cast<std::uint16_t>(0x200 + 0x20 * entry);
    });
    respond(kRemoteGrab, ui::Notify::Clicked, [this] {
        settings_.CheckSwitch = !settings_.CheckSwitch;
        SetCheck(kRemoteGrab, settings_.CheckSwitch);
        session_.UpdateSwitchPolling();
    });
    respond(kLteEnable, ui::Notify::Clicked, [this] { LteEnable(); });
    respond(kSyncMode, ui::Notify::Clicked, [this] {
        settings_.SyncMode = !settings_.SyncMode;
        SetCheck(kSyncMode, settings_.SyncMode);
        ZOV_SetMiscParm(15, settings_.SyncMode);
    });
    respond(kLiveMode, ui::Notify::Clicked, [this] { LiveMode(); });
    // The ids run in sequence, so the offset from the first is the value stored: 1366 to 1368 give
    // 0 to 2.
    for (int id = kSeriesOff; id <= kManualSeries; ++id)
        respond(id, ui::Notify::Clicked, [this, id] { SeriesButton(id - kSeriesOff); });
    for (int id = kCamera0; id <= kCamera3; ++id)
        respond(id, ui::Notify::Clicked, [this, id] {
            settings_.Camera = static_cast<std::uint16_t>(id - kCamera0);
            ZOV_SetMiscParm(14, settings_.Camera);
        });
    respond(kIdReset, ui::Notify::Clicked, [this] { Reset(); });
}

// The camera type controls, 1414 to 1418, stay visible only for OEMType 0; the loop needs their
// ids to be consecutive.
void AdvancedConfigureDialog::HideWhatDoesNotApply() {
    if (settings_.OEMType == 0)
        return;
    for (int id = kCameraType; id <= kCamera3; ++id)
        showControl(id, false);
}

void AdvancedConfigureDialog::Fill() {
    auto *ports = control<ui::ComboBox>(kSerialAddress);
    // Reset calls Fill again, so the list is emptied first or its eight addresses would appear
    // twice.
    ports->ClearList();
    for (int i = 0; i < kPortBases; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "0x%x", 0x200 + 0x20 * i);
        ports->AddString(QString::fromLatin1(text));
    }
    // 0x260 gives entry 3, and so does 0x270, as the division rounds down. An address just below
    // 0x200 would round to 0 as well, hence the separate test; one from 0x300 on selects nothing.
    const int entry = (settings_.SerialBaseIO - 0x200) / 32;
    ports->SetSelIndex(settings_.SerialBaseIO >= 0x200 && entry < kPortBases ? entry : -1);
    FillBars();
    SetCheck(kRemoteGrab, settings_.CheckSwitch);
    SetCheck(kLteEnable, settings_.EnableLTE);
    SetCheck(kSyncMode, settings_.SyncMode);
    SetCheck(kLiveMode, settings_.AlwaysLive);
    CheckOne(kSeriesOff, kManualSeries, settings_.SeriesGrab);
    CheckOne(kCamera0, kCamera3, settings_.Camera);
}

// A refused value only beeps: the setting and its box keep what the click chose.
void AdvancedConfigureDialog::SetMisc(int index, int value) {
    if (ZOV_SetMiscParm(index, value) == -1)
        ui::beep();
}

// An LTE camera needs the board always live: enabling it switches "LiveMode" on too.
void AdvancedConfigureDialog::LteEnable() {
    settings_.EnableLTE = !settings_.EnableLTE;
    SetCheck(kLteEnable, settings_.EnableLTE);
    // Disabling sends zero but keeps settings_.LTE, so enabling again sends the same value as
    // before.
    SetMisc(13, settings_.EnableLTE ? settings_.LTE : 0);
    if (!settings_.EnableLTE)
        return;
    settings_.AlwaysLive = true;
    SetCheck(kLiveMode, true);
    SetMisc(12, 1);
}

void AdvancedConfigureDialog::LiveMode() {
    // With LTE enabled the result is true whatever it was before, so a click cannot turn live mode
    // off; SetCheck then makes the box agree.
    settings_.AlwaysLive = !settings_.AlwaysLive || settings_.EnableLTE;
    SetCheck(kLiveMode, settings_.AlwaysLive);
    SetMisc(12, settings_.AlwaysLive ? 1 : 0);
}

void AdvancedConfigureDialog::SeriesButton(int seriesGrab) {
    // A running series is stopped while SeriesGrab still holds the old kind.
    if (session_.seriesOn)
        session_.SetSeries(false);
    settings_.SeriesGrab = static_cast<std::uint16_t>(seriesGrab);
}

// The camera, the series kind and delay and the LTE value are left alone. The settings change
// before Fill, which shows them.
void AdvancedConfigureDialog::Reset() {
    settings_.SyncMode = settings_.CheckSwitch = settings_.EnableLTE = settings_.AlwaysLive = false;
    settings_.SerialBaseIO = 0x200;
    Fill();
    session_.UpdateSwitchPolling();
    session_.PlaceVideo();
}

} // namespace orvessa::zog
