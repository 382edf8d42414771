#pragma once
// The deferred commands: what the I/O server could not carry out when it came (its network was
// not up, its port busy, its time still ahead) waits as a row of table "schduler" and, beside
// it, as a copy in memory that the queue check walks. The table is what counts: the queue
// survives a restart because it lives there, every row is written before its copy is kept,
// and a row leaves the table only once it ran, expired, failed for the fifth time or was
// purged for its network. Rows are keyed on all ten fields; numbers are decimal texts.
#include "common/pxtables/pxtables.h"
#include "ioserver/commands/nmessage.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace orvessa {

// The row for a command, queued now; nullopt (and why) when a field would not fit its column
// and so could name another target or carry another value.
std::optional<pxSchedulerRecord> QueueRowFor(const std::string &target, const NMessage &message,
                                             timedate::Seconds now, std::string *why = nullptr);

// The row's fields as the queue check reads them.
timedate::Seconds QueuedExecuteTime(const pxSchedulerRecord &row);
timedate::Seconds QueuedExpiry(const pxSchedulerRecord &row);
int QueuedRetries(const pxSchedulerRecord &row);
int QueuedPriority(const pxSchedulerRecord &row);
int QueuedCode(const pxSchedulerRecord &row);
// The command as it is run: code, "String Param", "Long Param", execute time, priority and expiry.
NMessage QueuedMessage(const pxSchedulerRecord &row);
// "Command Code", target and execute time, for the log.
std::string QueuedDescription(const pxSchedulerRecord &row);

// Whether a connect of the row's network leaves the row queued: door and point commands of
// the last 12 hours, and any row whose time is still ahead.
bool KeptAtConnect(const pxSchedulerRecord &row, timedate::Seconds now);

class CommandQueue {
public:
    static constexpr timedate::Seconds kDoorCommandsKeptFor = 43200;
    static constexpr int kMaxRetries = 4; // the fifth failure drops a row

    explicit CommandQueue(pxScheduler &table) : table_(table) {}

    // Writes the row and keeps its copy; false (nothing kept) when the table refused it.
    bool Add(const pxSchedulerRecord &row);
    // With a network: deletes that network's rows a connect does not keep, in one transaction,
    // from one read of the table; then the copies are those of every row left. The earliest
    // execute time among them (0 when none).
    timedate::Seconds Reload(const std::string &network, timedate::Seconds now);

    bool Empty() const { return rows_.empty(); }
    std::size_t Size() const { return rows_.size(); }
    const std::deque<pxSchedulerRecord> &Rows() const { return rows_; }
    pxSchedulerRecord TakeFirst();
    void PutBack(const pxSchedulerRecord &row) { rows_.push_back(row); }

    // The row is still in the table: nobody removed it since it was read.
    bool StillQueued(const pxSchedulerRecord &row);
    // Deletes the row from the table.
    bool Remove(pxSchedulerRecord &row);
    // Writes the row again with "Retry Count" one up, in one step; row then holds the new count.
    // False when the row is no longer there, or the table refused.
    bool CountFailure(pxSchedulerRecord &row);

private:
    pxScheduler &table_;
    std::deque<pxSchedulerRecord> rows_;
};

} // namespace orvessa
