// Status and set: the board's adjustments and input, and the device's current settings.
#include "programs/MCIZOV32/driver.h"

#include "platform/board/zov.h"
#include "platform/mci/mci_driver.h"

namespace orvessa::mcizov {

namespace {

// The text and number forms travel together in one answer. The return is kResourceReturned rather
// than 0, so a nonzero return from MCIStatus is not by itself an error.
Field Resource(Field &answer, std::uint16_t resource, std::uint16_t value) {
    answer = static_cast<Field>(mci::resourceValue(value, resource));
    return mci::kResourceReturned;
}

Field Truth(Field &answer, bool on) {
    return on ? Resource(answer, mci::kResourceTrue, 1) : Resource(answer, mci::kResourceFalse, 0);
}

// The buffer starts zeroed and has room for eight values, though just the first is used here;
// MCIWhere passes the same size and reads four.
std::int32_t MiscParm(int index) {
    std::int32_t out[8] = {};
    ZOV_GetMiscParm(index, out);
    return out[0];
}

// The adjustments, each scaled to the MCI range: adjustment index and factor.
struct Adjustment {
    std::uint32_t setFlag;
    Field statusItem;
    int index;
    // Set divides by this and status multiplies by it, so fine steps are lost. A hue of 203 goes
    // to the board as 203 / 4 = 50, and a board holding 50 reports 200.
    int factor;
    Field SetBlock::*value;
};

// SetItems and MCIStatus both walk this table, so a row added here serves both commands. Row order
// is also the order in which adjustments reach the board.
constexpr Adjustment kAdjustments[] = {
    {kSetHue, kStatusHue, 0, 4, &SetBlock::hue},
    {kSetBrightness, kStatusBrightness, 2, 4, &SetBlock::brightness},
    {kSetContrast, kStatusContrast, 3, 4, &SetBlock::contrast},
    {kSetSaturation, kStatusSaturation, 1, 4, &SetBlock::saturation},
    {kSetSharpness, kStatusSharpness, 6, 32, &SetBlock::sharpness},
};

// The board takes type, standard and source in one call, so changing one of them sends the other
// two again from the current settings.
void ApplyInput() {
    const DriverSettings &s = Instance.current;
    ZOV_SetVideoConfig(s.type, s.standard, s.source, 0);
}

// An input value stored and applied; out of range (as an unsigned 32-bit value) answers 282.
Field SetInput(std::uint16_t &setting, Field value, std::uint32_t highest) {
    // The test comes before the store, so a rejected value leaves both the setting and the board
    // as they were. A value of -1 becomes 4294967295 and is refused.
    if (Unsigned(value) > highest)
        return mci::kErrorOutOfRange;
    setting = static_cast<std::uint16_t>(value);
    ApplyInput();
    return 0;
}

// The items in their fixed order; a range error ends the run with the items before it applied.
Field SetItems(std::uint32_t flags, const SetBlock &p) {
    for (const Adjustment &a : kAdjustments)
        if (flags & a.setFlag)
            ZOV_SetVideoAdjustments(a.index, Signed(p.*a.value) / a.factor);
    if (flags & kSetIris)
        ZOV_SetIrisLevel(Signed(p.iris));
    if (flags & kSetOneField)
        ZOV_SetMiscParm(9, p.oneField != 0);
    DriverSettings &s = Instance.current;
    // Each of the three inputs is applied as soon as it is stored. With standard 1 and type 20,
    // the board already has the new standard when the type is refused, and the source and
    // everything below it are not reached.
    if (flags & kSetStandard)
        if (const Field error = SetInput(s.standard, p.standard, 1))
            return error;
    if (flags & kSetType)
        if (const Field error = SetInput(s.type, p.type, 15))
            return error;
    if (flags & kSetSource)
        if (const Field error = SetInput(s.source, p.source, 15))
            return error;
    // Flash type, flash delay and field repeat are only stored here, cut to their low 16 bits; no
    // board call follows.
    if (flags & kSetFlashType)
        s.flashType = static_cast<std::uint16_t>(p.flashType);
    if (flags & kSetFlashDelay)
        s.flashDelay = static_cast<std::uint16_t>(p.flashDelay);
    if (flags & kSetGrabAlign) {
        if (Unsigned(p.grabAlign) > 15)
            return mci::kErrorOutOfRange;
        s.grabAlign = static_cast<std::uint16_t>(p.grabAlign);
    }
    if (flags & kSetAutoWin) {
        // The whole control word is replaced, and it must be stored first because SetAutoWin reads
        // it from the current settings.
        s.videoControl = static_cast<std::uint16_t>(p.autoWin);
        SetAutoWin();
    }
    if (flags & kSetFieldRep)
        s.fieldRep = static_cast<std::uint16_t>(p.fieldRep);
    return 0;
}

Field SetVideo(std::uint32_t flags) {
    if (flags & kSetOn) {
        if (flags & kSetOff)
            return mci::kErrorFlagsNotCompatible;
        if (!Instance.displayWindow)
            return mci::kErrorNoWindow;
        // With a hidden window the command still answers 0, but the board is not started and the
        // live flag keeps its value.
        if (DisplayVisible()) {
            ZOV_VideoLive(1, 2);
            Instance.live = true;
        }
        return 0;
    }
    if (flags & kSetOff) {
        ZOV_VideoLive(0, Instance.current.grabAlign);
        Instance.live = false;
        ZOV_WaitMS(32);
        // repaint() draws at once, so the window is redrawn before the command answers.
        if (DisplayVisible())
            Instance.displayWindow->repaint();
        return 0;
    }
    return mci::kErrorMissingParameter;
}

} // namespace

Field MCIStatus(std::uint32_t flags, StatusBlock *parms) {
    if (flags & kStatusStart)
        return mci::kErrorUnsupportedFunction;
    if (!(flags & kStatusItem))
        return mci::kErrorMissingParameter;
    Field &answer = parms->answer;
    const DriverSettings &s = Instance.current;
    // Adjustments are looked up first and read from the board; the other items fall through to the
    // switch.
    for (const Adjustment &a : kAdjustments)
        if (parms->item == a.statusItem) {
            answer = ZOV_GetVideoAdjustments(a.index) * a.factor;
            return 0;
        }
    switch (parms->item) {
    case kStatusMode: return Resource(answer, mci::kResourceStopped, mci::kResourceStopped);
    case kStatusMediaPresent:
    case kStatusReady:
    case kStatusStretch: return Truth(answer, true);
    case kStatusVideo: return Truth(answer, Instance.live);
    case kStatusWindowHandle: answer = mci::windowHandle(Instance.displayWindow); break;
    // Standard, type and source are asked of the board, while the flash, grab, window and field
    // items below come from the driver's own settings.
    case kStatusStandard: answer = ZOV_GetVideoStandard(); break;
    case kStatusType: answer = ZOV_GetVideoType(); break;
    case kStatusSource: answer = ZOV_GetVideoSource(); break;
    case kStatusFlashType: answer = s.flashType; break;
    case kStatusFlashDelay: answer = s.flashDelay; break;
    case kStatusGrabAlign: answer = s.grabAlign; break;
    case kStatusAutoWin: answer = s.videoControl; break;
    case kStatusFieldRep: answer = s.fieldRep; break;
    case kStatusSwitch: answer = ZOV_CheckSwitch(0x200, 0); break;
    case kStatusVideoLock: answer = MiscParm(3); break;
    case kStatusOneField: answer = MiscParm(9); break;
    case kStatusIris: answer = 0; break;
    default: return mci::kErrorUnsupportedFunction;
    }
    return 0;
}

Field MCISet(std::uint32_t flags, SetBlock *parms) {
    // Refused before anything is applied, even when supported items are set in the same call.
    if (flags & (kSetDoorOpen | kSetDoorClosed | kSetTimeFormat | kSetAudio))
        return mci::kErrorUnsupportedFunction;
    const bool items = flags & kSetItems;
    // Items go before video on or off, so a range error in an item leaves the live state
    // untouched.
    if (items)
        if (const Field error = SetItems(flags, *parms))
            return error;
    if (!(flags & kSetVideo))
        return items ? 0 : mci::kErrorMissingParameter;
    return SetVideo(flags);
}

} // namespace orvessa::mcizov
