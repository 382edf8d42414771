#pragma once
// The fixed names by which the suite's programs know each other and the INI vocabulary they
// share. Code refers to an entry by its index; the indices are part of the interface between
// programs.

namespace orvessa {

constexpr int ProgramTableSize = 46;
constexpr int IniVocabularySize = 76;

// Entries 18, 21 and 23-29 repeat other entries; they are filled before any other code runs.
extern const char *ProgramTable[ProgramTableSize];
extern const char *const IniVocabulary[IniVocabularySize];

// The monitoring client's own build names itself where the commander station's build names
// the commander (executable and semaphore entries).
void UseMonitoringClientNames();

enum ProgramIndex {
    PT_IniFile = 0,
    PT_TitleCard = 1, PT_TitleClient, PT_TitleConvert, PT_TitleHardware, PT_TitleIOServer, PT_TitleReports,
    PT_TitleRestore,
    PT_ExeCard = 8, PT_ExeClient, PT_ExeCommander, PT_ExeConvert, PT_ExeHardware, PT_ExeIOServer, PT_ExeReports,
    PT_ExeRestore,
    PT_ClassCard = 16, PT_ClassClient, PT_ClassConvert, PT_ClassHardware, PT_ClassIOServer, PT_ClassReports,
    PT_ClassRestore,
    PT_WindowTitleFirst = 23, // 23-29: the seven titles again
    PT_DdeCommander = 30, PT_DdeCard, PT_DdeHardware, PT_DdeIOServer, PT_DdeBadge,
    PT_SemCard = 35, PT_SemClient, PT_SemCommander, PT_SemConvert, PT_SemHardware, PT_SemIOServer, PT_SemReports,
    PT_SemRestore, PT_SemTableUtility, PT_SemArchiving, PT_SemCommandDialog,
};

enum IniIndex {
    IV_CommanderPrefs = 0, IV_ConvertPrefs, IV_DatabasePrefs, IV_MiscFields, IV_Network, IV_TimeChange, IV_Archive,
    IV_Badge, IV_Messages, IV_OpenTables, IV_Create, IV_DebugMode, IV_DiskWarning, IV_Version, IV_Path,
    IV_X = 15, IV_Y, IV_W, IV_H,
    IV_ArchiveDir = 19, IV_BadgePath, IV_DataBaseDir, IV_HistoryDir, IV_ClientName, IV_ServerName,
    IV_NoLoadMervane = 25, IV_NoLoadHardware, IV_NoLoadEventMgr, IV_NoLoadIOServer,
    IV_DialupRetry = 29, IV_PacketTimeout, IV_LogoffTimeout,
    IV_AutoArchiveFrequency = 32, IV_AutoArchiveDayOfWeek, IV_AutoArchiveDayOfMonth, IV_AutoArchiveTime,
    IV_AutoArchiveTimeOfDay,
    IV_HasLimitedUse = 37, IV_KPIndex, IV_When, IV_LoopInit, IV_OldPanels, IV_PanelInit, IV_LastNetworkViewed,
    IV_LastAPMViewed, IV_InputStateLabels, IV_ShowLimitedUse,
    IV_Today = 47, IV_CCTV, IV_ClassName, IV_Adjust, IV_Date, IV_Time, IV_KeepHistory, IV_Enabled,
    IV_All = 55, IV_None, IV_Always, IV_Never, IV_Tamper, IV_AuditTrail, IV_CardTracking, IV_Default,
    IV_IOServerTerminated, IV_Logon, IV_Logoff, IV_System, IV_TamperOpen, IV_TamperClosed,
    IV_Commanded = 69, IV_DoorAjar, IV_DoorForced, IV_Duress, IV_InvalidAccess, IV_ValidAccess,
    IV_FileMappingReports = 75,
};

} // namespace orvessa
