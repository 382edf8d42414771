/*
 * Defines the contract between the command table and the handlers: flag bits say which items a
 * command was given, and blocks hold their values. The MCI layer fills a block by position, so a
 * block's fields and its table entries must change together. A field has meaning only when the
 * flag of its item is set. Handlers read fields through Unsigned and Signed when they need 32-bit
 * numbers.
 */
#pragma once
// The driver's commands as its command table (resource 200) defines them: the flag of each item
// and the block each command fills, one field per data item in table order after the callback.
#include "platform/mci/mci_types.h"

#include <cstddef>
#include <cstdint>

namespace orvessa::mcizov {

using mci::Field;

inline constexpr unsigned kSetMiscCommand = 1000;
inline constexpr unsigned kGetMiscCommand = 1001;

// set
inline constexpr std::uint32_t kSetDoorOpen = 0x100, kSetDoorClosed = 0x200, kSetTimeFormat = 0x400,
                               kSetAudio = 0x800, kSetVideo = 0x1000, kSetOn = 0x2000, kSetOff = 0x4000,
                               kSetOneField = 0x20000, kSetIris = 0x40000, kSetSharpness = 0x80000,
                               kSetHue = 0x100000, kSetBrightness = 0x200000, kSetContrast = 0x400000,
                               kSetSaturation = 0x800000, kSetStandard = 0x1000000, kSetType = 0x2000000,
                               kSetSource = 0x4000000, kSetFlashType = 0x8000000, kSetFlashDelay = 0x10000000,
                               kSetGrabAlign = 0x20000000, kSetAutoWin = 0x40000000, kSetFieldRep = 0x80000000;
// Covers the upper 16 bits, where the board settings from kSetOneField to kSetFieldRep lie. Time
// format, door, audio, video, on and off lie below it.
inline constexpr std::uint32_t kSetItems = 0xFFFF0000;

// The fields follow the table and not the bits: sharpness, iris and oneField come last although
// their flags are the lowest of the board settings.
struct SetBlock {
    Field callback, timeFormat, audio, hue, brightness, contrast, saturation, standard, type, source, flashType,
        flashDelay, grabAlign, autoWin, fieldRep, sharpness, iris, oneField;
};

// status
inline constexpr std::uint32_t kStatusTrack = 0x10, kStatusItem = 0x100, kStatusStart = 0x200;
// These are values for the item field, to be compared whole and not tested as bits: 0x100003 is
// contrast, not hue and brightness together.
inline constexpr Field kStatusLength = 1, kStatusPosition = 2, kStatusTracks = 3, kStatusMode = 4,
                       kStatusMediaPresent = 5, kStatusReady = 7, kStatusWindowHandle = 0x4001,
                       kStatusStretch = 0x4002, kStatusHue = 0x100001, kStatusBrightness = 0x100002,
                       kStatusContrast = 0x100003, kStatusSaturation = 0x100004, kStatusStandard = 0x100005,
                       kStatusType = 0x100006, kStatusSource = 0x100007, kStatusFlashType = 0x100008,
                       kStatusFlashDelay = 0x100009, kStatusGrabAlign = 0x10000A, kStatusVideo = 0x10000B,
                       kStatusAutoWin = 0x10000C, kStatusFieldRep = 0x10000D, kStatusSwitch = 0x10000E,
                       kStatusSharpness = 0x10000F, kStatusVideoLock = 0x100010, kStatusIris = 0x100011,
                       kStatusOneField = 0x100012;

// The answer stands before the item because the table's Return entry comes first.
struct StatusBlock {
    Field callback, answer, item, track;
};

// save and load
inline constexpr std::uint32_t kFileName = 0x100, kFileDepth = 0x2000000, kFileAt = 0x4000000,
                               kFileFlags = 0x8000000;

// MCISave and MCILoad pass the address of left to PictureRect, which reads four fields from there,
// so left, top, width and height must stay adjacent and in this order.
struct FileBlock {
    Field callback, name, left, top, width, height, depth, flags;
};

// window
inline constexpr std::uint32_t kWindowHandle = 0x10000, kWindowState = 0x40000, kWindowText = 0x80000,
                               kWindowStretch = 0x100000, kWindowFixed = 0x200000, kWindowAt = 0x4000000;

struct WindowBlock {
    Field callback, handle, state, text, left, top, width, height;
};

// put and where
inline constexpr std::uint32_t kRectAt = 0x10000, kRectSource = 0x20000, kRectDestination = 0x40000,
                               kRectFrame = 0x80000, kRectVideo = 0x100000, kRectSelBox = 0x10000000;

struct RectBlock {
    Field callback, left, top, width, height;
};

// copy, paste, cut, delete
inline constexpr std::uint32_t kClipDepth = 0x2000000, kClipAt = 0x4000000;

// The clipboard commands hand left to PictureRect in the same way, so the rectangle must stay
// together here too.
struct ClipBlock {
    Field callback, left, top, width, height, depth;
};

// setmisc and getmisc
inline constexpr std::uint32_t kMiscIndex = 0x100000, kMiscValue = 0x200000, kMiscAdjust = 0x400000;

// When both index and adjust are given, MCISetMisc uses index. The value is required in either
// case.
struct SetMiscBlock {
    Field callback, index, value, adjust;
};

// The answer pushes index one place further than in SetMiscBlock, so the two blocks cannot stand
// in for each other.
struct GetMiscBlock {
    Field callback, answer, index, adjust;
};

// A block's field as the 32 bits it carries, unsigned (range checks) or signed (values).
inline std::uint32_t Unsigned(Field f) { return static_cast<std::uint32_t>(f); }
// The upper bits are dropped before the sign is taken: 0xFFFFFFF6 becomes -10, so a negative
// corner is seen as negative and PictureRect can refuse it.
inline std::int32_t Signed(Field f) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(f)); }

} // namespace orvessa::mcizov
