#pragma once
// The working data of the access-group editor: while an operator edits one access group its
// schedules, the access groups that share a door and its floor schedules live here, and
// reach the tables only when the operator saves.
#include "card/access/floor_schedule_check.h"
#include "common/indirect_list.h"
#include "common/strlist.h"
#include "dbshell/zones/access_interval.h"
#include "dbshell/zones/access_items.h"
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
    // Keeps the name, makes the two checkers for it and reads its "accsched" rows into the
    // current lists; the added and removed lists start empty.
    void Load(const char *name);
    // A schedule that passed ValidateSchedule joins the current and added lists. True.
    bool AddSchedule(const AccessScheduleData &schedule);
    // A current schedule leaves: the checkers release it; false when it is not current.
    bool RemoveSchedule(const AccessScheduleData &schedule);
    // Whether the schedule may join; when it may, both checkers already count it, so the next
    // schedule of a batch meets the capacity left. On failure the text of the message.
    bool ValidateSchedule(const AccessScheduleData &schedule, std::string &error);
    // Gives back what ValidateSchedule counted for a schedule that is not added after all.
    void ReleaseValidated(const AccessScheduleData &schedule);
    // Removing: deletes the removed schedules' rows; adding: inserts every current schedule
    // (rows already there stay as they are). One run of changes; false when the table refused
    // a write (the run is then undone).
    bool WriteSchedules(const char *name, bool adding);
    // The checkers' counts to their tables; false when a table refused them (nothing of that
    // table's counts is kept, and a later commit may write them).
    bool CommitChecks();
    // The door hashes of the added (or the removed) schedules; their number.
    int GetHashList(SortedStringSet &out, bool added) const;
    // The path of the door with that hash; empty for a floor group or no door.
    static const char *GetDoorPath(const char *hash, nstring &out);
    // Every door, then every floor group; their number.
    static int LoadAccessPoints(AccDataList &list);
    // The paths of the doors whose cards are to be loaded again after a save.
    int CollectDoorPaths(SortedStringSet &out, const char *name, bool membershipChanged) const;
    bool VerifyFloorSchedules();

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
