/*
 * Writes history rows, acknowledgements and comments to the daily tables, and spools what cannot
 * be written yet. Write applies a row at once through Apply, or hands it to Keep when earlier rows
 * wait, an archiving run is on or the attempt fails; Flush later replays the spool in the order of
 * Seq. A mark whose history row is found in neither day table nor archive stays spooled, with its
 * event in held_, so that the event's later writes queue behind it. looked_ keeps the file stamps
 * of the last search, from which Due tells whether another try is worthwhile.
 */
#include "common/daily_writer.h"

#include "common/archiving_pause.h"
#include "common/names.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "platform/archive/archive.h"
#include "platform/ini/ini.h"
#include "platform/ipc/instance_lock.h"
#include "platform/paths/paths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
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

using Outcome = DailyWriter::Outcome;

bool applyHistory(const SpoolRecord &row) {
    pxEvHistory day(triggerOf(row));
    pxEvHistoryRecord history = historyOf(row);
    if (!day.CreateWhenMissing())
        return false;
    // A row may be applied twice, when its spool entry outlived the first write, so a duplicate
    // key counts as success.
    return day.Insert(history) || day.LastResult() == kDuplicateKey; // made before: done
}

std::string keyOf(const SpoolRecord &row) {
    return std::string(row.Text("hisTimeStampTrig")) + "/" + row.Text("hisEHandle");
}

// A file's size and time, for telling whether it changed; empty when there is none.
std::string stampOf(const std::string &path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return std::to_string(st.st_size) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

std::string archivePathOf(timedate::Seconds trigger) {
    std::string folder = paths::hostPath(ini::profileString("Commander", "ArchiveDir", "C:\\", 128));
    // A folder set as "/data/arch//" becomes "/data/arch"; a lone "/" is left as it is.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder + "/" + DailyTableName("hi", pxDayOf(trigger)) + ".zip";
}

// What the event's day table and its archive are now.
DailyWriter::Looked filesOf(timedate::Seconds trigger) {
    return {trigger, stampOf(paths::hostPath(pxEvHistory(trigger).FullPath())), stampOf(archivePathOf(trigger))};
}

// The history row of the event from the day's archive, when the archive holds it.
bool archivedRow(const std::string &archivePath, const SpoolRecord &row, pxEvHistoryRecord &out) {
    const std::string day = DailyTableName("hi", pxDayOf(triggerOf(row)));
    std::vector<archive::Entry> entries;
    if (!archive::readDirectory(archivePath, entries).ok())
        return false;
    // Member names are compared without regard to case, as the archive may spell the table's file
    // name differently.
    const auto member = std::find_if(entries.begin(), entries.end(), [&](const archive::Entry &e) {
        return strcasecmp(archive::plainMemberName(e.name).c_str(), (day + ".db").c_str()) == 0;
    });
    if (member == entries.end())
        return false;
    std::error_code ec;
    std::string folder = (std::filesystem::temp_directory_path(ec) / "daily-writer-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so folder names the new directory from here
    // on.
    if (ec || !::mkdtemp(folder.data()))
        return false;
    bool found = false;
    if (archive::extractMembers(archivePath, {{member->name, folder + "/" + day + ".db"}}).ok()) {
        // The table object ends with this block, before the folder holding its file is removed.
        pxEvHistory archived(day, folder.c_str());
        out.SetText("hisTimeStampTrig", row.Text("hisTimeStampTrig"));
        out.SetText("hisEHandle", row.Text("hisEHandle"));
        found = archived.Find(out);
    }
    std::filesystem::remove_all(folder, ec);
    return found;
}

// Marks the event's history row: in its day's table, or, when a run archived and deleted it,
// brought back from the day's archive with the mark. Waits while neither holds it; looked, when
// given, keeps what was looked at, so that the files are looked at again only once changed.
Outcome markHistory(const SpoolRecord &row, const std::function<void(pxRecord &)> &mark,
                    DailyWriter::Looked *looked) {
    pxEvHistory day(triggerOf(row));
    pxEvHistoryRecord history = historyOf(row);
    auto modify = [&] {
        return day.Modify(history, [&](pxRecord &r) {
            mark(r);
            return true;
        });
    };
    // With the SQL server there is no archive to search and nothing to wait for, so a missing row
    // ends the mark as done instead of keeping it in the spool.
    if (day.UsesSql()) {
        // The server's days are never archived: a row that is not there never was.
        if (!day.CreateWhenMissing())
            return Outcome::Failed;
        return modify() || day.LastResult() == kRowNotFound ? Outcome::Done : Outcome::Failed;
    }
    // The stamps are taken before the search. A file that changes during it then differs from the
    // remembered stamp, and the next try looks again.
    const DailyWriter::Looked now = filesOf(triggerOf(row));
    // Neither file changed since the last fruitless search, so opening them again would find
    // nothing new.
    if (looked && looked->Same(now)) {
        *looked = now;
        return Outcome::Waits;
    }
    if (!now.day.empty()) {
        if (modify())
            return Outcome::Done;
        // Only a missing row leads on to the archive; another error says nothing about where the
        // row is, and the write is retried later.
        if (day.LastResult() != kRowNotFound)
            return Outcome::Failed;
    }
    // An archive with the same stamp was searched before, so it is not unpacked again when only
    // the day table changed.
    const bool archiveSeen = looked && looked->archive == now.archive;
    pxEvHistoryRecord archived;
    if (now.archive.empty() || archiveSeen || !archivedRow(archivePathOf(triggerOf(row)), row, archived)) {
        if (looked)
            *looked = now;
        return Outcome::Waits;
    }
    // The mark is set before the insert, so the row never stands in the day table without it. The
    // table itself may have been deleted by the run, hence the call that makes it when missing.
    mark(archived);
    if (!day.CreateWhenMissing())
        return Outcome::Failed;
    if (day.Insert(archived))
        return Outcome::Done;
    // A duplicate key means the row came back into the day table after the search above; then that
    // row is marked instead.
    return day.LastResult() == kDuplicateKey && modify() ? Outcome::Done : Outcome::Failed;
}

Outcome applyAcknowledged(const SpoolRecord &row, DailyWriter::Looked *looked) {
    return markHistory(
        row,
        [&](pxRecord &r) {
            // Only the three acknowledgement fields are copied, so the rest of the stored row
            // keeps its values. Field i of the history table is field i + 2 of the spool row.
            for (const char *field : {"hisTimeStampAck", "hisDateTimeAck", "hisOpAck"}) {
                const int i = orvessa::schema::fieldIndex(orvessa::schema::historyTable.fields, field);
                pxSetText(r, i, pxText(row, i + kHistoryOffset));
            }
        },
        looked);
}

Outcome applyCommented(const SpoolRecord &row, DailyWriter::Looked *looked) {
    const Outcome marked =
        markHistory(row, [](pxRecord &r) { pxSetText(r, pxEvHistoryRecord::Index("hisComment"), "Y"); }, looked);
    // The comment text is written only once the history row is marked; until then the spool row
    // carries both.
    if (marked != Outcome::Done)
        return marked;
    pxEvComment comments(triggerOf(row));
    pxEvCommentRecord comment;
    comment.SetText("commTimeStampTrig", row.Text("hisTimeStampTrig"));
    comment.SetText("commEHandle", row.Text("hisEHandle"));
    comment.SetText("commCommentText", row.Text("CommentText"));
    if (!comments.CreateWhenMissing())
        return Outcome::Failed;
    // An earlier comment of the event is deleted before the insert, so applying the same row twice
    // leaves one comment. Finding none to delete is the usual first case and no error.
    pxEvCommentRecord old = comment;
    if (!comments.Delete(old) && comments.LastResult() != kRowNotFound)
        return Outcome::Failed;
    return comments.Insert(comment) ? Outcome::Done : Outcome::Failed;
}

std::vector<SpoolRecord> waitingRows() {
    SpoolTable table;
    std::vector<SpoolRecord> rows;
    SpoolRecord row;
    // The rows are copied out and the selection ended before they are used, so Flush can delete
    // from the spool without a selection still open.
    for (bool more = table.SelectWhere(row); more; more = table.SelectNext(row))
        rows.push_back(row);
    table.SelectEnd();
    std::sort(rows.begin(), rows.end(), [](const SpoolRecord &a, const SpoolRecord &b) {
        // Seq is padded with zeros to a fixed width, so comparing text gives the order of the
        // numbers: "00000000009" comes before "00000000010".
        return std::string_view(a.Text("Seq")) < std::string_view(b.Text("Seq"));
    });
    return rows;
}

} // namespace

DailyWriter::DailyWriter() {
    SpoolTable table;
    if (!table.CreateWhenMissing())
        log("cannot make the spool table " + table.FullPath());
    // Rows left by an earlier run count as waiting, and numbering goes on after the highest of
    // them so that new rows sort last. held_ starts empty; the first Flush finds out again which
    // events must wait.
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

bool DailyWriter::FindArchivedHistory(const std::string &trigger, const std::string &handle, pxRecord &out) {
    const timedate::Seconds at = std::strtoll(trigger.c_str(), nullptr, 10);
    // Days kept on the SQL server have no archive.
    if (pxEvHistory(at).UsesSql())
        return false;
    // archivedRow reads only these two fields of the spool row, so the others can stay unset.
    SpoolRecord key;
    key.SetText("hisTimeStampTrig", trigger);
    key.SetText("hisEHandle", handle);
    pxEvHistoryRecord row;
    if (!archivedRow(archivePathOf(at), key, row))
        return false;
    out.Assign(row);
    return true;
}

bool DailyWriter::Holds(const std::string &trigger, const std::string &handle) const {
    return held_.count(trigger + "/" + handle) != 0;
}

bool DailyWriter::Due() const {
    if (Waiting() > 0)
        return true;
    for (const auto &[seq, looked] : looked_)
        if (looked.trigger != 0 && !looked.Same(filesOf(looked.trigger)))
            return true;
    return false;
}

bool DailyWriter::Write(DailyKind kind, SpoolRecord row) {
    row.SetText("Kind", std::string(1, static_cast<char>(kind)));
    // A new row must not overtake spooled ones: an acknowledgement written before its spooled
    // history row would find nothing to mark. Rows of a held event queue for the same reason even
    // when nothing else waits.
    if (Waiting() > 0 || held_.count(keyOf(row)))
        return Keep(row);
    const orvessa::DailyWritePermit permit; // a run starting now waits for this write
    if (permit.ArchivingRuns())
        return Keep(row);
    Looked looked;
    switch (Apply(row, &looked)) {
    case Outcome::Done: return true;
    case Outcome::Waits:
        log(std::string("daily write ") + static_cast<char>(kind) + " of " + row.Text("hisEHandle") +
            ": its history row is in no day table and no archive yet; kept until it is");
        // The event is held before Keep runs, because Keep counts the row as parked only if its
        // event is in held_. Keep also gives the row its Seq, which the line storing the stamps
        // needs.
        held_.insert(keyOf(row));
        if (!Keep(row))
            return false;
        looked_[row.Text("Seq")] = looked;
        return true;
    case Outcome::Failed: break;
    }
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

DailyWriter::Outcome DailyWriter::Apply(const SpoolRecord &row, Looked *looked) {
    switch (static_cast<DailyKind>(*row.Text("Kind"))) {
    case DailyKind::History: return applyHistory(row) ? Outcome::Done : Outcome::Failed;
    case DailyKind::Acknowledged: return applyAcknowledged(row, looked);
    case DailyKind::Commented: return applyCommented(row, looked);
    }
    log(std::string("spool row of unknown kind ") + row.Text("Kind") + " dropped");
    // Reported as done so that Flush deletes the row; as a failure it would stop the rows behind
    // it at every Flush.
    return Outcome::Done;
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
    // The number and the counts move only after the insert succeeded, so a lost row leaves no gap
    // and is not counted.
    ++nextSeq_;
    ++waiting_;
    if (held_.count(keyOf(row)))
        ++parked_;
    return true;
}

// The marks whose row is in no table yet are passed over, and with them the later writes of
// their event; the rest go in order.
std::size_t DailyWriter::Flush() {
    if (waiting_ == 0 || ArchivingRuns())
        return Waiting();
    SpoolTable table;
    // Held events are worked out anew on each pass, as a day table or an archive may have appeared
    // since.
    held_.clear();
    std::vector<SpoolRecord> rows = waitingRows();
    std::vector<bool> written(rows.size(), false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SpoolRecord &row = rows[i];
        if (held_.count(keyOf(row)))
            continue;
        // The permit is taken anew for each row, so an archiving run that starts now waits for one
        // write and not for the whole spool.
        const orvessa::DailyWritePermit permit;
        if (permit.ArchivingRuns())
            break;
        // The subscript makes an empty entry on a first try and otherwise hands over the stamps of
        // the last one, so unchanged files are not searched again.
        const Outcome outcome = Apply(row, &looked_[row.Text("Seq")]);
        if (outcome == Outcome::Waits) {
            held_.insert(keyOf(row));
            continue;
        }
        // A row that was applied but could not be deleted stays in the spool and is applied again
        // later.
        if (outcome == Outcome::Failed || !table.Delete(row))
            break; // written twice later does no harm; the order is kept
        looked_.erase(row.Text("Seq"));
        written[i] = true;
    }
    // Both counts are rebuilt from what stayed. Of five rows with two written and one of the rest
    // belonging to a held event, waiting_ becomes 3 and parked_ 1.
    waiting_ = parked_ = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!written[i]) {
            ++waiting_;
            parked_ += held_.count(keyOf(rows[i]));
        }
    return Waiting();
}

} // namespace orvessa
