// The access-group editor's working data: its schedule lists, their checks and their rows.
#include "card/access/access_group_data.h"

#include "common/pxtables/pxtables.h"
#include "dbshell/shell/long_name.h"
#include "platform/resources/resources.h"

namespace {

// Holds an access group's schedules while they are edited, checks new ones and writes them to the
// schedule table. Load fills the current lists and makes the two checkers, so it comes before the
// calls that use them. ValidateSchedule reserves a schedule with the checkers without listing it;
// AddSchedule and RemoveSchedule then move copies between the current, added and removed lists. On
// saving, WriteSchedules writes the rows, CommitChecks saves the checkers, and CollectDoorPaths
// turns the changes into door paths.
StringPair pairOf(const AccessScheduleData &schedule) {
    return StringPair(schedule.Access().GetFirstText(), schedule.GetScheduleName());
}

// The group name comes from the caller, not from the schedule, so rows can be written under a name
// the group was just given. The three access texts are, in order, Door, Hash Number and Type.
pxAccessScheduleRecord rowOf(const AccessScheduleData &schedule, const char *group) {
    pxAccessScheduleRecord row;
    row.SetText("Access Group", group);
    row.SetText("Door", schedule.Access().GetFirstText());
    row.SetText("Hash Number", schedule.Access().GetSecondText());
    row.SetText("Time Schedule", schedule.GetScheduleName());
    row.SetText("Type", schedule.Access().GetThirdText());
    return row;
}

bool isFloor(const AccessScheduleData &schedule) { return std::string(schedule.Access().GetThirdText()) == "Floor"; }

// Each list owns its own copy, so destroying a schedule in one list leaves its twin in another
// intact.
void addCopy(AccSchedList &list, const AccessScheduleData &schedule) {
    list.Add(std::make_unique<AccessScheduleData>(schedule));
}

} // namespace

void AccessGroupEditData::Load(const char *name) {
    groupName = name ? name : "";
    intervals = std::make_unique<AccessIntervalCheck>(groupName.c_str());
    floorSchedules = std::make_unique<FloorScheduleCheck>(groupName.c_str());
    addedPairs.Flush();
    addedSchedules.Flush();
    removedPairs.Flush();
    removedSchedules.Flush();
    currentPairs.Flush();
    currentSchedules.Flush();
    schedulesChanged = 0;
    pxAccessSchedule table;
    pxAccessScheduleRecord row;
    const pxConditions ofGroup{{pxAccessScheduleRecord::Index("Access Group"), groupName}};
    for (bool found = table.SelectWhere(row, ofGroup); found; found = table.SelectNext(row, ofGroup)) {
        currentPairs.Add(StringPair(row.Text("Door"), row.Text("Time Schedule")));
        currentSchedules.Add(std::make_unique<AccessScheduleData>(row));
    }
    table.SelectEnd();
}

// Makes no check of its own: a duplicate or a refused interval has to be caught by
// ValidateSchedule first. Taking the schedule off the removed lists cancels an earlier removal.
// Remove a stored schedule and add it again, and the delete pass skips it while the insert pass
// finds its row and leaves it.
bool AccessGroupEditData::AddSchedule(const AccessScheduleData &schedule) {
    const StringPair pair = pairOf(schedule);
    currentPairs.Add(pair);
    addCopy(currentSchedules, schedule);
    addedPairs.Add(pair);
    addCopy(addedSchedules, schedule);
    removedPairs.Detach(pair);
    removedSchedules.Destroy(schedule);
    return true;
}

// Answers false and changes nothing when the schedule is not current. Otherwise the checkers give
// up what they hold for it, and an earlier add of the same schedule is cancelled.
bool AccessGroupEditData::RemoveSchedule(const AccessScheduleData &schedule) {
    if (!currentSchedules.HasMember(schedule))
        return false;
    const AccessScheduleData copy(schedule); // the caller's may be the current list's own
    if (intervals)
        intervals->RemoveSchedule(copy);
    if (floorSchedules && isFloor(copy))
        floorSchedules->RemoveAccessSchedule(copy);
    const StringPair pair = pairOf(copy);
    removedPairs.Add(pair);
    addCopy(removedSchedules, copy);
    currentPairs.Detach(pair);
    currentSchedules.Destroy(copy);
    addedPairs.Detach(pair);
    addedSchedules.Destroy(copy);
    return true;
}

// On success the schedule stays reserved in the checkers, so the caller follows with AddSchedule
// or gives it back with ReleaseValidated. Load must have made the checkers first. An error code is
// an offset from string 780, so code 3 loads string 783.
bool AccessGroupEditData::ValidateSchedule(const AccessScheduleData &schedule, std::string &error) {
    error.clear();
    if (currentSchedules.HasMember(schedule)) {
        error = orvessa::res::loadString(790);
        return false;
    }
    if (!intervals->CanAddSchedule(currentPairs, schedule)) {
        error = orvessa::res::loadString(780 + intervals->ErrorCode());
        return false;
    }
    if (isFloor(schedule) && !floorSchedules->CanAddAccessSchedule(schedule)) {
        error = orvessa::res::loadString(780 + floorSchedules->GetError());
        return false;
    }
    if (!intervals->AddSchedule(schedule)) {
        error = orvessa::res::loadString(780 + intervals->ErrorCode());
        return false;
    }
    if (isFloor(schedule) && !floorSchedules->AddAccessSchedule(schedule)) {
        // Checked just before; should the slot go meanwhile, the intervals are given back.
        intervals->RemoveSchedule(schedule);
        error = orvessa::res::loadString(780 + floorSchedules->GetError());
        return false;
    }
    return true;
}

void AccessGroupEditData::ReleaseValidated(const AccessScheduleData &schedule) {
    intervals->RemoveSchedule(schedule);
    if (isFloor(schedule))
        floorSchedules->RemoveAccessSchedule(schedule);
}

// Runs one pass, over the current schedules when adding and over the removed ones otherwise; an
// edited group needs both, removals first. The writes of a pass stand or fall together, as one
// refusal cancels them.
bool AccessGroupEditData::WriteSchedules(const char *name, bool adding) {
    if (currentSchedules.IsEmpty() && removedSchedules.IsEmpty())
        return true;
    pxAccessSchedule table;
    if (!table.BeginChanges())
        return false;
    bool refused = false;
    for (const auto &schedule : adding ? currentSchedules : removedSchedules) {
        pxAccessScheduleRecord row = rowOf(*schedule, name);
        pxAccessScheduleRecord found = row;
        const bool there = table.Find(found);
        if (adding) {
            if (there)
                continue; // kept from before: unchanged
            if (!table.Insert(row)) {
                refused = true;
                break;
            }
        } else {
            // A removed schedule may have no row, for instance one added and removed again before
            // saving, so a failed Find is not a refusal.
            if (there && !table.Delete(found)) {
                refused = true;
                break;
            }
        }
        schedulesChanged = 1;
    }
    if (refused) {
        table.CancelChanges();
        return false;
    }
    return table.EndChanges();
}

// Each checker writes its own table; a refusal of one does not stop the other.
bool AccessGroupEditData::CommitChecks() {
    const bool intervalsSaved = intervals->Save();
    // A new pair without a free slot is the floor checker's to log: the rest is written.
    const bool floorsSaved = floorSchedules->Save() || !floorSchedules->SaveRefused();
    return intervalsSaved && floorsSaved;
}

int AccessGroupEditData::GetHashList(SortedStringSet &out, bool added) const {
    for (const auto &schedule : added ? addedSchedules : removedSchedules)
        out.Add(nstring(schedule->Access().GetSecondText()));
    return static_cast<int>(out.GetItemsInContainer());
}

const char *AccessGroupEditData::GetDoorPath(const char *hash, nstring &out) {
    TLongName path;
    return path.FindDoorPath(out, hash, TLongName::kDoorByHash);
}

int AccessGroupEditData::LoadAccessPoints(AccDataList &list) {
    list.Flush();
    {
        pxPoint points;
        pxPointRecord row;
        const pxConditions doors{{pxPointRecord::Index("Type"), "Access"}};
        for (bool found = points.SelectWhere(row, doors); found; found = points.SelectNext(row, doors))
            list.Add(std::make_unique<AccessData>(row));
        points.SelectEnd();
    }
    pxPointGroupType groups;
    pxPointGroupTypeRecord row;
    const pxConditions floors{{pxPointGroupTypeRecord::Index("Type"), "Floor"}};
    for (bool found = groups.SelectWhere(row, floors); found; found = groups.SelectNext(row, floors))
        list.Add(std::make_unique<AccessData>(row));
    groups.SelectEnd();
    return static_cast<int>(list.Count());
}

// Call it after the rows are written. Removed doors come from the list because their rows are
// already deleted. With unchanged members only the added doors follow; after a membership change
// all the group's stored doors do, as the cards may differ at each. A group that keeps A, drops B
// and adds C gives B and C, or A, B and C when its members changed.
int AccessGroupEditData::CollectDoorPaths(SortedStringSet &out, const char *name, bool membershipChanged) const {
    nstring path;
    auto addPath = [&](const char *hash) {
        if (*GetDoorPath(hash, path))
            out.Add(path);
    };
    for (const auto &schedule : removedSchedules)
        addPath(schedule->Access().GetSecondText());
    if (!membershipChanged) {
        for (const auto &schedule : addedSchedules)
            addPath(schedule->Access().GetSecondText());
    } else {
        StringList hashes;
        pxAccessSchedule().FieldListWhere(hashes, pxAccessScheduleRecord::Index("Hash Number"),
                                          pxAccessScheduleRecord::Index("Access Group"), name);
        for (const nstring &hash : hashes)
            addPath(hash.Text());
    }
    return static_cast<int>(out.GetItemsInContainer());
}

bool AccessGroupEditData::VerifyFloorSchedules() {
    return floorSchedules->VerifyFloorSchedules() && floorSchedules->WriteUsageLog();
}
