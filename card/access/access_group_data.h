#pragma once
// The working data of the access-group editor: while an operator edits one access group its
// schedules, the access groups that share a door and its floor schedules live here, and
// reach the tables only when the operator saves.
#include "card/access/floor_schedule_check.h"
#include "common/indirect_list.h"
#include "common/strlist.h"
#include "dbshell/access_interval.h"
#include "dbshell/access_items.h"
#include "tables/card_lists.h"

#include <cstdint>
#include <memory>
#include <string>

// One access group with a schedule on a given door or floor group, and its single-card
// table. The number is the group's "AGHash": positive while the table has rows, negative
// while it is empty; the table is the one of its absolute value, created when missing.
class AccessGroupData {
public:
    AccessGroupData(const char *name, std::int32_t number);

    const char *GetName() const { return name_.Text(); }
    std::int32_t GetNumber() const { return number_; }
    void SetNumber(std::int32_t number) { number_ = number; }
    pxAGCard &Cards() { return *cards_; }

private:
    nstring name_;
    std::int32_t number_;
    std::unique_ptr<pxAGCard> cards_;
};

class AccGrpDataList : public IContainerWithIterator<AccessGroupData> {};
// Schedules are the same when they give one access point the same time schedule.
class AccSchedList : public IContainerWithIterator<AccessScheduleData> {};

// The editing state of one access group; the editor's load, validation, add, remove, write
// and commit work on it.
struct AccessGroupEditData {
    std::string groupName;
    std::unique_ptr<AccessIntervalCheck> intervals;
    std::unique_ptr<FloorScheduleCheck> floorSchedules;
    // Each pair list holds the (access point, time schedule) pairs of the schedule list
    // beside it; a schedule is added or removed, never both; current = loaded + added - removed.
    StringPairList addedPairs;
    AccSchedList addedSchedules;
    StringPairList removedPairs;
    AccSchedList removedSchedules;
    std::uint8_t schedulesChanged = 0; // the group's "accsched" rows were rewritten
    StringPairList currentPairs;
    AccSchedList currentSchedules;
};
