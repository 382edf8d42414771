// Resource 200: the driver's command table, in the layout the MCI layer loads (keyword, 32-bit
// value, 16-bit type of each entry).
#include "programs/MCIZOV32/driver.h"

#include "platform/mci/mci_driver.h"

namespace orvessa::mcizov {

namespace {

using T = mci::ItemType;
// A Return entry keeps an item type in its 32-bit value field, so the enum is converted to a
// number once here. Status and getmisc use it: their one-number answer takes the field right after
// the callback.
constexpr auto kInteger = static_cast<std::uint32_t>(T::Integer);
// Where returns a rectangle, which takes four fields after the callback: left, top, width and
// height of RectBlock.
constexpr auto kRectangle = static_cast<std::uint32_t>(T::Rectangle);

// Flag entries set a bit and take no field in the block, so these two can stand anywhere in a
// command without moving its data.
#define NOTIFY_WAIT {u"notify", mci::kNotifyFlag, T::Flag}, {u"wait", mci::kWaitFlag, T::Flag}
// Closes one command's items. An array with several commands needs it after each of them, or the
// next command would be read as more items.
#define END_COMMAND {u"", 0, T::EndCommand}

// The data items must stay in the order of SetBlock's fields, because position and not the flag
// decides where a value lands. With "set hue 100" the bit 0x100000 is set and 100 goes into the
// fourth field, after callback, timeFormat and audio. Video, on and off are flags and have no
// field.
constexpr mci::TableEntry kSet[] = {
    {u"set", mci::kSetCommand, T::Command}, NOTIFY_WAIT,
    {u"time format", kSetTimeFormat, T::Constant},
    {u"milliseconds", 0, T::ConstantValue}, {u"ms", 0, T::ConstantValue}, {u"", 0, T::EndConstant},
    {u"door open", kSetDoorOpen, T::Flag}, {u"door closed", kSetDoorClosed, T::Flag},
    {u"audio", kSetAudio, T::Constant},
    {u"all", 0, T::ConstantValue}, {u"left", 1, T::ConstantValue}, {u"right", 2, T::ConstantValue},
    {u"", 0, T::EndConstant},
    {u"video", kSetVideo, T::Flag}, {u"on", kSetOn, T::Flag}, {u"off", kSetOff, T::Flag},
    {u"hue", kSetHue, T::Integer}, {u"brightness", kSetBrightness, T::Integer},
    {u"contrast", kSetContrast, T::Integer}, {u"saturation", kSetSaturation, T::Integer},
    {u"standard", kSetStandard, T::Integer}, {u"type", kSetType, T::Integer}, {u"source", kSetSource, T::Integer},
    {u"flashtype", kSetFlashType, T::Integer}, {u"flashdelay", kSetFlashDelay, T::Integer},
    {u"grabalign", kSetGrabAlign, T::Integer}, {u"autowin", kSetAutoWin, T::Integer},
    {u"fieldrep", kSetFieldRep, T::Integer}, {u"sharpness", kSetSharpness, T::Integer},
    {u"iris", kSetIris, T::Integer}, {u"onefield", kSetOneField, T::Integer},
    END_COMMAND,
};

// The Constant has no keyword of its own, so its words follow "status" directly. "status length
// track 2" puts 1 in item and 2 in track, with the flags 0x100 and 0x10 set.
constexpr mci::TableEntry kStatus[] = {
    {u"status", mci::kStatusCommand, T::Command}, {u"", kInteger, T::Return}, NOTIFY_WAIT,
    {u"", kStatusItem, T::Constant},
    {u"position", kStatusPosition, T::ConstantValue}, {u"length", kStatusLength, T::ConstantValue},
    {u"number of tracks", kStatusTracks, T::ConstantValue}, {u"mode", kStatusMode, T::ConstantValue},
    {u"ready", kStatusReady, T::ConstantValue}, {u"window handle", kStatusWindowHandle, T::ConstantValue},
    {u"media present", kStatusMediaPresent, T::ConstantValue}, {u"stretch", kStatusStretch, T::ConstantValue},
    {u"video", kStatusVideo, T::ConstantValue}, {u"hue", kStatusHue, T::ConstantValue},
    {u"brightness", kStatusBrightness, T::ConstantValue}, {u"contrast", kStatusContrast, T::ConstantValue},
    {u"saturation", kStatusSaturation, T::ConstantValue}, {u"standard", kStatusStandard, T::ConstantValue},
    {u"type", kStatusType, T::ConstantValue}, {u"source", kStatusSource, T::ConstantValue},
    {u"flashtype", kStatusFlashType, T::ConstantValue}, {u"flashdelay", kStatusFlashDelay, T::ConstantValue},
    {u"grabalign", kStatusGrabAlign, T::ConstantValue}, {u"autowin", kStatusAutoWin, T::ConstantValue},
    {u"fieldrep", kStatusFieldRep, T::ConstantValue}, {u"switch", kStatusSwitch, T::ConstantValue},
    {u"sharpness", kStatusSharpness, T::ConstantValue}, {u"videolock", kStatusVideoLock, T::ConstantValue},
    {u"iris", kStatusIris, T::ConstantValue}, {u"onefield", kStatusOneField, T::ConstantValue},
    {u"", 0, T::EndConstant},
    {u"track", kStatusTrack, T::Integer}, {u"start", kStatusStart, T::Flag},
    END_COMMAND,
};

// The String without a keyword takes the file name. The rectangle fills four fields, so depth and
// flags come sixth and seventh after the callback, as in FileBlock.
#define FILE_ITEMS                                                                                              \
    NOTIFY_WAIT, {u"", kFileName, T::String}, {u"at", kFileAt, T::Rectangle}, {u"depth", kFileDepth, T::Integer}, \
        {u"flags", kFileFlags, T::Integer}, END_COMMAND

constexpr mci::TableEntry kSaveLoad[] = {
    {u"save", mci::kSaveCommand, T::Command}, FILE_ITEMS,
    {u"load", mci::kLoadCommand, T::Command}, FILE_ITEMS,
};

// Several state words share a number: "restore", "normal" and "show normal" all give 1, while
// "minimize" gives 6 and "minimized" 2. A handler sees the number and cannot tell which word was
// used.
constexpr mci::TableEntry kWindow[] = {
    {u"window", mci::kWindowCommand, T::Command}, NOTIFY_WAIT,
    {u"handle", kWindowHandle, T::Constant}, {u"default", 0, T::ConstantValue}, {u"", 0, T::EndConstant},
    {u"state", kWindowState, T::Constant},
    {u"hide", 0, T::ConstantValue}, {u"minimize", 6, T::ConstantValue}, {u"restore", 1, T::ConstantValue},
    {u"show maximized", 3, T::ConstantValue}, {u"show min noactive", 7, T::ConstantValue},
    {u"show minimized", 2, T::ConstantValue}, {u"show na", 8, T::ConstantValue},
    {u"show noactivate", 4, T::ConstantValue}, {u"show normal", 1, T::ConstantValue},
    {u"show", 5, T::ConstantValue}, {u"maximized", 3, T::ConstantValue}, {u"minimized", 2, T::ConstantValue},
    {u"iconic", 7, T::ConstantValue}, {u"no action", 8, T::ConstantValue}, {u"no activate", 4, T::ConstantValue},
    {u"normal", 1, T::ConstantValue}, {u"", 0, T::EndConstant},
    {u"text", kWindowText, T::String}, {u"stretch", kWindowStretch, T::Flag}, {u"fixed", kWindowFixed, T::Flag},
    {u"at", kWindowAt, T::Rectangle},
    END_COMMAND,
};

// Flags alone, so put and where can share them without any effect on the layout of RectBlock.
#define RECT_FLAGS                                                                                      \
    {u"source", kRectSource, T::Flag}, {u"destination", kRectDestination, T::Flag},                      \
        {u"frame", kRectFrame, T::Flag}, {u"video", kRectVideo, T::Flag}, {u"selbox", kRectSelBox, T::Flag}

// Both commands use RectBlock. For put the rectangle is input through "at"; for where it is the
// return value, which is why where has no "at".
constexpr mci::TableEntry kPutWhere[] = {
    {u"put", mci::kPutCommand, T::Command}, NOTIFY_WAIT, {u"at", kRectAt, T::Rectangle}, RECT_FLAGS, END_COMMAND,
    {u"where", mci::kWhereCommand, T::Command}, {u"", kRectangle, T::Return}, NOTIFY_WAIT, RECT_FLAGS, END_COMMAND,
};

#define CLIP_ITEMS NOTIFY_WAIT, {u"at", kClipAt, T::Rectangle}, {u"depth", kClipDepth, T::Integer}, END_COMMAND

// Paste and delete are listed although their handlers answer kErrorUnsupportedFunction: the words
// are recognized and the refusal comes from the driver.
constexpr mci::TableEntry kClipboard[] = {
    {u"copy", mci::kCopyCommand, T::Command},     CLIP_ITEMS, {u"paste", mci::kPasteCommand, T::Command}, CLIP_ITEMS,
    {u"cut", mci::kCutCommand, T::Command},       CLIP_ITEMS, {u"delete", mci::kDeleteCommand, T::Command}, CLIP_ITEMS,
};

// The driver's own commands come last, because this array also carries the EndCommandList entry
// that closes the whole table.
constexpr mci::TableEntry kMisc[] = {
    {u"setmisc", kSetMiscCommand, T::Command}, NOTIFY_WAIT,
    {u"index", kMiscIndex, T::Integer}, {u"value", kMiscValue, T::Integer}, {u"adjust", kMiscAdjust, T::Integer},
    END_COMMAND,
    {u"getmisc", kGetMiscCommand, T::Command}, {u"", kInteger, T::Return}, NOTIFY_WAIT,
    {u"index", kMiscIndex, T::Integer}, {u"adjust", kMiscAdjust, T::Integer},
    END_COMMAND,
    {u"", 0, T::EndCommandList},
};

std::vector<std::uint8_t> Encode() {
    std::vector<std::uint8_t> out;
    using Part = std::span<const mci::TableEntry>;
    // The spans let arrays of different lengths share one loop. A new array goes before kMisc,
    // since whatever follows the end of the list lies outside the table.
    for (Part part : {Part(kSet), Part(kStatus), Part(kSaveLoad), Part(kWindow), Part(kPutWhere), Part(kClipboard),
                      Part(kMisc)}) {
        const auto bytes = mci::encodeCommandTable(part);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

} // namespace

// The table is encoded on the first call and kept for the life of the library, so the reference
// stays valid after DriverProc has passed it on.
const std::vector<std::uint8_t> &CommandResource() {
    static const std::vector<std::uint8_t> resource = Encode();
    return resource;
}

} // namespace orvessa::mcizov
