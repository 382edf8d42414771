#pragma once
// The stand-in's writes to the daily history and comment tables ("hi" and "co" with the
// trigger day). Each write opens the day's table for itself and closes it at once, so no
// handle stays open for the archiver to meet; each write holds the writers' permit, so a run
// that starts meanwhile waits for it. While the archiving lock is held, while earlier
// writes wait, or when a write fails, the write waits in the spool table and goes, in order,
// once the lock is free (Flush).
#include "tools/eventmgr/manager/spool_table.h"

#include <cstddef>
#include <functional>
#include <string>

namespace eventmgr {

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
    bool ArchivingRuns() const;

    // The row of the history table of that trigger time and handle, when there is one.
    static bool FindHistory(const std::string &trigger, const std::string &handle, pxRecord &out);

private:
    bool Apply(const SpoolRecord &row);
    bool Keep(SpoolRecord &row);

    std::size_t waiting_ = 0;
    long long nextSeq_ = 1;
};

} // namespace eventmgr
