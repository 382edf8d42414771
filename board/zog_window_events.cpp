// The window tracking: what the grab application does as its main window moves, sizes, shows,
// activates, opens menus and paints. Own tracking keeps the video in step itself; with `AutoWin`
// the board library follows the window and the application does less.
#include "board/zog_frame.h"
#include "board/zog_session.h"
#include "platform/board/zov.h"

#include <QApplication>

namespace orvessa::zog {

namespace {

// The 16-bit word at byte 16 of the overlay state: 0 when the frozen picture must be repainted.
bool FrozenPictureIntact() {
    std::uint8_t state[32] = {};
    ZOV_GetOverlayState(state);
    return (state[16] | state[17] << 8) != 0;
}

} // namespace

// The window cannot be stopped before it moves: a move the tracking refuses is undone, one it
// changes (4:3, alignment) is corrected, and then the move counts as made.
void ZogSession::OnWindowPosChange(bool shownByMove) {
    const ZogRect now = frame_->OuterRect();
    if (!windowCreated_ || (now == accepted_ && !shownByMove))
        return;
    metrics = frame_->Metrics();
    const WindowMove move{accepted_, now, frame_->isMinimized(), settings.MaintainAspect};
    ZogRect allowed;
    if (settings.AutoWin) {
        allowed = TrackAutoMove(move, display, metrics, maximum);
    } else {
        const auto own = TrackOwnMove(move, display, metrics, maximum);
        if (!own) {
            frame_->ApplyOuterRect(accepted_);
            return;
        }
        allowed = *own;
    }
    if (allowed != now)
        frame_->ApplyOuterRect(allowed);
    accepted_ = frame_->OuterRect();
    if (!settings.AutoWin)
        StopLive();
    RecordVideoRect();
    if (frame_->isMinimized())
        return;
    if (!seriesOn)
        UpdateTitle();
    if (!settings.AutoWin) {
        PlaceVideo();
        StartLive();
    }
}

void ZogSession::OnShowWindow(bool shown) { OnActivateApp(shown); }

void ZogSession::OnActivateApp(bool active) {
    if (active) {
        if (display.bitsPerPixel == 8)
            ZOV_SetPalette(3, reinterpret_cast<std::intptr_t>(frame_));
        if (settings.AutoWin && autoWindowResult != 0)
            return;
        frame_->SetTopmost(true);
        if (!settings.AutoWin && !frame_->isMinimized())
            StartLive();
        return;
    }
    if (settings.AutoWin && autoWindowResult != 0)
        return;
    if (!settings.AutoWin)
        StopLive();
    frame_->SetTopmost(false);
}

void ZogSession::OnFocus() {
    if (settings.AutoWin && autoWindowResult == 0 && live && ZOV_GetLiveStatus() == 0)
        ZOV_VideoLive(1, 2);
}

void ZogSession::OnInitMenu() {
    if (!settings.AutoWin)
        StopLive();
}

void ZogSession::OnMenuClosed() {
    if (!settings.AutoWin && !frame_->isMinimized())
        StartLive();
}

void ZogSession::OnPaint() {
    if (!boardStarted || live)
        return;
    if (settings.AutoWin) {
        if (!FrozenPictureIntact())
            RestoreScreen();
        return;
    }
    if (QApplication::activeWindow() == frame_)
        RestoreScreen();
}

void ZogSession::OnClose() {
    StopLive();
    live = false;
    QCoreApplication::exit(0);
}

} // namespace orvessa::zog
