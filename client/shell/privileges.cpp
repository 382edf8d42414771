/*
 * Turns an operator's stored privilege number into a mask, the mask into event rights, and the
 * mask with the window's state into a yes or no for a command. Nothing is remembered between
 * calls, so greying a menu and running a command get the same answer from the same CommandState.
 */
#include "client/shell/privileges.h"

#include "client/shell/client_ids.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvessa::client {

namespace {

// Every bit asked for must be set: for PrivCommands | PrivReports (0x1004) a mask of 0x1000 is not
// enough.
bool has(const CommandState &s, std::uint32_t bits) { return (static_cast<std::uint32_t>(s.mask) & bits) == bits; }

bool eventAction(const CommandState &s, bool enabled) { return has(s, PrivEvents) && enabled; }

} // namespace

std::int32_t PrivilegeMaskOf(double field) {
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(field))
        return 0;
    const double low = std::numeric_limits<std::int32_t>::min(), high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::trunc(std::clamp(field, low, high)));
}

int EventRightsFor(std::int32_t mask) {
    if (mask == 0)
        return 0;
    // Any non-zero mask gets these four: 0x0100 gives 0x9C here and 0x9D with acknowledge.
    int rights = RightComment | RightInstructions | RightGraphic | RightCardGraphic;
    if (static_cast<std::uint32_t>(mask) & PrivEvents)
        rights |= RightAcknowledge;
    if (static_cast<std::uint32_t>(mask) & PrivClear)
        rights |= RightClear;
    return rights;
}

bool CommandEnabled(int id, const CommandState &s) {
    switch (id) {
    // AskToQuit applies the same rule to closes that do not come as a command.
    case CmStationExitId: return s.loggedOn;
    case CmDoorId:
    case CmInputPointsId:
    case CmOutputPointsId:
    case CmDoorGroupsId:
    case CmInputGroupsId:
    case CmOutputGroupsId:
    case CmPreviewId: return has(s, PrivCommands);
    case CmEventControlId: return has(s, PrivCommands | PrivReports);
    case CmConnectionsId: return has(s, PrivConnections);
    case CmAcknowledgeId: return eventAction(s, s.acknowledgeEnabled);
    case CmFindNewId: return eventAction(s, s.unacknowledgedEvents);
    case CmCommentId: return eventAction(s, s.commentEnabled);
    case CmInstructionsId: return eventAction(s, s.instructionsEnabled);
    case CmEventGraphicId: return eventAction(s, s.graphicEnabled);
    case CmCardGraphicId: return eventAction(s, s.cardGraphicEnabled);
    case 140: // Cardholder
    case 142: // Card States
    case 146: return has(s, PrivCardReports | PrivReports); // Card Events
    case 141: return has(s, PrivAuthorizedAccess | PrivReports);
    case 144: // Point States
    case 145: return has(s, PrivCommands | PrivReports); // Point Events
    // An exact match: one bit more, as in 0x3FFFF, also refuses.
    case 148: return static_cast<std::uint32_t>(s.mask) == PrivEverything;
    case 149: return has(s, PrivSystem | PrivReports);
    case CmPreferencesId: return has(s, PrivSystem);
    case CmArchiveId: return has(s, PrivAuthorizedAccess);
    case CmToAccessControlId:
    case CmToHardwareSetupId: return s.mask != 0;
    default: return true; // 100, 110, 111, 113, 143, 147, help
    }
}

} // namespace orvessa::client
