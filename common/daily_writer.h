#pragma once
// Writes to the daily history and comment tables ("hi" and "co" with the trigger day) that
// may have to wait: the event manager's stand-in makes all its writes here, the commander
// those that meet an archiving run. Each write opens the day's table for itself and closes it at once, so no
// handle stays open for the archiver to meet; each write holds the writers' permit, so a run
// that starts meanwhile waits for it. While the archiving lock is held, while earlier
// writes wait, or when a write fails, the write waits in the spool table and goes, in order,
// once the lock is free (Flush).
//
// An acknowledgement or a comment marks the event's history row. When a run has archived the
// row and deleted its day, the row comes back from the day's archive ([Commander] "ArchiveDir")
// into the day's table with the mark, and the day's next archiving takes it into the archive.
// While no table and no archive holds the row (the archive is elsewhere for now), the mark waits
// in the spool, holding back the later writes of that event only, and is tried again whenever
// the day's table or its archive has changed.
#include "common/pxtables/spool_table.h"
#include "common/timedate.h"

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

class pxEvHistoryRecord;

namespace orvessa {

enum class DailyKind : char { History = 'H', Acknowledged = 'A', Commented = 'C' };

class DailyWriter {
public:
    // Counts what waits from an earlier run.
    DailyWriter();

    // Writes now when it may, else keeps it in the spool. False only when the row could be
    // neither written nor kept (logged).
    bool Write(DailyKind kind, SpoolRecord row);
    // Writes what waits, oldest first, while the lock is free; stops at the first write that
    // fails. Answers how many still wait, as Waiting() does.
    std::size_t Flush();
    // The rows that wait and hold back every later write; those of an event whose history row is
    // in no table yet hold back only that event's writes (Holds).
    std::size_t Waiting() const { return waiting_ - parked_; }
    // True when a write of this event must wait behind one kept for it.
    bool Holds(const std::string &trigger, const std::string &handle) const;
    // True when a Flush may write something: rows wait, or the day table or the archive a mark
    // waits for has changed since it was looked at.
    bool Due() const;
    // Keeps the row in the spool without trying it (a writer whose tables are closed).
    bool Keep(DailyKind kind, SpoolRecord row);
    bool ArchivingRuns() const;

    // The spool row of a history row (its comment text for a comment).
    static SpoolRecord RowOf(const pxEvHistoryRecord &history, std::string_view comment = {});

    // The row of the history table of that trigger time and handle, when there is one.
    static bool FindHistory(const std::string &trigger, const std::string &handle, pxRecord &out);
    // Its row in the day's archive, for a day a run archived and deleted (never on the SQL
    // server, whose days are not archived).
    static bool FindArchivedHistory(const std::string &trigger, const std::string &handle, pxRecord &out);

    // What a write came to: done, waiting for its history row, or failed.
    enum class Outcome { Done, Waits, Failed };
    // The files a mark waiting for its row last looked at: the day table and the day's archive
    // of its trigger time, each by its size and time (empty: none).
    struct Looked {
        timedate::Seconds trigger = 0;
        std::string day, archive;
        bool Same(const Looked &other) const { return day == other.day && archive == other.archive; }
    };

private:
    Outcome Apply(const SpoolRecord &row, Looked *looked);
    bool Keep(SpoolRecord &row);

    std::size_t waiting_ = 0, parked_ = 0;
    long long nextSeq_ = 1;
    std::set<std::string> held_;              // events whose writes wait behind a mark
    std::map<std::string, Looked> looked_;    // by the spool row's Seq
};

} // namespace orvessa
