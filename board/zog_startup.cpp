// The board's start at the beginning of the grab application, and its end.
#include "board/zog_frame.h"
#include "board/zog_session.h"
#include "platform/board/board_simulation.h"
#include "platform/board/zov.h"
#include "platform/resources/resources.h"
#include "platform/ui/message_box.h"

#include <QGuiApplication>
#include <cstring>
#include <new>

namespace orvessa::zog {

namespace {

// Texts of the program's string table.
constexpr int kIdsNeeds15Bits = 4;
constexpr int kIdsNeeds8Bits = 5;
constexpr int kIdsWendrelNeeds8Bits = 6;

// The flags the board follows the window with: clip on overlap, position, size, oversize, always
// on top, live while the window or the application is inactive.
constexpr int kAutoWindowFlags = 0x0E8E;

} // namespace

// Returns false so that a fatal check can end with `return Fail(...)`. Callers that drop the
// result, such as StartOptions, only warn and let the start go on. A hidden main window is not
// used as the message's parent.
bool ZogSession::Fail(const std::string &text) {
    ui::messageBox(frame_->isVisible() ? frame_ : nullptr, text, "", ui::BoxOk | ui::BoxIconStop);
    return false;
}

// Needs ZOV_Init to have succeeded. The facts stored here steer later steps: `wendrel` picks the
// adjustment numbers and settings, `hasIris` the controls shown by the setup dialogs.
bool ZogSession::ReadBoardFacts() {
    ZOV_GetVersionInfo(&record);
    // The shift binds before the mask, so this takes bits 8 to 15: a result of 0x1808 would give
    // 0x18, that is 24.
    frameBufferBits = ZOV_GetDisplayMode(0) >> 8 & 0xFF;
    // Set before the depth checks, so that Exit still calls ZOV_Cleanup when one of them refuses
    // the display.
    boardStarted = true;
    hasIris = record.boardConfig & board::kConfigIris;
    eightBitBoard = record.boardConfig & board::kConfigEightBitDisplay;
    wendrel = record.boardConfig & board::kConfigWendrel;
    const int minimum = eightBitBoard ? 8 : 15;
    if (display.bitsPerPixel < minimum)
        return Fail(res::loadString(minimum == 8 ? kIdsNeeds8Bits : kIdsNeeds15Bits));
    // An exact depth, not a minimum: a 16-bit display can pass the check above and is still
    // refused here.
    if (wendrel && display.bitsPerPixel != 8)
        return Fail(res::loadString(kIdsWendrelNeeds8Bits));
    return true;
}

// Tables are indexed by standard, then input type; both setup dialogs' Reset reads them. `wendrel`
// must be known first, since it decides which adjustment the third table holds.
void ZogSession::FillFactoryTables() {
    for (int standard = 0; standard < 2; ++standard) {
        for (int type = 0; type < 4; ++type) {
            const auto s = static_cast<std::size_t>(standard), t = static_cast<std::size_t>(type);
            factoryBrightness[s][t] = lastGrabBrightness[s][t] = ZOV_GetDefaultAdjustment(standard, type, 2);
            factoryContrast[s][t] = lastGrabContrast[s][t] = ZOV_GetDefaultAdjustment(standard, type, 3);
            factoryThird[s][t] = ZOV_GetDefaultAdjustment(standard, type, wendrel ? 9 : 1);
            factoryHue[s][t] = ZOV_GetDefaultAdjustment(standard, type, 0);
        }
    }
}

// The saved rectangle holds a client size, so the frame is added before comparing. On a 640-wide
// display with a frame of 4, WinX 330 and WinWidth 320 reach 330 + 328 = 658, and the fallback is
// used.
ZogRect ZogSession::StartPosition() const {
    const ZogRect fallback{8, 8, 320, 240};
    if (settings.OEMType == 2)
        return display.width > 640 ? ZogRect{0, 0, 640, 480} : fallback;
    const ZogRect wanted{settings.WinX, settings.WinY, settings.WinWidth, settings.WinHeight};
    if (wanted.x + metrics.outerWidth(wanted.width) > display.width ||
        wanted.y + metrics.outerHeight(wanted.height) > display.height)
        return fallback;
    return wanted;
}

void ZogSession::StartOptions() {
    ZOV_SetMiscParm(14, settings.Camera);
    if (settings.EnableLTE && ZOV_SetMiscParm(13, settings.LTE) == -1)
        Fail("No pulses from LTE camera");
    ZOV_SetMiscParm(9, settings.OneField);
}

// `windowCreated_` is set last: until then OnWindowPosChange ignores the move and sizing done
// here. `accepted_` becomes the rectangle that later moves are compared with and put back to.
void ZogSession::CreateWindow() {
    const board::DisplayFacts facts = board::displayFacts();
    display = {facts.width, facts.height, facts.bitsPerPixel};
    frame_->move(8, 8);
    frame_->SetClientSize(320, 240);
    metrics = frame_->Metrics();
    accepted_ = frame_->OuterRect();
    windowCreated_ = true;
}

// False means the start was given up at that step; what was done before it stays for Exit to undo.
// The buffers come first, so running out of memory is reported before the board is touched.
bool ZogSession::BoardStart() {
    if (display.bitsPerPixel < 8)
        return Fail(res::loadString(kIdsNeeds8Bits));
    try {
        frozen.assign(static_cast<std::size_t>(kPictureWidth * kPictureHeight * BytesPerPixel()), 0);
    } catch (const std::bad_alloc &) {
        return Fail("Could not allocate image buffer");
    }
    try {
        keyMask.assign(static_cast<std::size_t>(kKeyRows * kKeyRowBytes), 0xFF);
    } catch (const std::bad_alloc &) {
        return Fail("Could not allocate mask buffer");
    }
    if (ZOV_Detect(0) == -1)
        return Fail("Sparvel VGA not found");
    if (ZOV_Init() != 0)
        return Fail("Sparvel failed init");
    if (!ReadBoardFacts())
        return false;
    FillFactoryTables();
    // Read only now because the settings depend on `wendrel`, which ReadBoardFacts has just set.
    settings = ReadZogSettings(wendrel);
    // On this board the Saturation bar and setting drive the filter, so the stored Filter value
    // must be in place before ApplyAdjustments.
    if (wendrel)
        settings.Saturation = settings.Filter;
    ApplyInput();
    ZOV_SetMiscParm(15, settings.SyncMode);
    ApplyAdjustments();
    if (settings.grab.CustomFlashType == 7)
        ZOV_SetMiscParm(5, settings.grab.Type == 2 ? 1 : 0);
    printScaling = 1;
    // The tracking caps window sizes at this maximum, so it is computed before the window goes to
    // its start position.
    ComputeMaximum();
    const ZogRect start = StartPosition();
    MoveWindow(start.x, start.y, start.width, start.height, 0);
    PlaceVideo();
    if (settings.AutoWin) {
        autoWindowResult = ZOV_AutoWindow(frame_, 0, 0, 0, 0, kAutoWindowFlags);
        if (autoWindowResult == -1)
            return Fail("AutoWindow DCI failure");
    }
    ZOV_CheckSwitch(settings.SerialBaseIO, 0);
    if (display.bitsPerPixel == 8) {
        const auto window = reinterpret_cast<std::intptr_t>(frame_);
        ZOV_SetPalette(0, window);
        ZOV_SetPalette(3, window);
        ZOV_SetPalette(3, window);
    }
    if (settings.AlwaysLive && ZOV_SetMiscParm(12, 1) == -1)
        Fail("Board doesn't support AlwaysLive");
    StartOptions();
    live = true;
    StartLive();
    if (settings.CheckSwitch)
        switchPoll_.start();
    return true;
}

// The switch poll stops before the board is cleaned up. `boardStarted` is cleared afterwards, so a
// second call skips the board part.
void ZogSession::Exit() {
    switchPoll_.stop();
    // Qt keeps override cursors on a stack, so one is taken off only while a key pick is on.
    if (pickingKey_) {
        pickingKey_ = false;
        QGuiApplication::restoreOverrideCursor();
    }
    if (boardStarted) {
        StopLive();
        ZOV_Cleanup();
        boardStarted = false;
    }
    // clear() alone keeps the vector's capacity; shrink_to_fit asks for the memory back.
    frozen.clear();
    frozen.shrink_to_fit();
    keyMask.clear();
    keyMask.shrink_to_fit();
    frame_->killTimer(kSeriesTimer);
    printer.reset();
}

} // namespace orvessa::zog
