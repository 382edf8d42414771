#pragma once
// The event side: event responses, the picture and instruction files shown with events, the
// alerts a monitoring station holds, and the daily history, comment and audit tables.
#include "common/schema/schema.h"

namespace orvessa::schema {
using namespace decl;

// The row buffer of "CCTV" holds two characters, though the stored field holds one.
inline constexpr FieldLayout exceptFields[] = {
    A("Name", 30),
    A("Priority", 1),
    A("Persistent Priority", 1),
    A("Log", 1),
    A("History", 1),
    A("Alert", 1),
    A("Instructions", 30),
    A("Graphics", 30),
    A("Auto Display", 2),
    FieldLayout{"CCTV", 'A', 1, nullptr, 2},
    A("CCTV String", 30),
    A("Time Schedule", 30),
};
// "except" is a reserved word of SQL, hence the SQL table "xcept".
inline constexpr TableLayout exceptTable{
    8800, "except", exceptFields, 1, Folder::Data, {{{"pxException", "pxExceptionRecord"}}}, "xcept"};

inline constexpr FieldLayout fileListFields[] = {
    A("Name", 30),
    A("Filename", 98),
};
inline constexpr TableLayout graphicTable{8816, "graphic", fileListFields, 1, Folder::Data, {{{"pxGraphic", "pxGraphicRecord"}}}};
inline constexpr TableLayout instructTable{
    8832, "instruct", fileListFields, 1, Folder::Data, {{{"pxInstruction", "pxInstructionRecord"}}}};

inline constexpr FieldLayout alertFields[] = {
    A("EHandle", 8),
    A("EName", 30),
    A("Net", 30),
    A("Apm", 30),
    A("Point", 30),
    A("State", 6),
    A("DLong2", 16),
    A("DataStr", 30),
    A("TimeStampTrig", 16),
    A("CommentText", 250),
    A("Flags", 8),
    A("EntryExit", 1),
    A("CardHolder", 30),
    A("TimeStampAck", 11),
    A("OpAck", 15),
};
inline constexpr TableLayout alertTable{
    8784, "alert", alertFields, 1, Folder::Data, {{{"pxAlert", "pxAlertRecord"}, {"pxEvAlert", "pxEvAlertRecord"}}}};

// Keyed by the trigger time and the event handle.
inline constexpr FieldLayout historyFields[] = {
    A("hisTimeStampTrig", 11),
    A("hisEHandle", 8),
    A("hisDateTimeTrig", 22),
    A("hisNet", 30),
    A("hisApm", 30),
    A("hisPoint", 30),
    A("hisState", 30),
    A("hisEntryExit", 1),
    A("hisAncData", 30),
    A("hisCard", 16),
    A("hisCardHolder", 30),
    A("hisTimeStampAck", 11),
    A("hisDateTimeAck", 22),
    A("hisOpAck", 15),
    A("hisComment", 1),
};
inline constexpr TableLayout historyTable{8720, "history", historyFields, 2, Folder::History,
                                        {{{"pxHistory", "pxHistoryRecord"}, {"pxEvHistory", "pxEvHistoryRecord"}}},
                                        nullptr, "hi"};

inline constexpr FieldLayout commentFields[] = {
    A("commTimeStampTrig", 11),
    A("commEHandle", 8),
    A("commCommentText", 250),
};
inline constexpr TableLayout commentTable{8896, "comment", commentFields, 2, Folder::History,
                                        {{{"pxComment", "pxCommentRecord"}, {"pxEvComment", "pxEvCommentRecord"}}},
                                        nullptr, "co"};

inline constexpr FieldLayout auditFields[] = {
    A("auditTimeStampTrig", 11),
    A("auditEHandle", 8),
    A("auditDateTimeTrig", 22),
    A("auditState", 30),
    A("auditExecutable", 30),
    A("auditAncData", 30),
    A("auditOperator", 15),
    A("auditNet", 30),
    A("auditApm", 30),
    A("auditPoint", 30),
    A("auditCard", 16),
    A("auditCardHolder", 30),
};
inline constexpr TableLayout auditTable{
    9088, "audit", auditFields, 7, Folder::History, {{{"pxAudit", "pxAuditRecord"}, {"pxEvAudit", "pxAuditRecord"}}},
    nullptr, "au"};

} // namespace orvessa::schema
