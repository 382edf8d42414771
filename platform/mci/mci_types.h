#pragma once
// What callers, the layer and drivers agree on: command messages and their common flags, the
// system's error numbers and the layer's own, resource answers, notification states and the
// parameter blocks of the commands the layer itself defines.
//
// A parameter block is an array of pointer-sized fields: the callback first, then one field per
// item of the command's table that carries data, in table order (four for a rectangle, two for a
// returned text: where to and how many characters). Texts in blocks are UTF-16, zero-terminated;
// windows and callbacks are handles the layer gives out (mci.h, mci_driver.h).
#include <cstdint>

namespace orvessa::mci {

using Field = std::intptr_t;

// Command messages.
inline constexpr unsigned kOpenDriverCommand = 0x801;  // the layer's open, as the driver gets it
inline constexpr unsigned kCloseDriverCommand = 0x802; // the layer's close, as the driver gets it
inline constexpr unsigned kOpenCommand = 0x803;
inline constexpr unsigned kCloseCommand = 0x804;
inline constexpr unsigned kInfoCommand = 0x80A;
inline constexpr unsigned kCapabilityCommand = 0x80B;
inline constexpr unsigned kSetCommand = 0x80D;
inline constexpr unsigned kSaveCommand = 0x813;
inline constexpr unsigned kStatusCommand = 0x814;
inline constexpr unsigned kWindowCommand = 0x841;
inline constexpr unsigned kPutCommand = 0x842;
inline constexpr unsigned kWhereCommand = 0x843;
inline constexpr unsigned kFreezeCommand = 0x844;
inline constexpr unsigned kUnfreezeCommand = 0x845;
inline constexpr unsigned kLoadCommand = 0x850;
inline constexpr unsigned kCutCommand = 0x851;
inline constexpr unsigned kCopyCommand = 0x852;
inline constexpr unsigned kPasteCommand = 0x853;
inline constexpr unsigned kDeleteCommand = 0x856;

// Flags every command takes.
inline constexpr std::uint32_t kNotifyFlag = 0x1;
inline constexpr std::uint32_t kWaitFlag = 0x2;

// Open.
inline constexpr std::uint32_t kOpenShareable = 0x100;
inline constexpr std::uint32_t kOpenElement = 0x200;
inline constexpr std::uint32_t kOpenAlias = 0x400;
inline constexpr std::uint32_t kOpenElementId = 0x800;
inline constexpr std::uint32_t kOpenType = 0x2000;
inline constexpr std::uint32_t kOpenStyle = 0x10000;
inline constexpr std::uint32_t kOpenParent = 0x20000;
// Info.
inline constexpr std::uint32_t kInfoProduct = 0x100;
inline constexpr std::uint32_t kInfoText = 0x10000;
// Capability: the item flag and the items.
inline constexpr std::uint32_t kCapabilityItem = 0x100;
inline constexpr Field kCanRecord = 1, kHasAudio = 2, kHasVideo = 3, kDeviceType = 4, kUsesFiles = 5,
                       kCompoundDevice = 6, kCanEject = 7, kCanPlay = 8, kCanSave = 9, kCanStretch = 0x4001,
                       kCanFreeze = 0x4002, kMaximumWindows = 0x4003;
// Freeze and unfreeze: a rectangle.
inline constexpr std::uint32_t kFreezeAt = 0x10000;

// A driver's answer: the low 16 bits are 0 or an error number; with this bit the returned
// integer is a resource value (a word the layer answers in text).
inline constexpr std::uint32_t kResourceReturned = 0x10000;
inline constexpr std::uint32_t resourceValue(std::uint16_t value, std::uint16_t resource) {
    return static_cast<std::uint32_t>(resource) << 16 | value;
}
inline constexpr std::uint16_t kResourceOverlay = 0x203; // also the overlay device type, 515
inline constexpr std::uint16_t kResourceStopped = 0x20D;
inline constexpr std::uint16_t kResourceFalse = 0x213;
inline constexpr std::uint16_t kResourceTrue = 0x214;
inline constexpr unsigned kOverlayDeviceType = kResourceOverlay;

// The system's error numbers.
inline constexpr int kErrorUnrecognizedCommand = 261;
inline constexpr int kErrorHardware = 262;
inline constexpr int kErrorParamOverflow = 268;
inline constexpr int kErrorMissingParameter = 273;
inline constexpr int kErrorUnsupportedFunction = 274;
inline constexpr int kErrorDriver = 278;
inline constexpr int kErrorOutOfRange = 282;
inline constexpr int kErrorFlagsNotCompatible = 284;
inline constexpr int kErrorInvalidFile = 296;
inline constexpr int kErrorNoElementAllowed = 301;
inline constexpr int kErrorNoWindow = 346;

// The layer's own: nothing reached a driver.
inline constexpr int kErrorUnknownDevice = 1001;    // no device of that name or alias is open
inline constexpr int kErrorNoDriver = 1002;         // SYSTEM.INI names no driver for the device
inline constexpr int kErrorDriverNotLoaded = 1003;  // the driver's library cannot be loaded
inline constexpr int kErrorDriverRefused = 1004;    // the driver refused to open the device
inline constexpr int kErrorAliasInUse = 1005;
inline constexpr int kErrorUnknownKeyword = 1006;
inline constexpr int kErrorMissingValue = 1007;
inline constexpr int kErrorNotANumber = 1008;
inline constexpr int kErrorShortRectangle = 1009;   // a rectangle takes four numbers
inline constexpr int kErrorCommandTooLong = 1010;
inline constexpr int kErrorUnclosedQuote = 1011;
inline constexpr int kErrorRepeatedKeyword = 1012;
inline constexpr int kErrorAnswerTooLong = 1013;    // the answer does not fit the caller's size
inline constexpr int kErrorMissingCommand = 1014;
inline constexpr int kErrorMissingDevice = 1015;
inline constexpr int kErrorNotConfigurable = 1016;
inline constexpr int kErrorDriverMessage = 1017;    // a driver message sent as a command

// A command string longer than this is refused whole.
inline constexpr std::size_t kLongestCommand = 4096;

enum class NotifyStatus : int { Successful = 1, Failure = 8 };

// The blocks of the layer's own commands.
struct GenericParams {
    Field callback;
};

struct OpenParams {
    Field callback;
    Field deviceId; // returned
    Field type;     // const char16_t *
    Field element;
    Field alias;
    Field style;
    Field parent;   // a window handle
};

struct InfoParams {
    Field callback;
    Field text; // char16_t *, size characters
    Field size;
};

struct CapabilityParams {
    Field callback;
    Field answer; // returned
    Field item;
};

struct RectParams {
    Field callback;
    Field left, top, width, height;
};

// What the layer hands a driver with the open message: the device's identifier and the rest of
// its SYSTEM.INI line; the driver answers its command table and device type in it.
struct OpenDriverParams {
    unsigned deviceId;
    const char16_t *params;
    unsigned customCommandTable;
    unsigned type;
};

} // namespace orvessa::mci
