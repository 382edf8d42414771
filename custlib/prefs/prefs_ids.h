#pragma once
// Resource number and control ids of the common preferences dialog.
#include "common/event_prefs.h"

namespace orvessa::prefs_ids {

inline constexpr int PrefsDialogId = 158;
inline constexpr int HelpButton = 9;
inline constexpr int TabControl = 156;
// The area under the tabs that holds the pages, and each page's own area (not in the
// original resource: our pages are laid out as panels).
inline constexpr int PageArea = 1580;
inline constexpr int FirstPagePanel = 1581;

// Page numbers, in the order the pages are added.
enum Page { PageGeneral = 1, PageEvents, PageBadging, PageDaylight, PageArchive };
inline constexpr int PageCount = 5;

// Page 1, "General".
inline constexpr int ConnectedLoopsList = 80;
inline constexpr int HostNameEdit = 178;
inline constexpr int HostNote = 180;
inline constexpr int ClientNameEdit = 181;
inline constexpr int ThisComputerNote = 183;
inline constexpr int LogoffEdit = 320;
inline constexpr int DialupRetryEdit = 321;

// Page 2, "Events".
inline constexpr int ColorCombo = 113;
inline constexpr int RedRadio = 137;
inline constexpr int BlueRadio = 111;
inline constexpr int GreenRadio = 125;
inline constexpr int YellowRadio = 144;
inline constexpr int BlackRadio = 110;
inline constexpr int BeepUrgent = 109;
inline constexpr int BeepHigh = 106;
inline constexpr int BeepMedium = 108;
inline constexpr int BeepLow = 107;
inline constexpr int DisplayUrgent = 123;
inline constexpr int DisplayHigh = 120;
inline constexpr int DisplayMedium = 122;
inline constexpr int DisplayLow = 121; // also stands for priority 0
inline constexpr int DisplayGroup = 119;
// The double-click radios carry the action codes as ids (DoubleClickAction).
inline constexpr int MinimizeCheck = 128;
inline constexpr int AutoCardGraphicCheck = 157;
inline constexpr int AutoAckEdit = 102;
inline constexpr int PrintSetupButton = 136;

// Page 3, "Badging".
inline constexpr int ExistsCheck = 160;
inline constexpr int VideoEnableCheck = 159;
inline constexpr int ShowPictureCheck = 161;
inline constexpr int VideoCameraRadio = 163;
inline constexpr int TwainRadio = 164;
inline constexpr int BitmapRadio = 165;
inline constexpr int DesignerPathEdit = 166;
inline constexpr int BadgePathEdit = 168;
inline constexpr int TemplateList = 177;
inline constexpr int TemplateLabel = 173;
inline constexpr int TemplateEdit = 170;

// Page 4, "Daylight Savings" (no tab).
inline constexpr int DstAheadRadio = 134;
inline constexpr int DstBackRadio = 135;
inline constexpr int DstNoneRadio = 133;
inline constexpr int DstDateEdit = 103;
inline constexpr int DstTimeEdit = 141;
inline constexpr int DstDateLabel = 117;
inline constexpr int DstTimeLabel = 116;
inline constexpr int DstGroup = 143;
inline constexpr int DstNote = 142;

// Page 5, "Auto Archiving" (no tab).
inline constexpr int FrequencyCombo = 146;
inline constexpr int DayOfWeekCombo = 145;
inline constexpr int DayOfMonthCombo = 149;
inline constexpr int HourCombo = 151;
inline constexpr int FrequencyLabel = 148;
inline constexpr int NextLabel = 147;
inline constexpr int OnLabel = 150;
inline constexpr int AtLabel = 152;
inline constexpr int NextArchiveText = 153;
inline constexpr int ArchiveGroup = 154;

} // namespace orvessa::prefs_ids
