/*
 * Turns event texts and the stations' requests into rows of the alert table and, through the daily
 * writer, of the history and comment tables. The response's row decides which rows a new event
 * gets. Acknowledge and Comment change the alert row first, read it back, and build the daily row
 * from what the table then holds. Recover repeats the later steps for alerts already marked
 * acknowledged, and FlushSpool runs it again for as long as it had to wait.
 */
#include "tools/eventmgr/manager/event_store.h"

#include "common/pxtables/history_rows.h"
#include "common/pxtables/pxtables.h"
#include "common/timedate.h"
#include "platform/ini/ini.h"
#include "tools/eventmgr/manager/event_decode.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace eventmgr {

namespace {

using orvessa::dbengine::kRowNotFound;

constexpr const char *kSection = "Event Manager";
constexpr const char *kHandleKey = "EventHandle";

void log(const std::string &text) { std::fprintf(stderr, "eventmgr: %s\n", text.c_str()); }

bool isYes(const char *text) { return *text == 'Y' || *text == 'y'; }

// The column holds hexadecimal text without a prefix: "a0001" reads as history (80000), history at
// acknowledgement (20000) and acknowledged (1). Empty text reads as 0.
std::uint32_t flagsOf(const pxAlertRecord &row) {
    return static_cast<std::uint32_t>(std::strtoul(row.Text("Flags"), nullptr, 16));
}

std::string hex(std::uint32_t flags) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", flags);
    return text;
}

std::string decimal(std::int64_t value) { return std::to_string(value); }

// The trigger time and the handle together name the row: the acknowledgement and comment rows
// carry the same pair, and FindHistory looks by it.
SpoolRecord historyRow(const DecodedEvent &e, const std::string &handle) {
    SpoolRecord row;
    row.SetText("hisTimeStampTrig", decimal(e.time));
    row.SetText("hisEHandle", handle);
    row.SetText("hisDateTimeTrig", pxDateTimeText(e.time));
    row.SetText("hisNet", e.network);
    row.SetText("hisApm", e.apm);
    row.SetText("hisPoint", e.point);
    row.SetText("hisState", e.stateWord);
    row.SetText("hisAncData", e.labelled);
    // Events without a card leave these three columns unset, so an entry or exit mark appears only
    // where a card was read.
    if (e.cardEvent) {
        row.SetText("hisCard", e.card);
        row.SetText("hisCardHolder", e.cardholder);
        row.SetText("hisEntryExit", e.exitReader ? "X" : "E");
    }
    row.SetText("hisComment", "N");
    return row;
}

pxAlertRecord alertRow(const DecodedEvent &e, const std::string &handle, std::uint32_t flags) {
    pxAlertRecord row;
    row.SetText("EHandle", handle);
    row.SetText("EName", e.response);
    row.SetText("Net", e.network);
    row.SetText("Apm", e.apm);
    row.SetText("Point", e.point);
    row.SetText("State", decimal(e.code));
    row.SetText("DLong2", e.card);
    row.SetText("DataStr", e.labelled);
    row.SetText("TimeStampTrig", decimal(e.time));
    row.SetText("Flags", hex(flags));
    row.SetText("EntryExit", e.exitReader ? "X" : "E");
    row.SetText("CardHolder", e.cardholder);
    return row;
}

// The acknowledgement as the spool row of the history's acknowledgement fields.
SpoolRecord acknowledgementOf(const pxAlertRecord &alert) {
    SpoolRecord row;
    row.SetText("hisTimeStampTrig", alert.Text("TimeStampTrig"));
    row.SetText("hisEHandle", alert.Text("EHandle"));
    row.SetText("hisTimeStampAck", alert.Text("TimeStampAck"));
    row.SetText("hisDateTimeAck", pxDateTimeText(std::strtoll(alert.Text("TimeStampAck"), nullptr, 10)));
    row.SetText("hisOpAck", alert.Text("OpAck"));
    return row;
}

// An empty handle is refused without asking the table, so LastResult says nothing about it. That
// is why callers test for the empty handle as well as for kRowNotFound.
bool findAlert(pxEvAlert &alerts, pxAlertRecord &row, const std::string &handle) {
    row.SetText("EHandle", handle);
    return !handle.empty() && alerts.Find(row);
}

} // namespace

int PersistentPriority(const std::string &response) {
    pxException responses;
    pxExceptionRecord row;
    row.SetText("Name", response);
    return responses.Find(row) ? std::atoi(row.Text("Persistent Priority")) : 0;
}

EventStore::EventStore() = default;

// The stored number is the one given out now, and its successor is written back: with "41" stored,
// 42 is written and the answer is "0000041". The width of seven is a minimum, so larger numbers
// grow longer and are not cut.
std::string EventStore::NextHandle() {
    const long counter = std::strtol(orvessa::ini::profileString(kSection, kHandleKey, "0", 31).c_str(), nullptr, 10);
    if (!orvessa::ini::writeProfileString(kSection, kHandleKey, std::to_string(counter + 1)))
        log("the event handle counter could not be written");
    char handle[16];
    std::snprintf(handle, sizeof handle, "%07ld", counter);
    return handle;
}

std::optional<std::string> EventStore::AddEvent(std::string_view text) {
    DecodedEvent event = SplitEventText(text);
    CompleteEvent(event);
    pxException responses;
    pxExceptionRecord response;
    response.SetText("Name", event.response);
    const bool known = !event.response.empty() && responses.Find(response);
    // A response that is missing and one that could not be read must be told apart. The missing
    // one lets the event go on to a handle and a log line but no rows; a failed read answers
    // nullopt so that the caller can offer the event again.
    if (!event.response.empty() && !known && responses.LastResult() != orvessa::dbengine::kRowNotFound)
        return std::nullopt;
    const bool history = known && isYes(response.Text("History"));
    const bool alert = known && isYes(response.Text("Alert"));
    const std::string handle = NextHandle();
    if (!known)
        log("event " + handle + ": no response \"" + event.response + "\"");
    if (history)
        daily_.Write(DailyKind::History, historyRow(event, handle));
    if (alert) {
        pxEvAlert alerts;
        // With history the flags start as a0000, otherwise as 0. Acknowledge, Comment and
        // RecoverOne later rely on these bits alone to know whether the event has a history row to
        // follow up.
        pxAlertRecord row = alertRow(event, handle, history ? kFlagHistory | kFlagHistoryAtAck : 0);
        if (!alerts.Insert(row))
            log("event " + handle + ": the alert row could not be written");
    }
    return handle;
}

void EventStore::KillPointReached(const char *point) const {
    if (killPoint_ == point) {
        std::fprintf(stderr, "eventmgr: killed at %s\n", point);
        // SIGKILL cannot be caught, so no destructor or exit handler runs and the tables stay as a
        // sudden death at this point leaves them.
        std::raise(SIGKILL);
    }
}

// The one write that makes the acknowledgement: the alert row's flag, time and operator.
bool EventStore::CommitAcknowledgement(pxRecord &alert, const std::string &userId) {
    pxEvAlert alerts;
    const std::string now = decimal(timedate().GetSeconds());
    // All three fields go in one Modify, so no reader finds the flag without its time and
    // operator. The new bit is added to the flags of the row being modified, which keeps the
    // others: a0000 becomes a0001.
    const bool written = alerts.Modify(alert, [&](pxRecord &r) {
        auto &row = static_cast<pxAlertRecord &>(r);
        row.SetText("Flags", hex(flagsOf(row) | kFlagAcknowledged));
        row.SetText("TimeStampAck", now);
        row.SetText("OpAck", userId);
        return true;
    });
    auto &row = static_cast<pxAlertRecord &>(alert);
    // Success means the flag was read back from the table. The same Find refreshes the caller's
    // row, from which WriteHistoryAck then takes the acknowledgement time and operator.
    return written && alerts.Find(row) && (flagsOf(row) & kFlagAcknowledged) != 0;
}

void EventStore::WriteHistoryAck(const pxRecord &alert) {
    daily_.Write(DailyKind::Acknowledged, acknowledgementOf(static_cast<const pxAlertRecord &>(alert)));
}

// Works in three steps: find the alert, commit the acknowledgement if it has none, then remove the
// row if nothing keeps it. The commit comes before the history write, since Recover can rebuild
// the history part from the alert row but not the other way round.
EventStore::Outcome EventStore::Acknowledge(const std::string &handle, const std::string &userId, bool clear) {
    pxEvAlert alerts;
    pxAlertRecord row;
    if (!findAlert(alerts, row, handle))
        return alerts.LastResult() == kRowNotFound || handle.empty() ? Outcome::UnknownHandle : Outcome::Failed;
    const std::uint32_t flags = flagsOf(row);
    const bool before = (flags & kFlagAcknowledged) != 0;
    // A repeated acknowledgement skips the commit, so the first operator and time stand, and goes
    // straight to the removal.
    if (!before) {
        KillPointReached("ack-before-commit");
        if (!CommitAcknowledgement(row, userId)) {
            log("acknowledgement of " + handle + " not stored");
            return Outcome::Failed;
        }
        KillPointReached("ack-after-commit");
        if (flags & kFlagHistoryAtAck)
            WriteHistoryAck(row);
    }
    // The row stays only after a first acknowledgement, without clear, of a response whose
    // persistent priority is not 0. With priority 2, the first request leaves the row flagged; a
    // second one finds it so and deletes it.
    if (clear || before || PersistentPriority(row.Text("EName")) == 0) {
        // A row that is already gone counts as removed.
        if (!alerts.Delete(row) && alerts.LastResult() != kRowNotFound) {
            log("alert " + handle + " could not be removed");
            // Acknowledged all the same; a clear asked for again finds it so and removes it.
            if (clear || before)
                return Outcome::Failed;
        }
    }
    return Outcome::Done;
}

EventStore::Outcome EventStore::Comment(const std::string &handle, const std::string &text) {
    pxEvAlert alerts;
    pxAlertRecord row;
    if (!findAlert(alerts, row, handle))
        return alerts.LastResult() == kRowNotFound || handle.empty() ? Outcome::UnknownHandle : Outcome::Failed;
    const bool written = alerts.Modify(row, [&](pxRecord &r) {
        static_cast<pxAlertRecord &>(r).SetText("CommentText", text);
        return true;
    });
    // Reading the row back gives the comment table the text as the alert table holds it, and also
    // the trigger time needed below.
    if (!written || !alerts.Find(row)) {
        log("comment of " + handle + " not stored");
        return Outcome::Failed;
    }
    // Without a history row there is nothing for a daily comment to belong to, so the text then
    // lives in the alert row alone.
    if (flagsOf(row) & kFlagHistory) {
        SpoolRecord comment;
        comment.SetText("hisTimeStampTrig", row.Text("TimeStampTrig"));
        comment.SetText("hisEHandle", handle);
        comment.SetText("CommentText", row.Text("CommentText"));
        daily_.Write(DailyKind::Commented, comment);
    }
    return Outcome::Done;
}

// The daily rows must be in place before the acknowledgements are checked against them.
void EventStore::Recover() {
    // Flush answers how many rows still wait. While there are some, a history row may be missing
    // just because it has not been written yet, so the check is put off until FlushSpool calls
    // again.
    if (daily_.ArchivingRuns() || daily_.Flush() > 0) {
        recoveryWaits_ = true;
        return;
    }
    recoveryWaits_ = false;
    // The handles are collected first and the query is ended with its block, because RecoverOne
    // deletes from the very table being walked.
    std::vector<std::string> acknowledged;
    {
        pxEvAlert alerts;
        pxAlertRecord row;
        for (bool more = alerts.SelectWhere(row); more; more = alerts.SelectNext(row))
            if (flagsOf(row) & kFlagAcknowledged)
                acknowledged.emplace_back(row.Text("EHandle"));
        alerts.SelectEnd();
    }
    for (const std::string &handle : acknowledged)
        RecoverOne(handle);
}

bool EventStore::RecoverOne(const std::string &handle) {
    pxEvAlert alerts;
    pxAlertRecord row;
    if (!findAlert(alerts, row, handle))
        return false;
    // The day's table, or its archive when a run archived and deleted the day meanwhile: the
    // writer then brings the row back with the acknowledgement.
    pxEvHistoryRecord history;
    const char *trigger = row.Text("TimeStampTrig");
    // Writes only what is lacking: the event keeps history, the alert has an acknowledgement time,
    // and the history row exists without one. A second recovery therefore finds the field filled
    // and writes nothing.
    if ((flagsOf(row) & kFlagHistoryAtAck) && *row.Text("TimeStampAck") &&
        (DailyWriter::FindHistory(trigger, handle, history) ||
         DailyWriter::FindArchivedHistory(trigger, handle, history)) &&
        !*history.Text("hisTimeStampAck")) {
        log("acknowledgement of " + handle + " completed in the history");
        WriteHistoryAck(row);
    }
    // Finishes a removal cut short after the commit. Alerts with a persistent priority stay until
    // they are acknowledged again or cleared.
    if (PersistentPriority(row.Text("EName")) == 0 && alerts.Delete(row))
        log("acknowledged alert " + handle + " removed");
    return true;
}

std::size_t EventStore::FlushSpool() {
    // Recover flushes too, but it may stop early, so the count answered comes from the flush after
    // it.
    if (recoveryWaits_)
        Recover();
    return daily_.Flush();
}

} // namespace eventmgr
