// The floor-schedule bookkeeping's save: writing the changed pairs to "flrsched", marking
// their floor groups modified and queueing their panels' "addintervals".
#include "card/access/floor_schedule_check.h"

#include "common/objectpath.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/queue/dispatch_queue.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int kAddIntervalsCode = 63;
constexpr int kMostTimesUsed = 999; // "Times Used" holds three digits

bool needsWriting(const FloorScheduleData &item) {
    return item.GetState() == kFloorChanged || item.GetState() == kFloorUnused;
}

void setCounts(pxFloorScheduleRecord &row, int id, int uses, int state) {
    row.SetText("ID", std::to_string(id));
    row.SetText("Times Used", std::to_string(uses));
    row.SetText("ModState", std::to_string(state));
}

} // namespace

bool FloorScheduleCheck::Save() {
    saveRefused_ = false;
    if (std::none_of(schedules_.begin(), schedules_.end(), [](const auto &item) { return needsWriting(*item); }))
        return true;
    struct Saved {
        FloorScheduleData *item;
        int uses;
    };
    std::vector<Saved> written;
    // Outside a run each row would be kept alone: a refusal half way would keep the rows before it.
    bool refused = !floorSchedules_->BeginChanges();
    const bool placed = refused || PlaceNewPairs();
    for (const auto &item : schedules_) {
        if (refused)
            break;
        if (!needsWriting(*item))
            continue;
        int uses = 0;
        const Written outcome = SaveItem(*item, uses);
        if (outcome == Written::done)
            written.push_back({item.get(), uses});
        refused = outcome == Written::refused;
    }
    if (refused)
        floorSchedules_->CancelChanges();
    if (refused || !floorSchedules_->EndChanges()) {
        std::fprintf(stderr, "orvessa: floor schedules: the access group's floor schedules could not be saved\n");
        saveRefused_ = true;
        return false;
    }
    std::vector<std::string> hashes;
    for (const Saved &w : written) {
        w.item->NoteSaved(w.uses);
        if (std::find(hashes.begin(), hashes.end(), w.item->GetHash()) == hashes.end())
            hashes.emplace_back(w.item->GetHash());
    }
    MarkPanelsChanged(hashes);
    return placed;
}

// Another station may have saved pairs of the same panel since this checker gave its new
// pairs their slots: a new pair that now has a row takes the row's slot, and one whose slot
// another pair now holds moves to the lowest slot free of rows and items. Alone on the table
// nothing moves. True when every new pair has a slot.
bool FloorScheduleCheck::PlaceNewPairs() {
    std::vector<FloorScheduleData *> fresh;
    for (const auto &item : schedules_)
        if (!item->FromRow() && needsWriting(*item) && item->GetTimesUsed() > 0)
            fresh.push_back(item.get());
    if (fresh.empty())
        return true;
    const std::vector<FloorScheduleData> stored = StoredPairs();
    std::vector<FloorScheduleData *> unstored;
    for (FloorScheduleData *item : fresh) {
        const auto row = std::find(stored.begin(), stored.end(), *item);
        if (row != stored.end())
            item->SetID(row->GetID());
        else
            unstored.push_back(item);
    }
    bool placed = true;
    for (FloorScheduleData *item : unstored) {
        const auto held = [&](int slot) {
            for (const FloorScheduleData &row : stored)
                if (row.GetID() == slot && row.GetState() >= kFloorUnchanged && row.GetState() <= 6 &&
                    row.SamePanel(*item) && !(row == *item))
                    return true;
            for (const auto &other : schedules_)
                if (other.get() != item && other->GetID() == slot && other->SamePanel(*item))
                    return true;
            return false;
        };
        if (item->GetID() >= 0 && !held(item->GetID()))
            continue;
        int slot = -1;
        for (int free = 0; slot == -1 && free < item->floorScheduleCapacity; ++free)
            if (!held(free))
                slot = free;
        if (slot == -1) {
            std::fprintf(stderr, "orvessa: floor schedules: no free slot left on %s@%s for %s with %s\n",
                         item->networkName.c_str(), item->apmName.c_str(), item->Access().GetFirstText(),
                         item->GetScheduleName());
            placed = false;
        }
        item->SetID(slot);
    }
    return placed;
}

// Done when the pair's row was written (uses is then what its Times Used now holds); nothing
// for a pair without uses or slot and without a row.
FloorScheduleCheck::Written FloorScheduleCheck::SaveItem(FloorScheduleData &item, int &uses) {
    const auto outcome = [](bool written) { return written ? Written::done : Written::refused; };
    pxFloorScheduleRecord row;
    if (FindRow(row, item.GetHash(), item.GetScheduleName()))
        return outcome(RewriteRow(item, row, uses));
    if (item.GetTimesUsed() == 0 || item.GetID() == -1)
        return Written::nothing;
    row.SetText("APName", item.Access().GetFirstText());
    row.SetText("Hash Number", item.GetHash());
    row.SetText("Schedule", item.GetScheduleName());
    uses = std::min(item.GetTimesUsed(), kMostTimesUsed);
    setCounts(row, item.GetID(), uses, item.GetState());
    if (floorSchedules_->Insert(row))
        return Written::done;
    // Another program stored the pair since this checker looked: count onto its row.
    return outcome(FindRow(row, item.GetHash(), item.GetScheduleName()) && RewriteRow(item, row, uses));
}

// The stored uses change by what this checker changed since it read them. Alone on the
// table that is exactly the item's count and state; when another program counted meanwhile,
// the state follows the uses that result.
bool FloorScheduleCheck::RewriteRow(FloorScheduleData &item, const pxFloorScheduleRecord &found, int &uses) {
    const int change = item.GetTimesUsed() - item.GetUsesRead();
    pxFloorScheduleRecord key(found);
    return floorSchedules_->Modify(key, [&](pxRecord &stored) {
        auto &row = static_cast<pxFloorScheduleRecord &>(stored);
        uses = std::clamp(StoredNumber(row.Text("Times Used")) + change, 0, kMostTimesUsed);
        int state = item.GetState();
        if (change != 0 || uses != item.GetTimesUsed())
            state = uses == 0 ? kFloorUnused : kFloorChanged;
        setCounts(row, item.GetID(), uses, state);
        return true;
    });
}

// Modified goes from "N" to "Y"; the panel's download is queued only when the queue may send
// now (with downloads deferred the panel loads its floor schedules when next initialized).
void FloorScheduleCheck::MarkPanelsChanged(const std::vector<std::string> &hashes) {
    const int hashField = pxPointGroupTypeRecord::Index("Hash Number");
    const int typeField = pxPointGroupTypeRecord::Index("Type");
    for (const std::string &hash : hashes) {
        pxPointGroupTypeRecord group;
        if (floorGroups_->FindWhere(group, {{hashField, hash},
                                            {typeField, "Floor"},
                                            {pxPointGroupTypeRecord::Index("Modified"), "N"}}))
            floorGroups_->Modify(group, [](pxRecord &stored) {
                auto &row = static_cast<pxPointGroupTypeRecord &>(stored);
                if (std::string(row.Text("Modified")) != "N")
                    return false;
                row.SetText("Modified", "Y");
                return true;
            });
        TDispatchQueue *queue = ProgramDispatchQueue();
        if (!queue || !queue->SendAllowed())
            continue;
        nstring path;
        if (floorGroups_->FindWhere(group, {{hashField, hash}, {typeField, "Floor"}}))
            JoinAtFields(path, group.Text("Network"), group.Text("APM"), nullptr);
        if (!path.IsEmpty())
            queue->Add(path.Text(), kApmKind, kAddIntervalsCode);
    }
}
