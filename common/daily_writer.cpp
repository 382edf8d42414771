#include "common/daily_writer.h"

#include "common/archiving_pause.h"
#include "common/names.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "platform/ipc/instance_lock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace orvessa {

namespace {

using orvessa::dbengine::kDuplicateKey;
using orvessa::dbengine::kRowNotFound;

// The history fields follow "Seq" and "Kind" in the spool row, in the history table's order.
constexpr int kHistoryOffset = 2;
constexpr int kHistoryFields = 15;
constexpr int kSeqWidth = 11;

timedate::Seconds triggerOf(const SpoolRecord &row) {
    return std::strtoll(row.Text("hisTimeStampTrig"), nullptr, 10);
}

void log(const std::string &text) { std::fprintf(stderr, "daily tables: %s\n", text.c_str()); }

pxEvHistoryRecord historyOf(const SpoolRecord &row) {
    pxEvHistoryRecord history;
    for (int i = 0; i < kHistoryFields; ++i)
        pxSetText(history, i, pxText(row, i + kHistoryOffset));
    return history;
}

bool applyHistory(const SpoolRecord &row) {
    pxEvHistory day(triggerOf(row));
    pxEvHistoryRecord history = historyOf(row);
    if (!day.Create())
        return false;
    return day.Insert(history) || day.LastResult() == kDuplicateKey; // made before: done
}

// A history row that is not there (History was off, or the row was archived away) has
// nothing to mark.
bool markHistory(const SpoolRecord &row, const std::function<void(pxRecord &)> &mark) {
    pxEvHistory day(triggerOf(row));
    pxEvHistoryRecord history = historyOf(row);
    if (!day.Create())
        return false;
    const bool marked = day.Modify(history, [&](pxRecord &r) {
        mark(r);
        return true;
    });
    return marked || day.LastResult() == kRowNotFound;
}

bool applyAcknowledged(const SpoolRecord &row) {
    return markHistory(row, [&](pxRecord &r) {
        for (const char *field : {"hisTimeStampAck", "hisDateTimeAck", "hisOpAck"}) {
            const int i = orvessa::schema::fieldIndex(orvessa::schema::historyTable.fields, field);
            pxSetText(r, i, pxText(row, i + kHistoryOffset));
        }
    });
}

bool applyCommented(const SpoolRecord &row) {
    const bool marked = markHistory(row, [](pxRecord &r) { pxSetText(r, pxEvHistoryRecord::Index("hisComment"), "Y"); });
    if (!marked)
        return false;
    pxEvComment comments(triggerOf(row));
    pxEvCommentRecord comment;
    comment.SetText("commTimeStampTrig", row.Text("hisTimeStampTrig"));
    comment.SetText("commEHandle", row.Text("hisEHandle"));
    comment.SetText("commCommentText", row.Text("CommentText"));
    if (!comments.Create())
        return false;
    pxEvCommentRecord old = comment;
    if (!comments.Delete(old) && comments.LastResult() != kRowNotFound)
        return false;
    return comments.Insert(comment);
}

std::vector<SpoolRecord> waitingRows() {
    SpoolTable table;
    std::vector<SpoolRecord> rows;
    SpoolRecord row;
    for (bool more = table.SelectWhere(row); more; more = table.SelectNext(row))
        rows.push_back(row);
    table.SelectEnd();
    std::sort(rows.begin(), rows.end(), [](const SpoolRecord &a, const SpoolRecord &b) {
        return std::string_view(a.Text("Seq")) < std::string_view(b.Text("Seq"));
    });
    return rows;
}

} // namespace

DailyWriter::DailyWriter() {
    SpoolTable table;
    if (!table.Create())
        log("cannot make the spool table " + table.FullPath());
    for (const SpoolRecord &row : waitingRows()) {
        ++waiting_;
        nextSeq_ = std::max(nextSeq_, std::atoll(row.Text("Seq")) + 1);
    }
}

bool DailyWriter::ArchivingRuns() const {
    return orvessa::ipc::isInstanceLockHeld(orvessa::ProgramTable[orvessa::PT_SemArchiving]);
}

bool DailyWriter::FindHistory(const std::string &trigger, const std::string &handle, pxRecord &out) {
    pxEvHistory day(std::strtoll(trigger.c_str(), nullptr, 10));
    pxEvHistoryRecord row;
    row.SetText("hisTimeStampTrig", trigger);
    row.SetText("hisEHandle", handle);
    if (!day.Find(row))
        return false;
    out.Assign(row);
    return true;
}

bool DailyWriter::Write(DailyKind kind, SpoolRecord row) {
    row.SetText("Kind", std::string(1, static_cast<char>(kind)));
    if (waiting_ > 0)
        return Keep(row);
    const orvessa::DailyWritePermit permit; // a run starting now waits for this write
    if (permit.ArchivingRuns())
        return Keep(row);
    if (Apply(row))
        return true;
    log(std::string("daily write ") + static_cast<char>(kind) + " of " + row.Text("hisEHandle") +
        " failed; kept for later");
    return Keep(row);
}

SpoolRecord DailyWriter::RowOf(const pxEvHistoryRecord &history, std::string_view comment) {
    SpoolRecord row;
    for (int i = 0; i < kHistoryFields; ++i)
        pxSetText(row, i + kHistoryOffset, pxText(history, i));
    row.SetText("CommentText", comment);
    return row;
}

bool DailyWriter::Keep(DailyKind kind, SpoolRecord row) {
    row.SetText("Kind", std::string(1, static_cast<char>(kind)));
    return Keep(row);
}

bool DailyWriter::Apply(const SpoolRecord &row) {
    switch (static_cast<DailyKind>(*row.Text("Kind"))) {
    case DailyKind::History: return applyHistory(row);
    case DailyKind::Acknowledged: return applyAcknowledged(row);
    case DailyKind::Commented: return applyCommented(row);
    }
    log(std::string("spool row of unknown kind ") + row.Text("Kind") + " dropped");
    return true;
}

bool DailyWriter::Keep(SpoolRecord &row) {
    char seq[kSeqWidth + 1];
    std::snprintf(seq, sizeof seq, "%0*lld", kSeqWidth, nextSeq_);
    row.SetText("Seq", seq);
    SpoolTable table;
    if (!table.Insert(row)) {
        log(std::string("daily write of ") + row.Text("hisEHandle") + " could not be kept: lost");
        return false;
    }
    ++nextSeq_;
    ++waiting_;
    return true;
}

std::size_t DailyWriter::Flush() {
    if (waiting_ == 0 || ArchivingRuns())
        return waiting_;
    SpoolTable table;
    for (SpoolRecord &row : waitingRows()) {
        const orvessa::DailyWritePermit permit;
        if (permit.ArchivingRuns() || !Apply(row))
            break;
        if (!table.Delete(row))
            break; // written twice later does no harm; the order is kept
        --waiting_;
    }
    return waiting_;
}

} // namespace orvessa
