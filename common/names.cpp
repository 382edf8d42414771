#include "common/names.h"

namespace orvessa {

const char *ProgramTable[ProgramTableSize] = {
    "PRAXON32.INI",
    // titles
    "Access Control", "Commander", "Convert", "Hardware Setup", "IOServer", "Report Manager", "Restore",
    // executables
    "lunmar.EXE", "oskeln.EXE", "bravoc.EXE", "morlin.EXE", "tarvik.EXE", "zemtra.EXE", "kindrel32.EXE",
    "pellor.EXE",
    // main-window classes; the convert program's and the report manager's are their titles
    "Mervane Class", "ZandrelWindow", "Convert", "Hardware Class", "IOServerWindow", "Report Manager", "Restore",
    // main-window titles: the seven titles again
    "Access Control", "Commander", "Convert", "Hardware Setup", "IOServer", "Report Manager", "Restore",
    // DDE services
    "Commander", "Mervane", "Hardware", "IOServer", "Cresmark",
    // single-instance semaphores
    "Cardsem", "clientsem", "commandsem", "convertsem", "Hardsem", "iosem", "", "restoresem", "voskerysem",
    "Archiving", "CommandDialog",
};

const char *const IniVocabulary[IniVocabularySize] = {
    "Commander Prefs", "Convert Prefs", "Database Prefs", "Misc Fields", "Network", "Time Change", "Archive", "Badge",
    "Messages", "OpenTables", "Create", "Debug Mode", "Disk Warning", "Version", "Path",
    "X", "Y", "W", "H",
    "ArchiveDir", "BadgePath", "DataBaseDir", "HistoryDir", "ClientName", "ServerName",
    "NoLoadMervane", "NoLoadHardware", "NoLoadEventMgr", "NoLoadIOServer",
    "DialupRetry", "PacketTimeout", "LogoffTimeout",
    "AutoArchive Frequency", "AutoArchive Day Of Week", "AutoArchive Day Of Month", "AutoArchive Time",
    "AutoArchive TimeOfDay",
    "Has Limited Use", "KPIndex", "When", "Loop Init", "Old Panels", "Panel Init", "Last Network Viewed",
    "Last APM Viewed", "Input State Labels", "Show Limited Use",
    "Today", "CCTV", "ClassName", "Adjust", "Date", "Time", "KeepHistory", "Enabled",
    "<all>", "<none>", "<Always>", "<Never>", "<Tamper>", "<Audit Trail>", "<Card Tracking>", "<Default>",
    "<IOServer Terminated>", "<Logon>", "<Logoff>", "<System>", "<Tamper Open>", "<Tamper Closed>",
    "Commanded", "Door Ajar", "Door Forced", "Duress", "Invalid Access", "Valid Access",
    "wm_kindrel",
};

void UseMonitoringClientNames() {
    ProgramTable[PT_ExeCommander] = ProgramTable[PT_ExeClient];
    ProgramTable[PT_SemCommander] = ProgramTable[PT_SemClient];
}

} // namespace orvessa
