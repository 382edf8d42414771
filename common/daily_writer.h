#pragma once
// Writes to the daily history and comment tables ("hi" and "co" with the trigger day) that
// may have to wait: the event manager's stand-in makes all its writes here, the commander
// those that meet an archiving run. Each write opens the day's table for itself and closes it at once, so no
// handle stays open for the archiver to meet; each write holds the writers' permit, so a run
// that starts meanwhile waits for it. While the archiving lock is held, while earlier
// writes wait, or when a write fails, the write waits in the spool table and goes, in order,
// once the lock is free (Flush).
#include "common/pxtables/spool_table.h"

#include <cstddef>
#include <functional>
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
    // fails. Answers how many still wait.
    std::size_t Flush();
    std::size_t Waiting() const { return waiting_; }
    // Keeps the row in the spool without trying it (a writer whose tables are closed).
    bool Keep(DailyKind kind, SpoolRecord row);
    bool ArchivingRuns() const;

    // The spool row of a history row (its comment text for a comment).
    static SpoolRecord RowOf(const pxEvHistoryRecord &history, std::string_view comment = {});

    // The row of the history table of that trigger time and handle, when there is one.
    static bool FindHistory(const std::string &trigger, const std::string &handle, pxRecord &out);

private:
    bool Apply(const SpoolRecord &row);
    bool Keep(SpoolRecord &row);

    std::size_t waiting_ = 0;
    long long nextSeq_ = 1;
};

} // namespace orvessa
