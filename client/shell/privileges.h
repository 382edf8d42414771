#pragma once
// What the logged-on operator may do at the monitoring client: the bits of the privilege mask,
// the event rights they give, and the one table of command enablers (menus, tool bars, hot
// keys and posted commands all ask it).
#include <cstdint>

namespace orvessa::client {

// Bits of the operator's privilege mask as this station tests them.
inline constexpr std::uint32_t PrivAuthorizedAccess = 0x0001; // also the archiving command
inline constexpr std::uint32_t PrivArchiveSettings = 0x0002;
inline constexpr std::uint32_t PrivCommands = 0x0004;         // command dialogs, Preview, point reports
inline constexpr std::uint32_t PrivCommandActions = 0x0008;
inline constexpr std::uint32_t PrivCardReports = 0x0010;
inline constexpr std::uint32_t PrivEvents = 0x0100;           // acting on events; the acknowledge right
inline constexpr std::uint32_t PrivClear = 0x0200;
inline constexpr std::uint32_t PrivSystem = 0x0400;           // the System report, Preferences
inline constexpr std::uint32_t PrivReports = 0x1000;          // reports and modules at all
inline constexpr std::uint32_t PrivConnections = 0x4000;
inline constexpr std::uint32_t PrivConnectNetworks = 0x8000;
inline constexpr std::uint32_t PrivEverything = 0x1FFFF;      // the Operator report

// Event rights: what the operator may do to events.
inline constexpr int RightAcknowledge = 0x01, RightClear = 0x02, RightComment = 0x04, RightInstructions = 0x08,
                     RightGraphic = 0x10, RightCardGraphic = 0x80;

// The mask field of an operator row (an 8-byte number) as the integer the station tests; a
// value outside 32 bits is held to the range.
std::int32_t PrivilegeMaskOf(double field);

// 0 for mask 0; otherwise comment, instructions and both graphics, with acknowledge for 0x100
// and clear for 0x200.
int EventRightsFor(std::int32_t mask);

// The window's state that the enablers read.
struct CommandState {
    std::int32_t mask = 0;
    bool loggedOn = false;
    bool acknowledgeEnabled = false;
    bool unacknowledgedEvents = false;
    bool commentEnabled = false;
    bool instructionsEnabled = false;
    bool graphicEnabled = false;
    bool cardGraphicEnabled = false;
};

// Whether the command may run now; a command without an enabler always may.
bool CommandEnabled(int id, const CommandState &state);

} // namespace orvessa::client
