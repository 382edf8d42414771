/*
 * Turns commands into rows of text fields and back, and keeps the table and its copies in memory
 * in step. QueueRowFor builds a row, Add writes it to the table and then to rows_, and the Queued
 * functions read its texts back as numbers or as a message. TakeFirst hands out a copy but leaves
 * the table row alone, so the caller still has to settle it with Remove, CountFailure or PutBack.
 * Reload builds the copies anew from the table.
 */
#include "ioserver/commands/command_queue.h"

#include "ioserver/publishing/notices.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace orvessa {

namespace {

using Field = pxSchedulerRecord::FieldName;

// Door and point commands a connect keeps while they are recent: close, open, secure, 4, access,
// pulse, arm, disarm, latch on, latch off, lock, unlock, 57 and 58.
constexpr int kKeptCodes[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 16, 17, 57, 58};

const schema::FieldLayout &layoutOf(int field) {
    return pxSchedulerRecord::Layout.fields[static_cast<std::size_t>(field)];
}

// A text without leading digits reads as 0, so an empty "Retry Count" means no failure yet.
long long numberOf(const pxSchedulerRecord &row, Field field) { return std::strtoll(row.Text(field), nullptr, 10); }

// Without an "@" the whole target is the network; "North@5" gives "North".
std::string networkOf(const std::string &target) { return target.substr(0, target.find('@')); }

} // namespace

// The "Latency" column takes the moment of expiry, not a duration: a command for time 1000 with
// latency 60 is parsed to expiry 1060, and "1060" is stored.
std::optional<pxSchedulerRecord> QueueRowFor(const std::string &target, const NMessage &message,
                                             timedate::Seconds now, std::string *why) {
    using Row = pxSchedulerRecord;
    const std::pair<int, std::string> fields[] = {
        {Row::Index("Execute Time"), std::to_string(message.time)},
        {Row::Index("Priority"), std::to_string(message.priority)},
        {Row::Index("Network"), networkOf(target)},
        {Row::Index("Command Code"), std::to_string(message.code)},
        {Row::Index("Address"), target},
        {Row::Index("Long Param"), std::to_string(message.number)},
        {Row::Index("String Param"), message.text},
        {Row::Index("Latency"), std::to_string(message.expiry)},
        {Row::Index("Time In Queue"), std::to_string(now)},
    };
    Row row;
    for (const auto &[field, text] : fields) {
        const schema::FieldLayout &layout = layoutOf(field);
        if (text.size() > static_cast<std::size_t>(layout.width)) {
            if (why)
                *why = std::string("its \"") + layout.name + "\" (" + text + ") is longer than the queue's column";
            return std::nullopt;
        }
        pxSetText(row, field, text);
    }
    return row;
}

timedate::Seconds QueuedExecuteTime(const pxSchedulerRecord &row) { return numberOf(row, "Execute Time"); }
timedate::Seconds QueuedExpiry(const pxSchedulerRecord &row) { return numberOf(row, "Latency"); }
int QueuedRetries(const pxSchedulerRecord &row) { return static_cast<int>(numberOf(row, "Retry Count")); }
int QueuedPriority(const pxSchedulerRecord &row) { return static_cast<int>(numberOf(row, "Priority")); }
int QueuedCode(const pxSchedulerRecord &row) { return static_cast<int>(numberOf(row, "Command Code")); }

NMessage QueuedMessage(const pxSchedulerRecord &row) {
    // The constructor puts the current time in place of an execute time of 0. It takes no expiry,
    // so that is set afterwards.
    NMessage message(QueuedCode(row), row.Text("String Param"), static_cast<long>(numberOf(row, "Long Param")),
                     QueuedExecuteTime(row), QueuedPriority(row));
    message.expiry = QueuedExpiry(row);
    return message;
}

std::string QueuedDescription(const pxSchedulerRecord &row) {
    return "command " + std::string(row.Text("Command Code")) + " for \"" + row.Text("Address") + "\" due at " +
           row.Text("Execute Time");
}

bool KeptAtConnect(const pxSchedulerRecord &row, timedate::Seconds now) {
    const timedate::Seconds executeTime = QueuedExecuteTime(row);
    if (executeTime > now)
        return true;
    // With now at 100000, a close command due at 56800 is kept and one due at 56799 is not; a code
    // outside the list goes once its time has come.
    const int code = QueuedCode(row);
    return std::find(std::begin(kKeptCodes), std::end(kKeptCodes), code) != std::end(kKeptCodes) &&
           executeTime >= now - CommandQueue::kDoorCommandsKeptFor;
}

bool CommandQueue::Add(const pxSchedulerRecord &row) {
    pxSchedulerRecord written(row);
    if (!table_.Insert(written)) {
        ServerNotices::Log("the queue table did not take " + QueuedDescription(row) + "; it is not queued");
        return false;
    }
    rows_.push_back(written);
    return true;
}

timedate::Seconds CommandQueue::Reload(const std::string &network, timedate::Seconds now) {
    std::deque<pxSchedulerRecord> rows;
    std::vector<pxSchedulerRecord> purged;
    pxSchedulerRecord read;
    for (bool found = table_.SelectWhere(read); found; found = table_.SelectNext(read)) {
        // With an empty network nothing is purged, and the call only refreshes the copies.
        if (!network.empty() && network == read.Text("Network") && !KeptAtConnect(read, now))
            purged.push_back(read);
        else
            rows.push_back(read);
    }
    table_.SelectEnd();
    if (!purged.empty()) {
        const bool run = table_.BeginChanges();
        for (pxSchedulerRecord &row : purged)
            table_.Delete(row);
        // When the changes fail, the purged rows go back among the copies so that memory still
        // matches the table; they then stand at the end, out of the order read.
        if (run && !table_.EndChanges()) {
            ServerNotices::Log("the queued rows of network \"" + network + "\" could not be purged; they stay");
            for (pxSchedulerRecord &row : purged)
                rows.push_back(row);
        } else {
            ServerNotices::Log(std::to_string(purged.size()) + " queued commands of network \"" + network +
                               "\" purged at its connect");
        }
    }
    rows_ = std::move(rows);
    timedate::Seconds earliest = 0;
    for (const pxSchedulerRecord &row : rows_) {
        const timedate::Seconds time = QueuedExecuteTime(row);
        if (earliest == 0 || time < earliest)
            earliest = time;
    }
    return earliest;
}

// The queue must not be Empty, as front() of an empty deque is undefined. Until Remove is called
// the row is still in the table, so a Reload in between brings its copy back.
pxSchedulerRecord CommandQueue::TakeFirst() {
    pxSchedulerRecord row(rows_.front());
    rows_.pop_front();
    return row;
}

bool CommandQueue::StillQueued(const pxSchedulerRecord &row) {
    pxSchedulerRecord found(row);
    return table_.Find(found);
}

bool CommandQueue::Remove(pxSchedulerRecord &row) { return table_.Delete(row); }

bool CommandQueue::CountFailure(pxSchedulerRecord &row) {
    if (!StillQueued(row))
        return false;
    // row keeps the old count until the table has the new one. Rows are keyed on all their fields,
    // so a count raised too early would make a later StillQueued or Remove look for a row that is
    // not there.
    pxSchedulerRecord counted(row);
    counted.SetText("Retry Count", std::to_string(QueuedRetries(row) + 1));
    if (!table_.Replace(row, counted))
        return false;
    row = counted;
    return true;
}

} // namespace orvessa
