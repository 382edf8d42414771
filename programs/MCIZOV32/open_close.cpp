// Open and close of the device, its capabilities and its information texts.
#include "programs/MCIZOV32/driver.h"
#include "programs/MCIZOV32/video_window.h"

#include "platform/board/board_record.h"
#include "platform/board/board_simulation.h"
#include "platform/board/zov.h"
#include "platform/mci/mci_driver.h"

#include <QString>
#include <algorithm>

namespace orvessa::mcizov {

namespace {

constexpr char16_t kProductText[] = u"Sparvel VGA MCI v3.00";
// The product text has 21 characters and fits with its terminator. The minimum also keeps the size
// given to CopyText well above zero.
constexpr Field kInfoRoom = 31;       // the least room an information text is given
constexpr int kLongestTitle = 255;

// The board's display when the device opens.
void ReadDesktop() {
    const board::DisplayFacts display = board::displayFacts();
    Instance.desktopWidth = display.width;
    Instance.desktopHeight = display.height;
    Instance.desktopDepth = display.bitsPerPixel;
}

// Changes made by set during an earlier open are dropped here, as the stored settings are copied
// again. It must run before StartBoard, which reads the current settings.
void ResetInstance() {
    Instance.shownOnce = false;
    Instance.destinationSet = false;
    Instance.live = false;
    Instance.clientX = Instance.clientY = Instance.clientWidth = Instance.clientHeight = 0;
    Instance.current = StoredSettings;
}

// The board's input, offsets and limits; false when it does not start.
bool StartBoard() {
    if (ZOV_Init() == -1)
        return false;
    const DriverSettings &s = Instance.current;
    ZOV_SetVideoConfig(s.type, s.standard, s.source, 0);
    Instance.xDelay = ZOV_GetXDelay();
    Instance.yDelay = ZOV_GetYDelay();
    board::BoardInfoRecord record;
    ZOV_GetVersionInfo(&record);
    Instance.boardWidthLimit = record.bWidthLim;
    Instance.scalerRev = record.scalerRev;
    // A palette matters only on a display with 8 bits per pixel. The window is passed on, so
    // displayWindow must be set before the board starts.
    if (Instance.desktopDepth == 8) {
        const auto window = reinterpret_cast<std::intptr_t>(Instance.displayWindow.data());
        ZOV_SetPalette(0, window);
        ZOV_SetPalette(3, window);
        ZOV_SetPalette(3, window);
    }
    return true;
}

// A wide text copied into a caller's room of size characters, cut to fit with its terminator.
void CopyText(const std::u16string &text, Field room, Field size) {
    auto *out = reinterpret_cast<char16_t *>(room);
    // The size must be at least 1, since the subtraction is unsigned and 0 would wrap to a huge
    // number. With a size of 15, a title of 40 characters is cut to 14 and the terminator goes to
    // index 14.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size) - 1);
    std::copy_n(text.begin(), n, out);
    out[n] = u'\0';
}

// Packs a value together with the number of its text, and the return code tells the MCI layer that
// the answer has this form, so that it can give a string caller the word.
Field Resource(Field &answer, std::uint16_t resource, std::uint16_t value) {
    answer = static_cast<Field>(mci::resourceValue(value, resource));
    return mci::kResourceReturned;
}

} // namespace

// Flags and parent are checked before anything is created, so these refusals need no cleanup. Then
// come class, window, instance record and board, each step using the one before.
Field MCIOpenDriver(std::uint32_t flags, mci::OpenParams *parms) {
    if (flags & (mci::kOpenElement | mci::kOpenElementId))
        return mci::kErrorNoElementAllowed;
    if (flags & mci::kOpenShareable)
        return mci::kErrorUnsupportedFunction;
    // A parent handle of 0 is accepted and means no parent; only a nonzero handle that finds no
    // window is refused.
    QWidget *parent = flags & mci::kOpenParent ? mci::windowFromHandle(parms->parent) : nullptr;
    if ((flags & mci::kOpenParent) && parms->parent != 0 && !parent)
        return mci::kErrorDriver; // the handle names no window
    const std::uint32_t style = flags & mci::kOpenStyle ? Unsigned(parms->style) : kOverlappedWindow;
    if (!InitClass())
        return mci::kErrorDriver;
    VideoWindow *window = InitWin(parent, style);
    if (!window)
        return mci::kErrorDriver;
    Instance.defaultWindow = window;
    Instance.displayWindow = window;
    ResetInstance();
    ReadDesktop();
    window->SetRecord(&Instance);
    // A board that does not start leaves nothing behind: no window, no class.
    if (!StartBoard()) {
        UnInitWin(window);
        Instance.defaultWindow = nullptr;
        Instance.displayWindow = nullptr;
        UnInitClass();
        return mci::kErrorHardware;
    }
    // The limits need the board's scaler and width limit, read as it started.
    SetMaxWindowSize();
    SetAutoWin();
    return 0;
}

// Live video is stopped and given 32 ms before its window is removed. The board is released last,
// because the earlier calls still need it.
Field MCICloseDriver() {
    ZOV_VideoLive(0, 0x8002);
    Instance.live = false;
    ZOV_WaitMS(32);
    UnInitWin(Instance.defaultWindow);
    UnInitClass();
    ZOV_Cleanup();
    return 0;
}

// Yes or no answers and the device type go back as resources; the number of windows is a plain
// number with return code 0. An unknown item leaves the answer untouched.
Field MCIGetDevCaps(std::uint32_t, mci::CapabilityParams *parms) {
    switch (parms->item) {
    case mci::kCanRecord:
    case mci::kHasAudio:
    case mci::kUsesFiles:
    case mci::kCompoundDevice:
    case mci::kCanEject:
    case mci::kCanPlay: return Resource(parms->answer, mci::kResourceFalse, 0);
    case mci::kHasVideo:
    case mci::kCanSave:
    case mci::kCanStretch:
    case mci::kCanFreeze: return Resource(parms->answer, mci::kResourceTrue, 1);
    case mci::kDeviceType: return Resource(parms->answer, mci::kResourceOverlay, mci::kOverlayDeviceType);
    case mci::kMaximumWindows: parms->answer = 1; return 0;
    default: return mci::kErrorMissingParameter;
    }
}

Field MCIInfo(std::uint32_t flags, mci::InfoParams *parms) {
    if (!(flags & (mci::kInfoProduct | mci::kInfoText)))
        return mci::kErrorMissingParameter;
    if (!parms->text || parms->size < kInfoRoom)
        return mci::kErrorParamOverflow;
    // If both flags are given, the product text wins and the window title is not read.
    if (flags & mci::kInfoProduct) {
        CopyText(kProductText, parms->text, parms->size);
        return 0;
    }
    // Info is allowed without a display window, and the caller then gets just a terminator.
    const QString title = Instance.displayWindow ? Instance.displayWindow->windowTitle().left(kLongestTitle) : QString();
    CopyText(title.toStdU16String(), parms->text, parms->size / 2);
    return 0;
}

} // namespace orvessa::mcizov
