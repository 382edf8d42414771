#pragma once
// One floor schedule as an elevator panel knows it: a floor group paired with a time
// schedule, holding a numbered slot on the floor group's panel (the APMData base) for as long
// as some access group uses the pair. Rows of table "flrsched" store it; "ModState" holds the
// item's state in decimal.
#include "common/indirect_list.h"
#include "dbshell/zones/access_items.h"
#include "dbshell/dialogs/apm_data.h"

class pxFloorScheduleRecord;

// The states of a floor schedule.
inline constexpr int kFloorNew = 1;       // in memory only, no row yet
inline constexpr int kFloorUnchanged = 2; // read from a row whose ModState is empty
inline constexpr int kFloorChanged = 3;   // in use, changed since it was read
inline constexpr int kFloorUnused = 4;    // its last use was released
// 5 and 6 are the I/O server's; this program reads them and never writes them.

class FloorScheduleData : public APMData {
public:
    FloorScheduleData() = default;
    // The pair of a floor-type access schedule: new, no slot, no use yet.
    explicit FloorScheduleData(const AccessScheduleData &schedule);
    // A stored pair. ID, Times Used and ModState read their leading digits (none: 0); an
    // empty ModState is state 2.
    explicit FloorScheduleData(const pxFloorScheduleRecord &row);

    // One more access schedule uses the pair.
    void AddUse();
    // One use fewer (never below none); with none left the pair is unused.
    void ReleaseUse();

    int GetState() const { return state_; }
    int GetID() const { return id_; }
    void SetID(int id) { id_ = id; }
    int GetTimesUsed() const { return timesUsed_; }
    // The uses as the item was read (0 for a new pair): a save adds what changed since.
    int GetUsesRead() const { return usesRead_; }
    void NoteSaved(int uses) { timesUsed_ = usesRead_ = uses; }
    // Made from a stored row (its slot came with the row), not as a new pair.
    bool FromRow() const { return fromRow_; }

    const AccessData &Access() const { return access_; }
    const char *GetHash() const { return access_.GetSecondText(); }
    const char *GetScheduleName() const { return schedule_.Text(); }

    // The same floor group (hash number) with the same time schedule.
    bool operator==(const FloorScheduleData &other) const;

private:
    AccessData access_;
    nstring schedule_;
    int state_ = kFloorNew;
    int id_ = -1;
    int timesUsed_ = 0;
    int usesRead_ = 0;
    bool fromRow_ = false;
};

// The leading decimal number of a stored text ("12", " 3", "-1"); 0 when it has no digits.
int StoredNumber(const char *text);

class FlrSchedList : public IContainerWithIterator<FloorScheduleData> {};
