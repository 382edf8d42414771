#pragma once
// The numbers the monitoring client's main window answers to: menu and tool-bar commands,
// window messages, hot keys, bitmaps and strings of its resources, and its controls.
#include "platform/ui/window.h"

#include <cstdint>

namespace orvessa::client {

// Commands.
inline constexpr int CmAcknowledgeId = 1, CmFindNewId = 2, CmCommentId = 3, CmInstructionsId = 4,
                     CmEventGraphicId = 5, CmCardGraphicId = 6;
// Exit and About are not the kit's 100 and 101: 100 is Logon here.
inline constexpr int CmLogonId = 100, CmLogoffId = 110, CmChangeOperatorId = 111, CmStationExitId = 112,
                     CmStationAboutId = 113;
inline constexpr int CmDoorId = 120, CmInputPointsId = 121, CmOutputPointsId = 122, CmDoorGroupsId = 123,
                     CmInputGroupsId = 124, CmOutputGroupsId = 125, CmPreviewId = 126, CmEventControlId = 127;
inline constexpr int CmConnectionsId = 130;
// Reports: 140-149 (letters in report_link.h).
inline constexpr int CmFirstReportId = 140, CmLastReportId = 149;
inline constexpr int CmPreferencesId = 150, CmArchiveId = 152;
inline constexpr int CmToAccessControlId = 160, CmToHardwareSetupId = 162;
inline constexpr int CmHelpContentsId = 200, CmHelpSearchId = 201, CmHelpUsingId = 202;

// Window messages.
inline constexpr std::uint32_t MsgApplyMenus = ui::MsgUser + 100;
inline constexpr std::uint32_t MsgAutoLogout = ui::MsgUser + 103;
inline constexpr std::uint32_t MsgReportOpen = ui::MsgUser + 105;
inline constexpr std::uint32_t MsgReportOperator = ui::MsgUser + 106;
inline constexpr std::uint32_t MsgReportClose = ui::MsgUser + 107;
inline constexpr std::uint32_t MsgServerCommand = ui::MsgUser + 134;

// Hot keys (registered by whoever holds them; the window only answers their messages).
inline constexpr int HotKeyAcknowledge = 2002, HotKeyFindNew = 2003;

// Bitmaps of the tool-bar buttons and the frame's icon.
inline constexpr int BmpLogon = 801, BmpLogoff = 802, BmpDoor = 803, BmpCardEvents = 806, BmpCardholder = 807,
                     BmpConnections = 808, BmpArchiving = 809, BmpExit = 810, BmpHelp = 811, BmpToAccessControl = 812,
                     BmpToHardwareSetup = 813, BmpAcknowledge = 814, BmpFindNew = 815, BmpComment = 816,
                     BmpInstructions = 817, BmpEventGraphic = 818, BmpCardGraphic = 819, BmpAckClear = 820,
                     BmpClear = 821;
inline constexpr const char *ZandrelIconName = "ZandrelIcon";

// Strings the window loads by number.
inline constexpr int StrPriority = 330, StrCardInfo = 335, StrStaticUpdateError = 3007;
inline constexpr int StrNoEventToComment = 3004, StrNoEventForGraphic = 3005, StrNoEventForInstructions = 3006;

// Controls of the main window.
inline constexpr int EventListId = 2222;

} // namespace orvessa::client
