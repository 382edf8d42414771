// The operations of the grab application on its state and the board.
#include "board/zog_session.h"

#include "board/zog_frame.h"
#include "platform/board/board_simulation.h"
#include "platform/board/zov.h"

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>

namespace orvessa::zog {

namespace {

// How often the remote switch is looked at while `CheckSwitch` is on, and how long it is left
// alone after a press.
constexpr int kSwitchPollMs = 20;
constexpr int kSwitchQuietMs = 1000;

} // namespace

// The poll timer is only set up here; UpdateSwitchPolling starts it once the board has started and
// CheckSwitch is on.
ZogSession::ZogSession(ZogFrame *frame) : frame_(frame) {
    frame_->SetSession(this);
    switchPoll_.setInterval(kSwitchPollMs);
    QObject::connect(&switchPoll_, &QTimer::timeout, [this] { PollSwitch(); });
}

ZogSession::~ZogSession() { frame_->SetSession(nullptr); }

// Qt stacks override cursors, so each call needs its own ShowCursor. GrabCommand relies on this:
// SaveScreen hides and shows within it, and the cursor stays hidden until the outer call.
void ZogSession::HideCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor)); }

void ZogSession::ShowCursor() { QGuiApplication::restoreOverrideCursor(); }

// The caller sets live first; otherwise nothing happens. With a key on, the mask is loaded before
// video starts and the frozen picture is drawn again after it.
void ZogSession::StartLive() {
    if (!live)
        return;
    if (keyOn)
        ZOV_LoadKeyMask(0, 0, 760, 285, kKeyRowBytes, keyMask.data());
    ZOV_VideoLive(1, 2);
    if (keyOn)
        RestoreScreen();
}

// Leaves live set, so StartLive can resume afterwards. Freeze must therefore call this before it
// clears live, or the early return would leave the video running.
void ZogSession::StopLive() {
    if (!live)
        return;
    ZOV_VideoLive(0, 2);
    ZOV_WaitMS(32);
}

void ZogSession::Freeze() {
    if (!live)
        return;
    StopLive();
    live = false;
    SaveScreen();
    UpdateGrabItem();
}

// The height is cut to the rows that fit in frozen: 1,299,600 bytes at 760 pixels and 3 bytes each
// hold 570 rows, so a 600-row video is saved as 570. The inner maximum prevents a division by
// zero. The saved size is kept because RestoreScreen needs it for its row length.
void ZogSession::SaveScreen() {
    HideCursor();
    // The buffer holds the largest picture the board gives; the tracking keeps the client within it.
    const int height = std::min<int>(video.height, static_cast<int>(frozen.size()) / std::max(1, video.width * BytesPerPixel()));
    ZOV_CopyRect(video.x, video.y, video.width, height, frozen.data(), video.width * BytesPerPixel(), 1);
    pictureWidth = static_cast<std::uint16_t>(video.width);
    pictureHeight = static_cast<std::uint16_t>(height);
    ShowCursor();
}

void ZogSession::RestoreScreen() {
    HideCursor();
    // A width of 0 means no picture was saved. The copy takes the smaller of the saved and current
    // sizes but steps by the saved row length: a 640-pixel picture at 3 bytes in a 320-pixel
    // window copies 320 pixels and advances 1920 bytes, so it is cropped, not skewed.
    if (pictureWidth != 0)
        ZOV_CopyRect(video.x, video.y, std::min<int>(pictureWidth, video.width), std::min<int>(pictureHeight, video.height),
                     frozen.data(), pictureWidth * BytesPerPixel(), 0);
    ShowCursor();
}

void ZogSession::RecordVideoRect() {
    const ZogRect client = frame_->ClientOnScreen();
    if (client.width == 0 || client.height == 0) {
        const ZogRect outer = frame_->OuterRect();
        video = {outer.x, outer.y, 16, 1};
        return;
    }
    video = client;
}

// The rectangle is recorded even with AutoWin, which passes -1 for all four window values, because
// SaveScreen and RestoreScreen copy from and to it.
void ZogSession::PlaceVideo() {
    if (!boardStarted)
        return;
    RecordVideoRect();
    ZOV_SetVideoCenter(settings.XCenter, settings.YCenter);
    if (settings.AutoWin)
        ZOV_SetVideoWindow(-1, -1, -1, -1, settings.ScaleVideo);
    else
        ZOV_SetVideoWindow(video.x, video.y, video.width, video.height, settings.ScaleVideo);
}

void ZogSession::ApplyInput() {
    int source = settings.Source;
    // Swaps sources 0 and 1 for this call only; settings.Source keeps its value, so a repeated
    // call does not swap back. Sources above 1 pass unchanged.
    if (settings.AltSource && !wendrel && source <= 1)
        source = 1 - source;
    ZOV_SetVideoConfig(settings.Type, settings.Standard, source, settings.SyncOnGreen);
    if (settings.Type == 0 && !wendrel && ZOV_GetVideoAdjustments(7) != (settings.CompMono ? 1 : 0))
        ZOV_SetVideoAdjustments(7, settings.CompMono ? 1 : 0);
}

void ZogSession::ApplyAdjustments() {
    ZOV_SetVideoAdjustments(2, settings.Brightness);
    ZOV_SetVideoAdjustments(3, settings.Contrast);
    // Saturation goes through index 9 on this model and 1 on the others. ReadBackAdjustments has
    // to use the same choice, or it would store another adjustment as the saturation.
    ZOV_SetVideoAdjustments(wendrel ? 9 : 1, settings.Saturation);
    ZOV_SetVideoAdjustments(0, settings.Hue);
    ZOV_SetVideoAdjustments(6, settings.Sharpness);
    if (hasIris)
        ZOV_SetIrisLevel(settings.Iris);
}

void ZogSession::ReadBackAdjustments() {
    settings.Brightness = static_cast<std::uint16_t>(ZOV_GetVideoAdjustments(2));
    settings.Contrast = static_cast<std::uint16_t>(ZOV_GetVideoAdjustments(3));
    settings.Saturation = static_cast<std::uint16_t>(ZOV_GetVideoAdjustments(wendrel ? 9 : 1));
    settings.Hue = static_cast<std::uint16_t>(ZOV_GetVideoAdjustments(0));
    settings.Sharpness = static_cast<std::uint16_t>(ZOV_GetVideoAdjustments(6));
}

void ZogSession::ComputeMaximum() {
    maximum = ComputeMaximumSize(settings.Standard, display, metrics);
    // The largest size the window may be made or maximised to.
    frame_->setMaximumSize(maximum.clientWidth, maximum.clientHeight + metrics.menu);
}

// With bit 0 set a maximized window stays maximized, as its size is to be kept. The window is
// shown before it is moved or sized, because ShowWindow takes the metrics and the accepted
// rectangle from where it first appears.
void ZogSession::MoveWindow(int x, int y, int clientWidth, int clientHeight, int flags) {
    if (frame_->isMaximized() && !(flags & 1))
        frame_->showNormal();
    frame_->SetTopmost(true);
    if (!frame_->isVisible())
        ShowWindow();
    if (!(flags & 2))
        frame_->move(x, y);
    if (!(flags & 1))
        frame_->SetClientSize(clientWidth, clientHeight);
    OnWindowPosChange(true);
}

// The window system puts its frame around the window as it first shows it: where the window is
// then is where the tracking starts from.
void ZogSession::ShowWindow() {
    windowCreated_ = false;
    frame_->show();
    metrics = frame_->Metrics();
    if (boardStarted)
        ComputeMaximum();
    accepted_ = frame_->OuterRect();
    windowCreated_ = true;
}

// Flips live first, so a frozen picture goes back to live video and returns early, while live
// video goes on to the grab below.
void ZogSession::GrabCommand() {
    live = !live;
    if (live) {
        if (settings.EnableLTE)
            ZOV_SetMiscParm(13, settings.LTE);
        StartLive();
        UpdateGrabItem();
        return;
    }
    HideCursor();
    const GrabSettings &g = settings.grab;
    // The grab's own levels and iris apply only to this picture and are put back after SaveScreen.
    // A changed iris waits its IrisDelay before the grab instead of the plain 32 ms.
    const bool otherLevels = g.Brightness != settings.Brightness || g.Contrast != settings.Contrast;
    if (otherLevels) {
        ZOV_SetVideoAdjustments(2, g.Brightness);
        ZOV_SetVideoAdjustments(3, g.Contrast);
    }
    const bool otherIris = g.Iris != settings.Iris && hasIris;
    if (otherIris) {
        ZOV_SetIrisLevel(g.Iris);
        ZOV_WaitMS(g.IrisDelay);
    } else {
        ZOV_WaitMS(32);
    }
    // Type 2 takes the custom type, type 3 becomes 6 and the others stand as they are. Custom type
    // 2 with FieldReplicate gives 2 + 0x4000 + 0x8000 = 0xC002; type 3 without it gives 0x4006.
    int mode = g.Type == 2 ? g.CustomFlashType : g.Type == 3 ? 6 : g.Type;
    mode += 0x4000;
    if (settings.FieldReplicate)
        mode += 0x8000;
    const int align = g.Align + (settings.EnableLTE ? 0x4000 : 0);
    ZOV_VideoGrab(align, mode, g.FDelay, g.LDelay);
    SaveScreen();
    if (otherLevels) {
        ZOV_SetVideoAdjustments(2, settings.Brightness);
        ZOV_SetVideoAdjustments(3, settings.Contrast);
    }
    if (otherIris)
        ZOV_SetIrisLevel(settings.Iris);
    ShowCursor();
    UpdateGrabItem();
}

void ZogSession::PollSwitch() {
    // The option is tested first, so the port is not read while it is off; -1 means there is no
    // press to act on.
    if (!settings.CheckSwitch || ZOV_CheckSwitch(settings.SerialBaseIO, 0) == -1)
        return;
    if (settings.OEMType == 2 && !live)
        GrabCommand();
    SwitchAction();
    // The pause after a press leaves the window working, where the program once waited.
    if (settings.OEMType != 2 && settings.SeriesGrab != 2) {
        // The option or the board's state may change during the pause, so both are tested again
        // before polling resumes.
        switchPoll_.stop();
        QTimer::singleShot(kSwitchQuietMs, frame_, [this] {
            if (settings.CheckSwitch && boardStarted)
                switchPoll_.start();
        });
    }
}

void ZogSession::UpdateSwitchPolling() {
    if (settings.CheckSwitch && boardStarted) {
        // Starting a QTimer that already runs would begin its interval again.
        if (!switchPoll_.isActive())
            switchPoll_.start();
    } else {
        switchPoll_.stop();
    }
}

// The item names what the next GrabCommand will do, not the present state.
void ZogSession::UpdateGrabItem() { frame_->SetGrabItemText(live ? "&Grab" : "&Live"); }

void ZogSession::UpdateTitle() {
    const ZogRect client = frame_->ClientOnScreen();
    char title[128];
    // A long OEMName is cut to fit the 128 bytes, which can drop the size from the title.
    std::snprintf(title, sizeof title, "%s %dx%d", settings.OEMName.c_str(), client.width, client.height);
    frame_->setWindowTitle(QString::fromStdString(title));
}

void ZogSession::SaveSettings() {
    std::int16_t rect[4] = {};
    // The size comes from the board's video rectangle but the position from the window's outer
    // frame.
    ZOV_GetVideoRect(2, rect);
    const ZogRect outer = frame_->OuterRect();
    settings.WinX = static_cast<std::int16_t>(outer.x);
    settings.WinY = static_cast<std::int16_t>(outer.y);
    settings.WinWidth = rect[2];
    settings.WinHeight = rect[3];
    WriteZogSettings(settings, wendrel);
}

} // namespace orvessa::zog
