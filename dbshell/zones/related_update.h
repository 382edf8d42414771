#pragma once
// RelatedUpdate keeps the zone table "apmzone" of one APM in step when a time schedule is
// attached to or detached from a door or point of that APM: each of the schedule's time
// intervals is given a zone letter (or gives it back), the zone rows count their uses and
// are marked for download, and the APM is marked modified with its "modified" queued.
//
// Zone letters: "I" (the keypad schedule's last interval), "J" and "K" (a door schedule of
// one or two intervals, per door) and "S" are special; every other letter A to Z is a general
// zone, recorded under door "1" and handed out from "Z" down. Rows change under their lock,
// so two programs counting uses of one zone lose none.
#include "common/strlist.h"
#include "dbshell/shell/long_name.h"
#include "dbshell/zones/point_addresses.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class pxAPMZone;
class pxAPMZoneRecord;
class pxTimeInterval;

class RelatedUpdate {
public:
    RelatedUpdate(const char *network, const char *apm);
    ~RelatedUpdate();
    RelatedUpdate(const RelatedUpdate &) = delete;
    RelatedUpdate &operator=(const RelatedUpdate &) = delete;

    // Attaches (attach) or detaches the schedule's intervals for the point at that address,
    // then marks the APM modified and queues its "modified". An empty schedule, and a 4410
    // or 4420 (they keep no zones), change nothing. False when an attach finds no free
    // general zone: then what this call took is given back and nothing is marked or queued.
    bool Apply(const char *schedule, int address, bool attach);
    // The APM's zone rows in step with the panel ("N") are marked for download again ("Y").
    void MarkAllModified();

    // Joins a caller's unit of writes (a point's rows and the rows naming it): on table files
    // keep gets the undo of each change an Apply made (the opposite Apply, and the APM's mark
    // set back); on the SQL server the unit's run of changes holds these writes already. The
    // APM's "modified" waits for QueueHeld, once the unit has been kept.
    using UndoKeeper = std::function<void(std::function<void()>)>;
    void JoinUnit(UndoKeeper keep);
    // A write of this object was refused by its table: Apply answered false, and a unit it
    // joined must not be kept.
    bool Refused() const { return !refusedTable_.empty(); }
    // "apmzone" or "apm": the table that refused.
    const std::string &RefusedTable() const { return refusedTable_; }
    // Queues the "modified" an Apply held back inside a unit.
    void QueueHeld();

private:
    // A zone this call took, to give back when a later interval finds none.
    struct Taken {
        std::string interval, door, zone;
    };
    using TakenList = std::vector<Taken>;

    StringList ScheduleIntervals(const char *schedule);
    bool ApplyRules(const StringList &intervals, int address, bool dualDoor, bool attach, TakenList &taken);
    void QueueModified();
    // A Modify of the zone row whose change may decline; a change the table then refused
    // marks this object refused.
    bool ModifyZone(pxAPMZoneRecord &row, const std::function<bool(pxAPMZoneRecord &)> &change);
    bool AttachGeneral(const StringList &intervals, TakenList &taken);
    void DetachGeneral(const StringList &intervals);
    bool AttachDoor(const StringList &intervals, const std::string &door, TakenList &taken);
    void DetachDoor(StringList intervals, const std::string &door);
    bool AttachKeypad(const StringList &intervals, TakenList &taken);
    void DetachKeypad(StringList intervals);
    void DropSpecialZoneInterval(StringList &intervals, const std::string &door, const std::string &zone);
    void GiveBack(const TakenList &taken);
    void MarkAndQueue();

    // The zone rows of this APM.
    std::vector<std::pair<std::string, std::string>> ZoneCounts(const std::string &door, const std::string *interval);
    std::string FindIntervalZone(const std::string &interval, const std::string &door);
    bool UseZone(const std::string &door, const std::string &zone, const std::string &interval);
    // The interval's zone with one more use, else a new one; empty when none is free.
    std::string AllocateZone(const std::string &interval, const std::string &door);
    std::string TakeZone(const std::string &interval, const std::string &door);
    std::string SettleZone(const std::string &interval, const std::string &door, const std::string &zone);
    void AllocateGivenZone(const std::string &interval, const std::string &door, const std::string &zone);
    bool ReleaseZone(const std::string &interval, const std::string &door, std::string zone);
    void ClearSpecialZone(const std::string &door, const std::string &zone);
    std::string FreeGeneralZone(const std::string &door);
    void PutZone(const std::string &door, const std::string &zone, const std::string &interval, const char *count,
                 const char *modified);

    std::unique_ptr<pxAPMZone> zones_;
    std::unique_ptr<pxTimeInterval> intervals_;
    TLongName name_;
    std::string network_, apm_;
    UndoKeeper keep_;
    // The zone rows (door, letter) the Apply running inserted: its undo removes them again.
    std::vector<std::pair<std::string, std::string>> inserted_;
    void DropInserted(const std::vector<std::pair<std::string, std::string>> &rows);
    std::string refusedTable_;
    bool held_ = false;
};
