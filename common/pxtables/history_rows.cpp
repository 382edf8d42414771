/*
 * Turns an alert row into the rows that the daily history and comment tables store, copying field
 * by field as text. Both rows carry the alert's trigger time and event handle, which lets a
 * comment be matched to its history.
 */
#include "common/pxtables/history_rows.h"

#include "common/timedate.h"

#include <cstdlib>

std::string pxDateTimeText(timedate::Seconds seconds) {
    char text[32] = "";
    timedate(seconds).Format(text, sizeof text, "%m/%d/%Y %H:%M:%S");
    return text;
}

pxEvHistoryRecord::pxEvHistoryRecord(const pxAlertRecord &alert) {
    const char *trigger = alert.Text("TimeStampTrig");
    SetText("hisTimeStampTrig", trigger);
    // The trigger time is decimal text; text without a leading number converts to 0 and is shown
    // as that time.
    SetText("hisDateTimeTrig", pxDateTimeText(static_cast<timedate::Seconds>(std::strtoul(trigger, nullptr, 10))));
    SetText("hisEHandle", alert.Text("EHandle"));
    SetText("hisNet", alert.Text("Net"));
    SetText("hisApm", alert.Text("Apm"));
    SetText("hisPoint", alert.Text("Point"));
    SetText("hisState", alert.Text("State"));
    SetText("hisAncData", alert.Text("DataStr"));
    SetText("hisCard", alert.Text("DLong2"));
    SetText("hisCardHolder", alert.Text("CardHolder"));
    SetText("hisEntryExit", alert.Text("EntryExit"));
    // Only whether a comment exists is kept here; its text goes into pxEvCommentRecord.
    SetText("hisComment", *alert.Text("CommentText") ? "Y" : "N");
}

pxEvCommentRecord::pxEvCommentRecord(const pxAlertRecord &alert) {
    SetText("commTimeStampTrig", alert.Text("TimeStampTrig"));
    SetText("commEHandle", alert.Text("EHandle"));
    SetText("commCommentText", alert.Text("CommentText"));
}
