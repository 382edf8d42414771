/*
 * Creates the window that shows the board's video, sizes it and keeps the driver's record in step
 * with it. Qt events become messages to WndProc, which finds the record through the window and
 * does nothing until SetRecord has supplied one. InitClass must run before InitWin, which
 * otherwise returns null. SetMaxWindowSize derives the size limits from the desktop, the video
 * standard and the window style, and the window takes them by sending itself a size query. Closing
 * stops the video before the window goes away and clears the record's pointers to it.
 */
#include "programs/MCIZOV32/video_window.h"

#include "programs/MCIZOV32/driver.h"
#include "programs/MCIZOV32/exports.h"

#include "platform/board/zov.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <algorithm>

namespace orvessa::mcizov {

bool ClassRegistered = false;

namespace {

// The frame sizes the limits allow for. The window manager draws the real frame round the
// client area, which is what the window layer sizes.
constexpr std::int16_t kSizingFrame = 4, kBorder = 1, kCaptionHeight = 19;
// A 4:3 shape, as the size limits keep: 272 / 4 * 3 = 204.
constexpr int kClientWidth = 272, kClientHeight = 204;
constexpr int kLeft = 184, kTop = 144;

void Close(QWidget *window, DriverInstance &record) {
    ZOV_VideoLive(0, 0x8002);
    ZOV_WaitMS(32);
    record.live = false;
    window->hide();
    // This runs inside the window's own close event, so deletion has to wait for the event loop.
    window->deleteLater();
    // A window command may have made another window the display window; that one is kept.
    if (record.displayWindow == window)
        record.displayWindow = nullptr;
    record.defaultWindow = nullptr;
}

void LimitSize(const DriverInstance &record, MinMaxInfo &info) {
    // Worked out before the minimums below overwrite the offered sizes. The position moves to 0, 0
    // only if the offer covered the limit in both directions.
    const bool offeredAll = info.maxWidth >= record.maxWindowWidth && info.maxHeight >= record.maxWindowHeight;
    info.maxWidth = std::min(info.maxWidth, record.maxWindowWidth);
    info.maxHeight = std::min(info.maxHeight, record.maxWindowHeight);
    info.maxTrackWidth = std::min(info.maxTrackWidth, record.maxWindowWidth);
    info.maxTrackHeight = std::min(info.maxTrackHeight, record.maxWindowHeight);
    if (offeredAll)
        info.maxX = info.maxY = 0;
}

void StoreClientPlace(QWidget *window, DriverInstance &record) {
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    record.clientX = static_cast<std::int16_t>(origin.x());
    record.clientY = static_cast<std::int16_t>(origin.y());
    record.clientWidth = static_cast<std::int16_t>(window->width());
    record.clientHeight = static_cast<std::int16_t>(window->height());
}

// Live video the window system stopped (another window took the board) starts again.
void RestartLive(const DriverInstance &record) {
    // The live flag says what the driver wants and ZOV_GetLiveStatus what the board is doing, so
    // video switched off by command stays off. attachAnswer is the result of the last
    // ZOV_AutoWindow call in SetAutoWin.
    if (record.attachAnswer == 0 && record.live && ZOV_GetLiveStatus() == 0)
        ZOV_VideoLive(1, 2);
}

} // namespace

VideoWindow::VideoWindow(QWidget *parent, std::uint32_t style) : BoardView(parent), style_(style) {
    // Only a window with both a parent and the child style stays embedded; any other becomes a
    // top-level window.
    if (!parent || !(style & kStyleChild)) {
        Qt::WindowFlags flags = Qt::Window;
        // The caption style is two bits, so the whole mask is compared: 0x00800000 alone still
        // gives a frameless window.
        if ((style & kStyleCaption) != kStyleCaption)
            flags |= Qt::FramelessWindowHint;
        setWindowFlags(flags);
    }
    setObjectName(kClassName);
    setFocusPolicy(Qt::StrongFocus);
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { WndProc(this, kActivateApp, state == Qt::ApplicationActive, 0); });
}

void VideoWindow::ApplySizeLimits() {
    if (!record_)
        return;
    const DriverInstance &r = *record_;
    const int frameX = 2 * r.frameWidth, frameY = 2 * r.frameHeight + r.captionHeight + r.menuHeight;
    // Offers the whole desktop as client area, with the frame lying just outside it. LimitSize
    // then cuts this local block in place during the call.
    MinMaxInfo info{r.desktopWidth + frameX, r.desktopHeight + frameY, -r.frameWidth, -r.frameHeight,
                    r.desktopWidth + frameX, r.desktopHeight + frameY};
    WndProc(this, kGetMinMaxInfo, 0, reinterpret_cast<Field>(&info));
    // Qt's maximum leaves the frame out, so it is taken off again. With a 4 pixel frame and a 19
    // pixel caption, a 648 by 507 window gives 640 by 480.
    setMaximumSize(info.maxTrackWidth - frameX, info.maxTrackHeight - frameY);
}

void VideoWindow::closeEvent(QCloseEvent *event) {
    WndProc(this, kClose, 0, 0);
    event->accept();
}

void VideoWindow::moveEvent(QMoveEvent *event) {
    WndProc(this, kWindowPosChanged, 0, 0);
    BoardView::moveEvent(event);
}

void VideoWindow::resizeEvent(QResizeEvent *event) {
    WndProc(this, kWindowPosChanged, 0, 0);
    BoardView::resizeEvent(event);
}

void VideoWindow::focusInEvent(QFocusEvent *event) {
    WndProc(this, kSetFocus, 0, 0);
    BoardView::focusInEvent(event);
}

void VideoWindow::focusOutEvent(QFocusEvent *event) {
    WndProc(this, kKillFocus, 0, 0);
    BoardView::focusOutEvent(event);
}

bool InitClass() {
    ClassRegistered = true;
    return true;
}

void UnInitClass() { ClassRegistered = false; }

VideoWindow *InitWin(QWidget *parent, std::uint32_t style) {
    if (!ClassRegistered)
        return nullptr;
    // The new window has no record yet, so events raised while it is placed and shown change
    // nothing in the driver's state.
    auto *window = new VideoWindow(parent, style);
    window->setWindowTitle(QString());
    window->resize(kClientWidth, kClientHeight);
    window->move(parent ? QPoint(0, 0) : QPoint(kLeft, kTop));
    if (style & kStyleVisible)
        window->show();
    return window;
}

void UnInitWin(QWidget *window) {
    // close() raises the close event, which leads through WndProc to Close for a window that has
    // its record.
    if (window)
        window->close();
}

bool DisplayVisible() { return Instance.displayWindow && Instance.displayWindow->isVisible(); }

void SetMaxWindowSize() {
    DriverInstance &r = Instance;
    // Before a window exists, the limits assume an overlapped window, which has both the thick
    // frame and the caption.
    const std::uint32_t style = r.defaultWindow ? r.defaultWindow->Style() : kOverlappedWindow;
    const bool thick = style & kStyleThickFrame;
    r.frameWidth = r.frameHeight = thick ? kSizingFrame : kBorder;
    r.captionHeight = (style & kStyleCaption) == kStyleCaption ? kCaptionHeight : 0;
    r.menuHeight = 0; // the video window has no menu
    int videoWidth = r.current.standard == 1 ? 760 : 640, videoHeight = r.current.standard == 1 ? 570 : 480;
    if (r.scalerRev == 0)
        videoWidth = std::min(videoWidth, 720);
    if (r.desktopDepth == 24 && r.boardWidthLimit != 0) {
        videoWidth = 536;
        videoHeight = 402;
    }
    const int availableHeight =
        std::min(r.desktopHeight - r.captionHeight - r.menuHeight - 2 * r.frameHeight - 4, videoHeight);
    const int availableWidth = std::min(r.desktopWidth - 2 * r.frameWidth - 4, videoWidth);
    // Dividing first keeps an exact 4:3 shape. On a 640 by 480 desktop with standard 0, thick
    // frame and caption, 449 lines are available: 449 / 3 * 4 = 596 wide, then 596 / 4 * 3 = 447
    // high, for a window of 604 by 474.
    r.maxClientWidth = std::min(availableHeight / 3 * 4, availableWidth);
    r.maxClientHeight = std::min(r.maxClientWidth / 4 * 3, availableHeight);
    r.maxWindowWidth = r.maxClientWidth + 2 * r.frameWidth;
    r.maxWindowHeight = r.maxClientHeight + 2 * r.frameHeight + r.menuHeight + r.captionHeight;
    // Comes last because ApplySizeLimits reads the frame and window sizes set above.
    if (r.defaultWindow)
        r.defaultWindow->ApplySizeLimits();
}

} // namespace orvessa::mcizov

using namespace orvessa::mcizov;

Field WndProc(QWidget *window, unsigned message, std::uintptr_t wParam, Field lParam) {
    auto *video = dynamic_cast<VideoWindow *>(window);
    DriverInstance *record = video ? video->Record() : nullptr;
    if (!record)
        return 0; // the window layer's own handling
    switch (message) {
    case kClose: Close(window, *record); return 0;
    case kGetMinMaxInfo: LimitSize(*record, *reinterpret_cast<MinMaxInfo *>(lParam)); return 0;
    case kWindowPosChanged: StoreClientPlace(window, *record); return 0;
    case kActivateApp:
        if (record->desktopDepth == 8 && wParam)
            ZOV_SetPalette(3, reinterpret_cast<std::intptr_t>(record->displayWindow.data()));
        RestartLive(*record);
        return 0;
    case kSetFocus:
    case kKillFocus: RestartLive(*record); return 0;
    default: return 0;
    }
}
