#pragma once
// The driver's side of the layer. A driver is a shared library with an entry named
// "DriverProc" (DriverEntry); the layer loads it when a device it drives is first opened or
// configured, sends it the driver messages below around the devices' lives, and hands it every
// command for its devices. The driver in turn asks the layer to load its command table, to
// notify a caller, and to tell which window a handle names.
#include "platform/mci/mci_export.h"
#include "platform/mci/mci_types.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class QWidget;

namespace orvessa::mci {

// Driver messages (answer 1 done, 0 refused, unless told otherwise).
inline constexpr unsigned kDriverLoad = 1;
inline constexpr unsigned kDriverEnable = 2;
inline constexpr unsigned kDriverOpen = 3;      // param2: OpenDriverParams, or 0 for a configuration;
                                                // answer: the driver id of later messages, 0 refused
inline constexpr unsigned kDriverClose = 4;
inline constexpr unsigned kDriverDisable = 5;
inline constexpr unsigned kDriverFree = 6;
inline constexpr unsigned kDriverConfigure = 7; // param1: the parent window's handle; answer: 1 OK, 0 cancelled
inline constexpr unsigned kDriverQueryConfigure = 8;

// driverId: 0 before the open, then the open's answer; driverHandle: the layer's number for the
// loaded library; a command comes as (message, flags, parameter block).
using DriverEntry = Field (*)(std::uintptr_t driverId, std::uintptr_t driverHandle, unsigned message, Field param1,
                              Field param2);
inline constexpr const char *kDriverEntryName = "DriverProc";

// Command tables. Each entry is a keyword (zero-terminated UTF-16), a 32-bit value and a 16-bit
// type; a command is a Command entry (its verb and message), its items, and an EndCommand; the
// table ends with EndCommandList. An item that carries data takes the next field(s) of the block.
// A constant's values are ConstantValue entries up to its EndConstant; a Return entry's value is
// the type it returns (Integer, String or Rectangle) and comes first in its command.
enum class ItemType : std::uint16_t {
    Command = 1,
    EndCommand = 2,
    EndCommandList = 3,
    Flag = 4,
    Integer = 5,
    String = 6,
    Rectangle = 7,
    Return = 8,
    Constant = 9,
    ConstantValue = 10,
    EndConstant = 11,
};

struct TableEntry {
    std::u16string_view keyword;
    std::uint32_t value;
    ItemType type;
};

// The table's binary layout: keyword, value and type of each entry, little-endian.
MCI_EXPORT std::vector<std::uint8_t> encodeCommandTable(std::span<const TableEntry> entries);

// Loads a driver's table from its binary layout; 0 when it cannot be read (logged).
MCI_EXPORT unsigned loadCommandTable(std::span<const std::uint8_t> data);
MCI_EXPORT bool freeCommandTable(unsigned table);

// Tells the caller whose callback handle a command carried how it ended. During a command the
// notice waits until the driver has answered; unknown handles and 0 are ignored.
MCI_EXPORT void notifyCaller(Field callback, unsigned deviceId, NotifyStatus status);

// Windows as blocks carry them: a handle for a live window, and the window a handle names (null
// for 0, an unknown handle, or a window that is gone).
MCI_EXPORT Field windowHandle(QWidget *window);
MCI_EXPORT QWidget *windowFromHandle(Field handle);

} // namespace orvessa::mci
