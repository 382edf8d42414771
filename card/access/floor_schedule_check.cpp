// The floor-schedule bookkeeping: loading an access group's pairs, finding their panels and
// giving them slots.
#include "card/access/floor_schedule_check.h"

#include "common/pxtables/pxtables.h"
#include "dbshell/zones/apm_model.h"

#include <algorithm>
#include <cstring>

namespace {

// Compared exactly, both with an item's third text and with the "Type" column of the point groups.
constexpr const char *kFloorType = "Floor";

// Leaves a panel with no names and a capacity of 0, which offers no free slot. This is also the
// result for anything that is not a floor group or whose panel cannot be found.
void resetPanel(APMData &panel) {
    panel.apmName.clear();
    panel.networkName.clear();
    panel.model = kModel4420e;
    panel.floorScheduleCapacity = 0;
}

// The panel fields alone, so an item keeps what it is.
void copyPanel(APMData &to, const APMData &from) {
    to.apmName = from.apmName;
    to.networkName = from.networkName;
    to.model = from.model;
    to.floorScheduleCapacity = from.floorScheduleCapacity;
}

} // namespace

// A null group name is taken as an empty one. The group's pairs are gathered and the selection
// ended before the first floor-schedule look-up starts.
FloorScheduleCheck::FloorScheduleCheck(const char *groupName)
    : group_(groupName ? groupName : ""), accessSchedules_(std::make_unique<pxAccessSchedule>()),
      apms_(std::make_unique<pxAPM>()), elevators_(std::make_unique<pxAPM4420k>()),
      floorGroups_(std::make_unique<pxPointGroupType>()), floorSchedules_(std::make_unique<pxFloorSchedule>()) {
    std::vector<std::pair<std::string, std::string>> pairs; // hash, time schedule
    pxAccessScheduleRecord row;
    const pxConditions ofGroup{{pxAccessScheduleRecord::Index("Access Group"), group_}};
    for (bool found = accessSchedules_->SelectWhere(row, ofGroup); found; found = accessSchedules_->SelectNext(row, ofGroup))
        pairs.emplace_back(row.Text("Hash Number"), row.Text("Time Schedule"));
    accessSchedules_->SelectEnd();
    for (const auto &[hash, schedule] : pairs) {
        pxFloorScheduleRecord stored;
        // A pair without a floor-schedule row is left out of the list; Meet can still bring it in
        // later.
        if (!FindRow(stored, hash.c_str(), schedule.c_str()))
            continue;
        auto item = std::make_unique<FloorScheduleData>(stored);
        FillPanel(*item, item->GetHash(), item->Access().GetThirdText());
        schedules_.Add(std::move(item));
    }
}

// Defined here because deleting through the unique_ptr members needs the complete table types,
// which this file includes.
FloorScheduleCheck::~FloorScheduleCheck() = default;

bool FloorScheduleCheck::FindRow(pxFloorScheduleRecord &row, const char *hash, const char *schedule) {
    return floorSchedules_->FindWhere(row, {{pxFloorScheduleRecord::Index("Hash Number"), hash},
                                            {pxFloorScheduleRecord::Index("Schedule"), schedule}});
}

// Resets first, so a panel filled earlier keeps nothing old when the type is not a floor or the
// look-up fails.
void FloorScheduleCheck::FillPanel(APMData &panel, const std::string &hash, const std::string &type) {
    resetPanel(panel);
    PanelKey where;
    if (type == kFloorType && FloorGroupPanel(hash, where))
        LoadPanel(panel, where);
}

bool FloorScheduleCheck::FloorGroupPanel(const std::string &hash, PanelKey &where) {
    pxPointGroupTypeRecord group;
    if (!floorGroups_->FindWhere(group, {{pxPointGroupTypeRecord::Index("Hash Number"), hash},
                                         {pxPointGroupTypeRecord::Index("Type"), kFloorType}}))
        return false;
    where = {group.Text("Network"), group.Text("APM")};
    return true;
}

void FloorScheduleCheck::LoadPanel(APMData &panel, const PanelKey &where) {
    resetPanel(panel);
    pxAPMRecord apm;
    apm.SetText("Name", where.second);
    apm.SetText("Network", where.first);
    if (!apms_->Find(apm))
        return;
    const int model = ApmModelCode(apm.Text("Type"));
    // A type without a model code falls back to kModel4420e, which gets no floor-schedule
    // capacity.
    panel.model = model == 0 ? kModel4420e : model;
    if (panel.model == kModel4420k) {
        pxAPM4420kRecord elevator;
        elevator.SetText("Name", where.second);
        elevator.SetText("Network", where.first);
        // Capacity is given only to a kModel4420k panel whose elevator row has a non-zero
        // "Floors". Other panels that are found still get their names below, but with capacity 0.
        if (elevators_->Find(elevator) && StoredNumber(elevator.Text("Floors")) != 0)
            panel.floorScheduleCapacity = kElevatorFloorSchedules;
    }
    panel.apmName = where.second;
    panel.networkName = where.first;
}

// Reads the whole table, other groups' rows included, because the pairs on a panel share its slots
// whichever group uses them.
std::vector<FloorScheduleData> FloorScheduleCheck::StoredPairs() {
    std::vector<FloorScheduleData> stored;
    pxFloorScheduleRecord row;
    for (bool found = floorSchedules_->SelectWhere(row); found; found = floorSchedules_->SelectNext(row))
        stored.emplace_back(row);
    floorSchedules_->SelectEnd();

    // Saves repeated look-ups: 40 rows spread over 4 floor groups need 4 panel searches, not 40. A
    // hash without a panel is remembered too, as a reset one.
    std::map<std::string, APMData> panels; // floor-group hash to its panel, this reading only
    for (FloorScheduleData &entry : stored) {
        auto known = panels.find(entry.GetHash());
        if (known == panels.end()) {
            known = panels.emplace(entry.GetHash(), APMData()).first;
            FillPanel(known->second, entry.GetHash(), kFloorType);
        }
        copyPanel(entry, known->second);
    }
    return stored;
}

// Listed items come first and hide their stored rows, so changes not yet saved win and no pair is
// collected twice. Items with ID -1 hold no slot and are passed over.
void FloorScheduleCheck::CollectPanelSchedules(const APMData &panel, std::vector<FloorScheduleData> &collected) {
    collected.clear();
    for (const auto &item : schedules_)
        if (item->GetID() != -1 && item->SamePanel(panel))
            collected.push_back(*item);
    for (FloorScheduleData &entry : StoredPairs())
        if (!Find(entry) && entry.SamePanel(panel))
            collected.push_back(std::move(entry));
}

// Returns the slot the pair already has, or else the lowest free one; -1 means none, with the
// reason in error_. With capacity 4 and slots 0, 1 and 3 taken, a new pair gets 2. Nothing is
// reserved here; the caller must store the number.
int FloorScheduleCheck::AllocateSlot(const APMData &panel, const FloorScheduleData *item) {
    const int capacity = panel.floorScheduleCapacity;
    std::vector<bool> taken(static_cast<std::size_t>(std::max(capacity, 0)), false);
    // The reason to report if no slot is free. It changes to the panel-load error once a counted
    // slot is held by a pair in state kFloorUnused or above.
    int code = kFloorCapacityError;
    std::vector<FloorScheduleData> collected;
    CollectPanelSchedules(panel, collected);

    for (const FloorScheduleData &entry : collected) {
        const int state = entry.GetState();
        if (item && entry == *item) {
            // The pair still has its slot but is in a state that cannot be taken up again, so it
            // is refused even if other slots are free.
            if (state == kFloorUnused || state == 6) {
                error_ = kFloorPanelLoadError;
                return -1;
            }
            if (entry.GetID() == -1)
                error_ = code;
            return entry.GetID();
        }
        const int id = entry.GetID();
        // The bounds on id guard the index into taken. With capacity 0 every other entry is
        // skipped here, the search below finds nothing, and the capacity error stands.
        if (state < kFloorUnchanged || state > 6 || id < 0 || id >= capacity)
            continue;
        taken[static_cast<std::size_t>(id)] = true;
        if (state >= kFloorUnused)
            code = kFloorPanelLoadError;
    }
    for (int slot = 0; slot < capacity; ++slot)
        if (!taken[static_cast<std::size_t>(slot)])
            return slot;
    error_ = code;
    return -1;
}

// Works on a probe that does not join the list, so asking uses up no slot. A refusal does set
// error_.
bool FloorScheduleCheck::CanAddAccessSchedule(const AccessScheduleData &schedule) {
    FloorScheduleData probe(schedule);
    FillPanel(probe, probe.GetHash(), probe.Access().GetThirdText());
    return AllocateSlot(probe, &probe) != -1;
}

// The list's item for the schedule's pair; a pair met for the first time joins the list,
// from its stored row when it has one.
FloorScheduleData *FloorScheduleCheck::Meet(const AccessScheduleData &schedule) {
    const FloorScheduleData probe(schedule);
    if (FloorScheduleData *known = Find(probe))
        return known;
    pxFloorScheduleRecord stored;
    auto item = FindRow(stored, probe.GetHash(), probe.GetScheduleName()) ? std::make_unique<FloorScheduleData>(stored)
                                                                           : std::make_unique<FloorScheduleData>(probe);
    // The panel must be filled before the item is used, since AllocateSlot takes both the capacity
    // and the panel to compare from it.
    FillPanel(*item, item->GetHash(), item->Access().GetThirdText());
    return schedules_.Add(std::move(item));
}

// Adding a pair that already has a slot gives back the same number and counts one more use, so two
// adds take one slot and two uses. On failure the pair stays in the list, with neither ID nor use
// count changed.
bool FloorScheduleCheck::AddAccessSchedule(const AccessScheduleData &schedule) {
    FloorScheduleData *item = Meet(schedule);
    const int slot = AllocateSlot(*item, item);
    if (slot == -1)
        return false;
    item->SetID(slot);
    item->AddUse();
    return true;
}

// Looks in the list alone, not in the table, and returns false for a pair that is not there. It
// gives back one use, matching one successful AddAccessSchedule, and the item stays listed.
bool FloorScheduleCheck::RemoveAccessSchedule(const AccessScheduleData &schedule) {
    FloorScheduleData *item = Find(FloorScheduleData(schedule));
    if (!item)
        return false;
    item->ReleaseUse();
    return true;
}
