// Window, put and where: the display window and where the video goes in it.
#include "programs/MCIZOV32/driver.h"
#include "programs/MCIZOV32/video_window.h"

#include "platform/board/zov.h"
#include "platform/mci/mci_driver.h"

#include <QCoreApplication>
#include <QString>
#include <QWindow>

namespace orvessa::mcizov {

namespace {

constexpr int kLongestTitle = 255;
constexpr int kSizeVideo = 0x0008; // the video control word's bit that sizes the video to the window

struct VideoRect {
    std::int16_t x = 0, y = 0, width = 0, height = 0;
};

// Callers use 0 for the video rectangle, 1 for the source and 2 for the video window. The zeroed
// array makes the result all zeros if the board writes nothing.
VideoRect GetVideoRect(int which) {
    std::int16_t r[4] = {};
    ZOV_GetVideoRect(which, r);
    return {r[0], r[1], r[2], r[3]};
}

void StopLive() {
    ZOV_VideoLive(0, 2);
    Instance.live = false;
    ZOV_WaitMS(32);
}

// The window states of a window command, as a window is shown.
void ShowWindow(QWidget *window, std::uint32_t state) {
    if (!window)
        return;
    switch (state) {
    case 0: window->hide(); break;
    case 1:
    case 9: window->showNormal(); break;
    case 2:
    case 6:
    case 7:
    case 11: window->showMinimized(); break;
    case 3: window->showMaximized(); break;
    case 4:
    case 8:
        // The attribute is set just around show(), so the window appears without taking the focus
        // here but later shows activate it as usual.
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->show();
        window->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    case 5:
    case 10: window->show(); break;
    default: break; // no such state: nothing happens
    }
}

void WindowState(std::uint32_t state) {
    // Live video is stopped before the window disappears, not after.
    if (state == 0)
        StopLive();
    ShowWindow(Instance.displayWindow, state);
    // Only the first command with a nonzero state starts the video by itself. Once shownOnce is
    // set, hiding the window and showing it again leaves the video stopped until something else
    // starts it.
    if (!Instance.shownOnce && state != 0) {
        Instance.shownOnce = true;
        ZOV_VideoLive(1, 2);
        Instance.live = true;
    }
}

// The display window named by a handle (0: the driver's own); an unknown handle answers 346.
Field WindowHandle(Field handle) {
    QWidget *window = handle == 0 ? static_cast<QWidget *>(Instance.defaultWindow.data()) : mci::windowFromHandle(handle);
    if (handle != 0 && !window)
        return mci::kErrorNoWindow;
    // Handle 0 is accepted even when the driver has no window of its own; the display window is
    // then null. The assignment comes before SetAutoWin, which attaches the board to whatever is
    // stored here.
    Instance.displayWindow = window;
    if (Instance.desktopDepth == 8)
        ZOV_SetPalette(3, reinterpret_cast<std::intptr_t>(window));
    SetAutoWin();
    return 0;
}

void WindowText(Field text) {
    const auto *wide = reinterpret_cast<const char16_t *>(text);
    // A null text leaves the title alone. The text is read as zero-ended UTF-16.
    if (Instance.displayWindow && wide)
        Instance.displayWindow->setWindowTitle(QString::fromUtf16(wide).left(kLongestTitle));
}

// Places the display window, frame included, without changing its stacking; a width and height
// both 0 keep its size. The move is done when the command answers, the video following it, as
// the window system's own move is: its news of the move is taken in at once (input and sockets
// wait).
void WindowAt(const WindowBlock &p) {
    QWidget *window = Instance.displayWindow;
    if (!window)
        return;
    window->move(Signed(p.left), Signed(p.top));
    if (p.width != 0 || p.height != 0) {
        // The block gives the outer size but resize() takes the client size. With margins of 4
        // left, right and bottom and 23 on top, 400 by 300 becomes 392 by 273. Before the native
        // window exists, the margins count as 0.
        const QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
        window->resize(Signed(p.width) - frame.left() - frame.right(), Signed(p.height) - frame.top() - frame.bottom());
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

void AtOrDefault(std::uint32_t flags, const RectBlock &p, int x, int y, int width, int height, int out[4]) {
    // The caller's rectangle is taken whole or not at all; there is no mixing of given and default
    // values.
    const bool at = flags & kRectAt;
    out[0] = at ? Signed(p.left) : x;
    out[1] = at ? Signed(p.top) : y;
    out[2] = at ? Signed(p.width) : width;
    out[3] = at ? Signed(p.height) : height;
}

void PutDestination(std::uint32_t flags, const RectBlock &p) {
    // An explicit rectangle and sizing to the window exclude each other, so the control word's bit
    // is cleared here and set again when no rectangle is given. Both must be settled before
    // SetAutoWin reads them.
    if (flags & kRectAt) {
        Instance.destinationSet = true;
        Instance.destination[0] = Signed(p.left);
        Instance.destination[1] = Signed(p.top);
        Instance.destination[2] = Signed(p.width);
        Instance.destination[3] = Signed(p.height);
        Instance.current.videoControl &= static_cast<std::uint16_t>(~kSizeVideo);
        if (Instance.displayWindow)
            Instance.displayWindow->update();
    } else {
        Instance.destinationSet = false;
        Instance.current.videoControl |= kSizeVideo;
    }
    SetAutoWin();
}

void Answer(RectBlock &p, int x, int y, int width, int height) {
    p.left = x;
    p.top = y;
    p.width = width;
    p.height = height;
}

} // namespace

Field MCIWindow(std::uint32_t flags, WindowBlock *parms) {
    // The flags may be combined and run in the order below; the first one handled turns this
    // answer into 0. State comes before handle, so it acts on the old display window, and it stays
    // applied if the handle is then refused.
    Field answer = mci::kErrorMissingParameter;
    if (flags & kWindowState) {
        WindowState(Unsigned(parms->state));
        answer = 0;
    }
    if (flags & kWindowHandle) {
        if (const Field error = WindowHandle(parms->handle))
            return error;
        answer = 0;
    }
    if (flags & kWindowText) {
        WindowText(parms->text);
        answer = 0;
    }
    if (flags & kWindowStretch) {
        // Set before SetVidWin, which passes the flag on to the board.
        Instance.fixed = false;
        SetVidWin();
        answer = 0;
    }
    if (flags & kWindowFixed) {
        Instance.fixed = true;
        SetVidWin();
        answer = 0;
    }
    if (flags & kWindowAt) {
        WindowAt(*parms);
        answer = 0;
    }
    return answer;
}

Field MCIPut(std::uint32_t flags, RectBlock *parms) {
    int r[4];
    // One rectangle is handled per call: if several flags are set, the first in this chain wins.
    // Source defaults follow the driver's current standard, while the video branch below asks the
    // board.
    if (flags & kRectSource) {
        const bool pal = Instance.current.standard == 1;
        AtOrDefault(flags, *parms, 0, 0, pal ? 760 : 640, pal ? 570 : 480, r);
        ZOV_SetInputWindow(r[0], r[1], r[2], r[3]);
    } else if (flags & kRectDestination) {
        PutDestination(flags, *parms);
    } else if (flags & kRectFrame) {
        return mci::kErrorUnsupportedFunction;
    } else if (flags & kRectVideo) {
        const bool pal = ZOV_GetVideoStandard() == 1;
        AtOrDefault(flags, *parms, Instance.xDelay, Instance.yDelay, pal ? 760 : 640, pal ? 570 : 480, r);
        ZOV_SetAcqRect(r[0], r[1], r[2], r[3]);
    } else if (flags & kRectSelBox) {
        std::int32_t selection[4] = {};
        // Without a given rectangle, four zeros are sent. The loop indexes on from left, so the
        // block's rectangle fields must stay adjacent and in order.
        if (flags & kRectAt)
            for (int i = 0; i < 4; ++i)
                selection[i] = Signed((&parms->left)[i]);
        ZOV_SetMiscParm(2, reinterpret_cast<std::intptr_t>(selection));
    } else {
        // The video window is set again even though the command answers an error.
        SetVidWin();
        return mci::kErrorMissingParameter;
    }
    SetVidWin();
    return 0;
}

Field MCIWhere(std::uint32_t flags, RectBlock *parms) {
    if (flags & kRectSource) {
        const VideoRect r = GetVideoRect(1);
        Answer(*parms, r.x, r.y, r.width, r.height);
    } else if (flags & kRectDestination) {
        const std::int32_t *d = Instance.destination;
        // A destination that was put is answered as given; otherwise it is the video window's size
        // at 0, 0, without its position on the board.
        if (Instance.destinationSet) {
            Answer(*parms, d[0], d[1], d[2], d[3]);
        } else {
            const VideoRect r = GetVideoRect(2);
            Answer(*parms, 0, 0, r.width, r.height);
        }
    } else if (flags & kRectFrame) {
        return mci::kErrorUnsupportedFunction;
    } else if (flags & kRectVideo) {
        const VideoRect r = GetVideoRect(0);
        Answer(*parms, r.x, r.y, r.width, r.height);
    } else if (flags & kRectSelBox) {
        std::int32_t selection[8] = {};
        ZOV_GetMiscParm(2, selection);
        Answer(*parms, selection[0], selection[1], selection[2], selection[3]);
    } else {
        return mci::kErrorMissingParameter;
    }
    return 0;
}

void SetVidWin() {
    // Reads the present rectangle and writes it back, so just the stretch flag changes: 0 when
    // fixed, 1 otherwise.
    const VideoRect r = GetVideoRect(2);
    ZOV_SetVideoWindow(r.x, r.y, r.width, r.height, Instance.fixed ? 0 : 1);
}

void SetAutoWin() {
    // The board is stopped while the window is attached anew and then restarted. Instance.live is
    // left as it is, since the pause is not a change the user asked for.
    const bool live = Instance.live;
    if (live)
        ZOV_VideoLive(0, 0x8002);
    const std::uint16_t word = Instance.current.videoControl;
    // A control word of 0 passes a null window, even when there is a display window.
    QWidget *window = word != 0 ? Instance.displayWindow.data() : nullptr;
    if (!Instance.destinationSet) {
        Instance.attachAnswer = ZOV_AutoWindow(window, 0, 0, 0, 0, word);
    } else {
        const std::int32_t *d = Instance.destination;
        const VideoRect r = GetVideoRect(2);
        // The video window keeps its origin and takes the destination's size; the offset goes to
        // ZOV_AutoWindow. For 10, 20, 320, 240 the size becomes 320 by 240 and the offset 10, 20.
        ZOV_SetVideoWindow(r.x, r.y, d[2], d[3], Instance.fixed ? 0 : 1);
        Instance.attachAnswer = ZOV_AutoWindow(window, d[0], d[1], 0, 0, word);
    }
    if (live)
        ZOV_VideoLive(1, 2);
}

} // namespace orvessa::mcizov
