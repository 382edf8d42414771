// Video Setup (102): the live input and its adjustments; Grab Setup (103): the grab settings.
#include "board/zog_dialogs.h"
#include "platform/board/zov.h"

namespace orvessa::zog {

namespace {

// The four input ids must stay consecutive: loops run from kRgb to kBeta, and the distance from
// kRgb serves as button index and as Wendrel source.
constexpr int kRgb = 1024, kComposite = 1025, kSVideo = 1026, kBeta = 1027;
constexpr int kNtsc = 1028, kPal = 1029, kGreenSync = 1030;
constexpr int kFlashNone = 1006, kFlashStrobe = 1009;
constexpr int kAlignEven = 1101, kAlignOdd = 1102, kAlignAny = 1103;
// The stored alignment is the button id minus kAlignEven, so the order of these ids is also the
// meaning of the setting.
static_assert(kAlignOdd == kAlignEven + 1 && kAlignAny == kAlignOdd + 1, "the buttons are a range");

// The input type of each input button.
int TypeOfButton(int id) {
    switch (id) {
    case kRgb: return 2;
    case kSVideo: return 1;
    case kBeta: return 3;
    default: return 0;
    }
}

// The reverse of TypeOfButton for types 0 to 3; a stored type outside that range shows as
// composite.
int ButtonOfType(int type) {
    switch (type) {
    case 2: return kRgb;
    case 1: return kSVideo;
    case 3: return kBeta;
    default: return kComposite;
    }
}

} // namespace

// Each bar is tied to a setting by reference. Scrolling stores the position, shows it and then
// runs the action, so the live picture follows the bar at once.
VideoSetupDialog::VideoSetupDialog(ZogSession &session) : ZogSetupDialog(session, 102) {
    const bool wendrel = session.wendrel;
    AddBar(1020, 1015, 0, 63, settings_.Brightness, [](int v) { ZOV_SetVideoAdjustments(2, v); });
    AddBar(1021, 1016, 0, 63, settings_.Contrast, [](int v) { ZOV_SetVideoAdjustments(3, v); });
    // The action holds its own copy of the flag. The choice between 9 and 1 must match
    // FillFactoryTables, or Reset would load levels of another adjustment.
    AddBar(1022, 1017, 0, 63, settings_.Saturation, [wendrel](int v) { ZOV_SetVideoAdjustments(wendrel ? 9 : 1, v); });
    AddBar(1023, 1018, 0, 63, settings_.Hue, [](int v) { ZOV_SetVideoAdjustments(0, v); });
    AddBar(1391, 1390, 0, 7, settings_.Sharpness, [](int v) { ZOV_SetVideoAdjustments(6, v); });
    AddBar(1380, 1381, 0, 4095, settings_.Iris, [](int v) { ZOV_SetIrisLevel(v); });
    for (int id = kRgb; id <= kBeta; ++id)
        respond(id, ui::Notify::Clicked, [this, id] { InputButton(id); });
    respond(kNtsc, ui::Notify::Clicked, [this] { StandardButton(0); });
    respond(kPal, ui::Notify::Clicked, [this] { StandardButton(1); });
    respond(kGreenSync, ui::Notify::Clicked, [this] {
        // The setting is flipped and the button then set from it, so the two agree whatever Qt did
        // to the button on the click.
        settings_.SyncOnGreen = !settings_.SyncOnGreen;
        SetCheck(kGreenSync, settings_.SyncOnGreen);
        session_.ApplyInput();
    });
    respond(kIdReset, ui::Notify::Clicked, [this] { Reset(); });
}

// Iris controls need both a board with an iris and OEMType 0. A Wendrel board also loses hue,
// sharpness and green sync, and its third bar is relabelled while still using the Saturation
// setting.
void VideoSetupDialog::HideWhatDoesNotApply() {
    const bool iris = session_.hasIris && settings_.OEMType == 0;
    for (int id : {1380, 1381, 1388})
        showControl(id, iris);
    if (!session_.wendrel)
        return;
    for (int id : {1023, 1393, 1018, 1391, 1392, 1390, kGreenSync})
        showControl(id, false);
    SetText(1394, "Filter");
    // The button numbers start at 1 but the stored Source at 0: id 1025 reads "Comp 2" and stores
    // Source 1.
    for (int id = kRgb; id <= kBeta; ++id)
        SetText(id, "Comp " + std::to_string(id - kRgb + 1));
}

// Shows the settings and changes none, so it is called again after each change of input or
// standard.
void VideoSetupDialog::Fill() {
    FillBars();
    CheckOne(kNtsc, kPal, settings_.Standard == 1 ? 1 : 0);
    // CheckOne wants an index from kRgb, not an id: type 1 gives 1026 - 1024 = 2. On a Wendrel
    // board Source is that index already.
    CheckOne(kRgb, kBeta, (session_.wendrel ? kRgb + settings_.Source : ButtonOfType(settings_.Type)) - kRgb);
    SetCheck(kGreenSync, settings_.SyncOnGreen);
    const int type = settings_.Type;
    EnableControl(1022, type == 0 || type == 1);
    EnableControl(1023, type == 0 || type == 1);
    EnableControl(1391, type == 0);
    EnableControl(kGreenSync, type == 2);
}

// StoreGrabLevels runs while the settings still describe the old input, TakeGrabLevels once they
// describe the new one. Fill follows the read-back because it draws the bars from the settings.
void VideoSetupDialog::InputButton(int id) {
    SetCheck(id, true);
    session_.StoreGrabLevels();
    if (session_.wendrel) {
        settings_.Source = static_cast<std::uint16_t>(id - kRgb);
    } else {
        settings_.Type = static_cast<std::uint16_t>(TypeOfButton(id));
        // Source follows from the type here: composite (0) and S-Video (1) use source 1, RGB (2)
        // and beta (3) use 0.
        settings_.Source = settings_.Type <= 1 ? 1 : 0;
    }
    session_.ApplyInput();
    session_.ReadBackAdjustments();
    Fill();
    session_.TakeGrabLevels();
}

// Same order as InputButton, plus a new maximum window size, because standard 1 allows a 760 x 570
// client and standard 0 only 640 x 480.
void VideoSetupDialog::StandardButton(int standard) {
    SetCheck(standard == 0 ? kNtsc : kPal, true);
    session_.StoreGrabLevels();
    settings_.Standard = static_cast<std::uint16_t>(standard);
    session_.ApplyInput();
    session_.ReadBackAdjustments();
    Fill();
    session_.ComputeMaximum();
    session_.TakeGrabLevels();
}

void VideoSetupDialog::Reset() {
    // The masks keep the indices inside the 2 by 4 tables even for an odd stored value: type 5
    // would read column 1.
    const auto s = static_cast<std::size_t>(settings_.Standard & 1), t = static_cast<std::size_t>(settings_.Type & 3);
    settings_.Brightness = static_cast<std::uint16_t>(session_.factoryBrightness[s][t]);
    settings_.Contrast = static_cast<std::uint16_t>(session_.factoryContrast[s][t]);
    settings_.Saturation = static_cast<std::uint16_t>(session_.factoryThird[s][t]);
    settings_.Hue = static_cast<std::uint16_t>(session_.factoryHue[s][t]);
    // Sharpness and iris have no factory table, so they go to 0.
    settings_.Sharpness = 0;
    settings_.Iris = 0;
    session_.ApplyAdjustments();
    Fill();
}

// These bars have no action: scrolling changes only the grab settings and sends nothing to the
// board.
GrabSetupDialog::GrabSetupDialog(ZogSession &session) : ZogSetupDialog(session, 103) {
    GrabSettings &g = settings_.grab;
    AddBar(1000, 1011, 0, 63, g.Brightness);
    AddBar(1003, 1012, 0, 63, g.Contrast);
    AddBar(1004, 1013, 0, 63, g.FDelay);
    AddBar(1005, 1014, 0, 300, g.LDelay);
    AddBar(1385, 1386, 0, 4095, g.Iris);
    for (int id = kFlashNone; id <= kFlashStrobe; ++id)
        respond(id, ui::Notify::Clicked, [this, id] { FlashType(id - kFlashNone); });
    for (int id = kAlignEven; id <= kAlignAny; ++id)
        respond(id, ui::Notify::Clicked, [this, id] { settings_.grab.Align = static_cast<std::uint16_t>(id - kAlignEven); });
    respond(kIdReset, ui::Notify::Clicked, [this] { Reset(); });
}

void GrabSetupDialog::HideWhatDoesNotApply() {
    const bool iris = session_.hasIris && settings_.OEMType == 0;
    for (int id : {1385, 1386, 1389})
        showControl(id, iris);
    // 1008 is kFlashNone + 2, the button of flash type 2, so the custom flash's name appears on
    // that button.
    SetText(1008, settings_.grab.CustomFlashName);
}

void GrabSetupDialog::Fill() {
    FillBars();
    CheckOne(kFlashNone, kFlashStrobe, settings_.grab.Type);
    // A stored alignment above 1 selects the last button: 7 gives index 2, id 1103.
    CheckOne(kAlignEven, kAlignAny, settings_.grab.Align <= 1 ? settings_.grab.Align : 2);
}

// The buttons map to types 0 to 3. With CustomFlashType 7 the board is told at once whether type 2
// is chosen, as BoardStart does for the stored type.
void GrabSetupDialog::FlashType(int type) {
    SetCheck(kFlashNone + type, true);
    settings_.grab.Type = static_cast<std::uint16_t>(type);
    if (settings_.grab.CustomFlashType == 7)
        ZOV_SetMiscParm(5, type == 2 ? 1 : 0);
}

// Takes the factory levels of the current live standard and input type. Flash type and alignment
// keep their values, and the board is not called.
void GrabSetupDialog::Reset() {
    const auto s = static_cast<std::size_t>(settings_.Standard & 1), t = static_cast<std::size_t>(settings_.Type & 3);
    GrabSettings &g = settings_.grab;
    g.FDelay = 1;
    g.Brightness = static_cast<std::uint16_t>(session_.factoryBrightness[s][t]);
    g.Contrast = static_cast<std::uint16_t>(session_.factoryContrast[s][t]);
    g.LDelay = 0;
    g.Iris = 0;
    Fill();
}

} // namespace orvessa::zog
