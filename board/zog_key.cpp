// The "&Tools" menu: keying live video through a colour of the frozen picture, softening the
// picture across the keyed area's edges, and mirroring it.
#include "board/zog_blend.h"
#include "board/zog_frame.h"
#include "board/zog_session.h"
#include "platform/board/zov.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstring>

namespace orvessa::zog {

// The colour is picked by the next left button on the client area. The window goes on working
// meanwhile (the program once held every other message back until the click).
void ZogSession::SetKey() {
    Freeze();
    if (!pickingKey_)
        QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    pickingKey_ = true;
}

bool ZogSession::OnClientClick(const QPoint &onScreen) {
    if (!pickingKey_)
        return false;
    pickingKey_ = false;
    FinishSetKey(onScreen);
    return true;
}

void ZogSession::FinishSetKey(const QPoint &onScreen) {
    HideCursor();
    std::uint8_t pixel[4] = {};
    ZOV_CopyRect(onScreen.x(), onScreen.y(), 1, 1, pixel, -1, 1);
    ZOV_ConvertPixels(1, frameBufferBits, 32, pixel, &keyColour, 0);
    ZOV_BuildKeyMask(keyColour, video.x, video.y, video.width, video.height, keyMask.data(), kKeyRowBytes);
    ZOV_EnableKey(1);
    ShowCursor();
    QGuiApplication::restoreOverrideCursor(); // the cross of the pick
    keyOn = true;
    live = true;
    blendCount = 0;
    UpdateGrabItem();
    StartLive();
    RestoreScreen();
}

void ZogSession::ClearKey() {
    keyOn = false;
    ZOV_EnableKey(0);
}

void ZogSession::BlendKey() {
    if (!keyOn)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    Freeze();
    const FrozenPicture picture{frozen.data(), pictureWidth, pictureHeight, BytesPerPixel(), frameBufferBits};
    const int fieldLines = settings.Standard == 0 ? 240 : 285;
    BlendAcrossKeyEdges(picture, keyMask.data(), kKeyRowBytes, kKeyRows, fieldLines, blendCount);
    ++blendCount;
    RestoreScreen();
    QGuiApplication::restoreOverrideCursor();
}

void ZogSession::ReverseImage() {
    Freeze();
    const int bpp = BytesPerPixel();
    std::uint8_t swap[4];
    for (int y = 0; y < pictureHeight; ++y) {
        std::uint8_t *line = frozen.data() + static_cast<std::ptrdiff_t>(y) * pictureWidth * bpp;
        for (int i = 0; i < pictureWidth / 2; ++i) {
            std::uint8_t *left = line + i * bpp, *right = line + (pictureWidth - 1 - i) * bpp;
            std::memcpy(swap, left, static_cast<std::size_t>(bpp));
            std::memcpy(left, right, static_cast<std::size_t>(bpp));
            std::memcpy(right, swap, static_cast<std::size_t>(bpp));
        }
    }
    RestoreScreen();
}

} // namespace orvessa::zog
