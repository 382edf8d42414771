// Grabbing a frame into the frame buffer (with the trigger wait before it) and live video over
// the host window (hardware pass-through).
#include "board/acq_plugin.h"
#include "platform/board/board_simulation.h"
#include "platform/board/zov.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <vector>

namespace orvessa::acq {

namespace {

constexpr int kToBuffer = 1, kFromCapture = 2;
constexpr int kLiveFlags = 2;
constexpr int kFieldsBeforeGrab = 6;
constexpr int kLteAlign = 0x4000;
constexpr int kTriggerPollMs = 5;
constexpr int kWideScreen = 800;
constexpr int kLargestPreviewOnNarrowScreen = 480;

// Clip on overlap, position the video, oversize video, and in the current build live while the
// window is deactivated.
int autoWindowFlags(const PluginState &s) { return s.older() ? 0x86 : 0x486; }

// Watches the host's input during the trigger wait: the first key message ends the wait. Key
// messages are held and given back to their windows once the wait is over, so the host still
// gets every key, after the grab.
class KeyWatch : public QObject {
public:
    KeyWatch() {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(this);
    }
    ~KeyWatch() override {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
        for (auto &[receiver, event] : held_)
            if (receiver)
                QCoreApplication::postEvent(receiver, event.release());
    }
    bool seen() const { return !held_.empty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        held_.emplace_back(watched, std::unique_ptr<QEvent>(event->clone()));
        return true;
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

// Polls the remote switch until it is pressed or a key reaches the host. Timers do not fire
// meanwhile (the wait only looks at the input), so a time-lapse tick cannot start a frame
// inside the grab of another.
void waitForTrigger(const PluginState &s) {
    KeyWatch keys;
    while (ZOV_CheckSwitch(s.settings.serialBase, 0) == -1) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers);
        if (keys.seen())
            return;
        QThread::msleep(kTriggerPollMs);
    }
}

void hideCursor() {
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
}

void showCursor() {
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

// Screen reading: the hidden preview window shown topmost where the video window goes.
void showPreviewWindow(PluginState &s) {
    if (!s.previewWindow)
        return;
    s.previewWindow->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    s.previewWindow->setGeometry(0, 0, s.frameWidth, s.frameHeight);
    s.previewWindow->show();
}

void hidePreviewWindow(PluginState &s) {
    if (s.previewWindow)
        s.previewWindow->hide();
}

int grabAlign(const PluginState &s) { return s.settings.align + (s.settings.enableLte != 0 ? kLteAlign : 0); }

void copyFrameOut(PluginState &s, int direction, int depth) {
    if (s.eightBitMode) {
        ZOV_SetPalette(7, 1);
        ZOV_CopyRect(0, 0, s.frameWidth, s.frameHeight, s.frameBuffer.data(), kBufferWidth, direction);
        return;
    }
    for (int row = 0; row < s.frameHeight; ++row) {
        ZOV_CopyRect(0, row, s.frameWidth, 1, s.lineBuffer.data(), 0, direction);
        ConvertLine(s.frameWidth, depth, s.lineBuffer.data(), s.frameRow(row));
    }
}

// Live video back over the host window where it was before the grab.
void restorePassThrough(PluginState &s, const std::int16_t *saved) {
    RefreshPalette();
    ZOV_SetVideoWindow(saved[0], saved[1], saved[2], saved[3], 1);
    QPoint client(saved[0], saved[1]);
    if (s.hostWindow)
        client = s.hostWindow->mapFromGlobal(client);
    ZOV_AutoWindow(s.hostWindow.data(), client.x(), client.y(), 0, 0, autoWindowFlags(s));
    ZOV_VideoLive(1, kLiveFlags);
    if (s.hostWindow)
        s.hostWindow->update();
}

} // namespace

OlderBuildWaitCursor::OlderBuildWaitCursor() {
    shown_ = state().older() && qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (shown_)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

OlderBuildWaitCursor::~OlderBuildWaitCursor() {
    if (shown_)
        QGuiApplication::restoreOverrideCursor();
}

void AcqSnap() {
    PluginState &s = state();
    if (!s.open)
        return;
    if (s.triggerWait)
        waitForTrigger(s);
    GrabFrame();
}

// The capture surface first; when the board refuses one, the screen under the preview window.
void GrabFrame() {
    PluginState &s = state();
    std::int16_t saved[4] = {};
    ZOV_GetVideoRect(2, saved);
    ZOV_VideoLive(0, kLiveFlags);
    ZOV_AutoWindow(nullptr, 0, 0, 0, 0, 0);
    if (s.eightBitMode)
        ZOV_SetPalette(7, 0);
    const int captureBits = s.eightBitMode ? 8 : 24;
    const bool fromCapture = ZOV_AllocCapture(s.frameWidth, s.frameHeight, captureBits, 1) == 0;
    if (!fromCapture) {
        showPreviewWindow(s);
        ZOV_SetVideoWindow(0, 0, s.frameWidth, s.frameHeight, 1);
        hideCursor();
    }
    ZOV_VideoLive(1, kLiveFlags);
    ZOV_WaitFields(kFieldsBeforeGrab);
    ZOV_VideoGrab(grabAlign(s), s.settings.type, s.settings.fieldDelay, 0);
    copyFrameOut(s, fromCapture ? kFromCapture : kToBuffer, fromCapture ? captureBits : s.displayDepth);
    if (!fromCapture) {
        hidePreviewWindow(s);
        showCursor();
    }
    if (s.passThrough)
        restorePassThrough(s, saved);
}

void RefreshPalette() {
    const PluginState &s = state();
    if (s.displayDepth != 8)
        return;
    const auto window = reinterpret_cast<std::intptr_t>(s.hostWindow.data());
    ZOV_SetPalette(0, window);
    ZOV_SetPalette(3, window);
    ZOV_SetPalette(3, window);
}

std::int32_t AcqHardPassThruOpen(std::int32_t *width, std::int32_t *height) {
    const PluginState &s = state();
    if (!s.open)
        return 1;
    int w = s.previewSize, h = (s.previewSize / 4) * 3;
    if (board::displayFacts().width < kWideScreen && s.previewSize > kLargestPreviewOnNarrowScreen) {
        w = 480;
        h = 360;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    return 0;
}

void AcqHardPassThruPaint(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    PluginState &s = state();
    if (!s.open)
        return;
    if (s.passThrough) {
        ZOV_VideoLive(1, kLiveFlags);
        return;
    }
    RefreshPalette();
    ZOV_SetVideoWindow(0, 0, width, height, 1);
    ZOV_AutoWindow(s.hostWindow.data(), x, y, 0, 0, autoWindowFlags(s));
    if (s.settings.enableLte != 0)
        ZOV_SetMiscParm(13, s.settings.lte);
    ZOV_VideoLive(1, kLiveFlags);
    s.passThrough = true;
}

void AcqHardPassThruClose() {
    PluginState &s = state();
    if (!s.open)
        return;
    ZOV_VideoLive(0, kLiveFlags);
    s.passThrough = false;
    // The older build leaves the video attached to the host window.
    if (!s.older())
        ZOV_AutoWindow(nullptr, 0, 0, 0, 0, 0);
}

void AcqFreeze() {
    if (!state().older())
        AcqHardPassThruClose();
}

} // namespace orvessa::acq
