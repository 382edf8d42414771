#pragma once
// The report manager's resource numbers: commands, dialogs and their controls, string
// resources and pictures. The program's resources (programs/kindrel) and its code share them.
namespace orvessa::reports {

// Commands of the class library's standard set.
inline constexpr int ID_FILE_PRINT_SETUP = 0xE106;
inline constexpr int ID_WINDOW_ARRANGE = 0xE130;
inline constexpr int ID_WINDOW_CASCADE = 0xE132;
inline constexpr int ID_WINDOW_TILE_HORZ = 0xE133;
inline constexpr int ID_APP_ABOUT = 0xE140;
inline constexpr int ID_APP_EXIT = 0xE141;
inline constexpr int ID_HELP_INDEX = 0xE142;
inline constexpr int ID_HELP_USING = 0xE144;
inline constexpr int ID_HELP = 0xE146;
// The program's own.
inline constexpr int ID_HELP_SEARCH = 32768;
inline constexpr int ID_ARCHIVE = 32782;

// The help request that the F1 command sends to the active window; a window that answers it
// (non-zero) has shown its own help.
inline constexpr unsigned kHelpRequestMessage = 0x7F3;
inline constexpr unsigned kReportFrameHelpContext = 0xE003;
inline constexpr const char *kHelpFile = "znd_help.hlp";

// Resources: the main frame's menu, tool bar picture and icon (2), the report windows' icon (3).
inline constexpr int IDR_MAINFRAME = 2;
inline constexpr int IDR_REPORTTYPE = 3;

// Dialogs and their controls.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_LOGON = 124;
inline constexpr int IDC_LOGON_USERID = 69;
inline constexpr int IDC_LOGON_PASSWORD = 70;
inline constexpr int IDD_ARCHIVE = 131;
inline constexpr int IDC_ARCHIVE_LIST = 62;
inline constexpr int IDC_ARCHIVE_DIR = 65;
inline constexpr int IDD_PROGRESS = 134;
inline constexpr int IDC_PROGRESS_PERCENT = 63;
inline constexpr int IDC_PROGRESS_FILE = 64;

// String resources.
inline constexpr int IDS_BAD_ACCOUNT = 325;
inline constexpr int IDS_NO_VIEW_RIGHT = 326;
inline constexpr int IDS_NO_OPERATORS = 327;
inline constexpr int IDS_NO_OPERATOR_TABLE = 328;
inline constexpr int IDS_NO_MEMORY = 329;
inline constexpr int IDS_NO_DEFAULT_PRINTER = 332;
inline constexpr int IDS_NO_PRINTERS = 334;
inline constexpr int AFX_IDP_FAILED_TO_CREATE_DOC = 61700;

// Pictures: the OK and Cancel buttons (up, down, focused), the program's and the report
// windows' icons, and the tool bar's images (35 x 35), one per button in the bar's order.
inline constexpr const char *kBitmapOkUp = "OKU";
inline constexpr const char *kBitmapOkDown = "OKD";
inline constexpr const char *kBitmapOkFocus = "OKF";
inline constexpr const char *kBitmapCancelUp = "CANCELU";
inline constexpr const char *kBitmapCancelDown = "CANCELD";
inline constexpr const char *kBitmapCancelFocus = "CANCELF";
inline constexpr const char *kIconMain = "ReportManagerIcon";
inline constexpr const char *kIconReport = "ReportWindowIcon";
inline constexpr int kToolImageSize = 35;
enum ToolImage {
    ToolPrint = 2001,
    ToolPreview,
    ToolCardholder,
    ToolAccess,
    ToolCardStates,
    ToolCardDiff,
    ToolPointStates,
    ToolCardEvents,
    ToolPointEvents,
    ToolSystemEvents,
    ToolOperator,
    ToolSystem,
    ToolHelp,
    ToolExit,
};

} // namespace orvessa::reports
