// The access-interval engine: writing the changed intervals to "accint", marking the doors
// and queueing their "addintervals".
#include "dbshell/access_interval.h"

#include "common/objectpath.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/dispatch_queue.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int kAddIntervalsCode = 63;
// A row another program inserted or deleted between our read and our write is read again;
// this bounds how often.
constexpr int kWriteAttempts = 3;

} // namespace

void AccessIntervalCheck::Save() {
    for (const auto &pair : pairs_)
        if (pair->State() != kStateUnchanged)
            SaveDoor(*pair);
}

void AccessIntervalCheck::SaveDoor(AccessIntervalPair &pair) {
    pxPointRecord door;
    const bool isDoor = points_->FindWhere(door, {{pxPointRecord::Index("Hash Number"), pair.Hash()},
                                                  {pxPointRecord::Index("Type"), "Access"}});
    const std::string name = isDoor ? std::string(door.Text("Name")) : FloorGroupName(pair.Hash());
    bool written = false;
    for (const IntervalSet &set : pair.Sets())
        if (set.state == kStateChanged)
            written = SaveInterval(pair, set, name) || written;
    // A floor group has no point row: nothing to mark or queue.
    if (written && isDoor)
        MarkDoorModified(door);
}

std::string AccessIntervalCheck::FloorGroupName(const std::string &hash) {
    pxPointGroupTypeRecord group;
    if (groups_->FindWhere(group, {{pxPointGroupTypeRecord::Index("Hash Number"), hash},
                                   {pxPointGroupTypeRecord::Index("Type"), "Floor"}}))
        return group.Text("Name");
    return {};
}

// The stored uses change by what this engine changed since it read them, so uses another
// program saved meanwhile stay counted. True when a row was inserted, rewritten or deleted.
bool AccessIntervalCheck::SaveInterval(AccessIntervalPair &pair, const IntervalSet &set, const std::string &pointName) {
    const int change = set.count - pair.StoredCount(set.name);
    const pxConditions key{{pxAccessIntervalRecord::Index("Hash Number"), pair.Hash()},
                           {pxAccessIntervalRecord::Index("Time Interval"), set.name}};
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        pxAccessIntervalRecord row;
        if (!intervals_->FindWhere(row, key)) {
            if (change <= 0)
                return false;
            const int uses = std::min(change, kMostTimesUsed);
            row.SetText("Door", pointName);
            row.SetText("Hash Number", pair.Hash());
            row.SetText("Time Interval", set.name);
            row.SetText("APM Zone", set.zone);
            row.SetText("Times Used", std::to_string(uses));
            if (intervals_->Insert(row)) {
                pair.NoteStored(set.name, uses);
                return true;
            }
            continue;
        }
        int uses = 0;
        bool unused = false;
        const bool rewritten = intervals_->Modify(row, [&](pxRecord &stored) {
            auto &r = static_cast<pxAccessIntervalRecord &>(stored);
            uses = std::clamp(ReadTimesUsed(r.Text("Times Used")) + change, 0, kMostTimesUsed);
            unused = uses == 0;
            r.SetText("APM Zone", set.zone);
            r.SetText("Times Used", std::to_string(uses));
            return !unused;
        });
        if (rewritten || (unused && intervals_->Delete(row))) {
            pair.NoteStored(set.name, uses);
            return true;
        }
    }
    std::fprintf(stderr, "orvessa: access intervals: \"%s\" of access point %s was not saved\n", set.name.c_str(),
                 pair.Hash().c_str());
    return false;
}

void AccessIntervalCheck::MarkDoorModified(pxPointRecord &door) {
    if (std::string(door.Text("Modified")) == "N")
        points_->Modify(door, [](pxRecord &stored) {
            auto &r = static_cast<pxPointRecord &>(stored);
            if (std::string(r.Text("Modified")) != "N")
                return false;
            r.SetText("Modified", "Y");
            return true;
        });
    TDispatchQueue *queue = ProgramDispatchQueue();
    if (!queue || !queue->SendAllowed())
        return;
    nstring path;
    JoinAtFields(path, door.Text("Network"), door.Text("APM"), door.Text("Name"));
    if (!path.IsEmpty())
        queue->Add(path.Text(), kDoorKind, kAddIntervalsCode);
}
