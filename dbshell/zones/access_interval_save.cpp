// The access-interval engine: writing the changed intervals to "accint", marking the doors
// and queueing their "addintervals".
#include "dbshell/zones/access_interval.h"

#include "common/objectpath.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/queue/dispatch_queue.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int kAddIntervalsCode = 63;

void setRow(pxAccessIntervalRecord &row, const StoredInterval &values) {
    row.SetText("Door", values.point);
    row.SetText("Time Interval", values.interval);
    row.SetText("APM Zone", values.zone);
    row.SetText("Times Used", std::to_string(values.used));
}

} // namespace

bool AccessIntervalCheck::Save() {
    std::vector<std::string> written;
    if (!SaveIntervals(written))
        return false;
    MarkDoorsModified(written);
    return true;
}

// All rows in one run: another program sees the group's change whole. False (nothing kept,
// nothing marked) when a write was refused or the run could not be kept.
bool AccessIntervalCheck::SaveIntervals(std::vector<std::string> &written) {
    std::vector<std::map<std::string, StoredInterval>> before;
    for (const auto &pair : pairs_)
        before.push_back(pair->StoredRows());
    // Outside a run each row would be kept alone: a refusal half way would keep the rows before it.
    bool refused = !intervals_->BeginChanges();
    for (const auto &pair : pairs_) {
        if (refused)
            break;
        if (pair->State() == kStateUnchanged)
            continue;
        const std::string hash = pair->Hash();
        const AccessPointPlace &door = DoorPlace(hash);
        const std::string name = door.found ? door.name : FloorPlace(hash).name;
        bool changed = false;
        for (const IntervalSet &set : pair->Sets()) {
            if (set.state != kStateChanged)
                continue;
            const Written outcome = SaveInterval(*pair, set, name);
            changed = changed || outcome == Written::done;
            if ((refused = outcome == Written::refused))
                break;
        }
        if (changed)
            written.push_back(hash);
    }
    if (refused)
        intervals_->CancelChanges();
    if (!refused && intervals_->EndChanges())
        return true;
    std::fprintf(stderr, "orvessa: access intervals: the access group's intervals could not be saved\n");
    for (std::size_t i = 0; i < pairs_.size(); ++i)
        pairs_[i]->SetStoredRows(before[i]);
    written.clear();
    return false;
}

// The stored uses change by what this engine changed since it read them, so uses another
// program saved meanwhile stay counted. Done when a row was inserted, rewritten or deleted.
AccessIntervalCheck::Written AccessIntervalCheck::SaveInterval(AccessIntervalPair &pair, const IntervalSet &set,
                                                               const std::string &pointName) {
    const StoredInterval *stored = pair.Stored(set.name);
    const int change = set.count - (stored ? stored->used : 0);
    if (stored)
        return RewriteInterval(pair, set, *stored, change);
    if (change <= 0)
        return Written::nothing;
    StoredInterval added{pointName, set.name, set.zone, std::min(change, kMostTimesUsed)};
    pxAccessIntervalRecord row;
    row.SetText("Hash Number", pair.Hash());
    setRow(row, added);
    if (intervals_->Insert(row)) {
        pair.NoteStored(added);
        return Written::done;
    }
    // Another program stored the interval since this engine read the access point.
    if (!intervals_->FindWhere(row, {{pxAccessIntervalRecord::Index("Hash Number"), pair.Hash()},
                                     {pxAccessIntervalRecord::Index("Time Interval"), set.name}}))
        return Written::refused;
    return RewriteInterval(pair, set, {row.Text("Door"), set.name, set.zone, 0}, change);
}

AccessIntervalCheck::Written AccessIntervalCheck::RewriteInterval(AccessIntervalPair &pair, const IntervalSet &set,
                                                                  const StoredInterval &row, int change) {
    pxAccessIntervalRecord key;
    key.SetText("Door", row.point);
    key.SetText("Hash Number", pair.Hash());
    key.SetText("Time Interval", set.name);
    StoredInterval now{row.point, set.name, set.zone, 0};
    bool found = false;
    const bool rewritten = intervals_->Modify(key, [&](pxRecord &stored) {
        auto &r = static_cast<pxAccessIntervalRecord &>(stored);
        found = true;
        now.used = std::clamp(ReadTimesUsed(r.Text("Times Used")) + change, 0, kMostTimesUsed);
        setRow(r, now);
        return now.used != 0;
    });
    if (rewritten) {
        pair.NoteStored(now);
        return Written::done;
    }
    if (found) {
        // The row's last use went (it goes), or its write was refused.
        if (now.used != 0 || !intervals_->Delete(key))
            return Written::refused;
        pair.ForgetStored(set.name);
        return Written::done;
    }
    // Another program deleted the row since this engine read it: what is left is this
    // engine's change.
    pair.ForgetStored(set.name);
    if (change <= 0)
        return Written::nothing;
    now.used = std::min(change, kMostTimesUsed);
    setRow(key, now);
    if (!intervals_->Insert(key))
        return Written::refused;
    pair.NoteStored(now);
    return Written::done;
}

// The doors of the rows written are marked modified (only from "N") in one run, and their
// "addintervals" queued when the queue may send. A floor group has no point to mark.
void AccessIntervalCheck::MarkDoorsModified(const std::vector<std::string> &hashes) {
    points_->BeginChanges();
    for (const std::string &hash : hashes) {
        const AccessPointPlace &door = DoorPlace(hash);
        if (!door.found)
            continue;
        pxPointRecord row;
        row.SetText("Name", door.name);
        row.SetText("Network", door.network);
        row.SetText("APM", door.apm);
        points_->Modify(row, [](pxRecord &stored) {
            auto &r = static_cast<pxPointRecord &>(stored);
            if (std::string(r.Text("Modified")) != "N")
                return false;
            r.SetText("Modified", "Y");
            return true;
        });
    }
    points_->EndChanges();
    TDispatchQueue *queue = ProgramDispatchQueue();
    if (!queue || !queue->SendAllowed())
        return;
    for (const std::string &hash : hashes) {
        const AccessPointPlace &door = DoorPlace(hash);
        nstring path;
        JoinAtFields(path, door.network.c_str(), door.apm.c_str(), door.name.c_str());
        if (door.found && !path.IsEmpty())
            queue->Add(path.Text(), kDoorKind, kAddIntervalsCode);
    }
}
