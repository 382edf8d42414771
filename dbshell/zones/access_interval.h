#pragma once
// The access-interval engine of the access-group editor. A panel keeps, per access point (a
// door, or the floor groups of an elevator panel), a few numbered time zones, each holding
// one time interval; every access schedule an access group puts on an access point brings
// the intervals of its time schedule, and all access groups share the zones. The engine
// admits an access schedule only while the access point's zones suffice, gives each new
// interval the lowest free zone letter, counts each interval's uses ("Times Used"), and at
// Save writes the changed rows of "accint", marks the doors modified and queues their
// "addintervals".
//
// Access points that share one table of zones on the panel count and letter their intervals
// together: both doors of a dual-door 4410 or 4420, and the first door with the floor groups
// of a 4420k that has floors.
//
// Where an access point is and what its panel allows is read once per engine, as are the
// intervals of each time schedule; an access point's stored rows are read afresh for each
// schedule added. Save writes each interval's uses as the change this engine made to what it
// read, so uses another program saved meanwhile are kept, all rows in one run of changes.
#include "common/strlist.h"
#include "dbshell/zones/access_items.h"
#include "dbshell/zones/interval_pair.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class pxAccessInterval;
class pxAccessSchedule;
class pxAPM;
class pxAPM4420k;
class pxPoint;
class pxPointGroupType;
class pxTimeInterval;

// The error code of a refused schedule: string 780 + 11, "Adding this will exceed the door's
// time interval capacity."
inline constexpr std::uint16_t kIntervalCapacityError = 11;

// What the access point's panel allows; these defaults hold whenever the panel is not found.
struct PanelLimits {
    std::string apm, network;
    int model = 3;
    int doors = 1;
    bool floors = false;
    int zoneCapacity = 15;
    bool oneSchedulePerDoor = false;
};

// The surroundings of one access schedule under test.
struct AccessIntervalData {
    const AccessScheduleData *schedule = nullptr;
    PanelLimits limits;
    int door = 0; // 1 for the panel's first door (Address 20), 2 for its second; 0 a floor group
    bool sharesFirstDoor = false;
    bool sharesSecondDoor = false;

    bool Shares() const { return sharesFirstDoor || sharesSecondDoor; }
};

class AccessIntervalCheck {
public:
    explicit AccessIntervalCheck(const char *accessGroup);
    ~AccessIntervalCheck();
    AccessIntervalCheck(const AccessIntervalCheck &) = delete;
    AccessIntervalCheck &operator=(const AccessIntervalCheck &) = delete;

    // A 4410 door takes one access schedule of one interval: false (error 11) for a time
    // schedule of more intervals, or when the group already has a schedule on that door.
    // group: the group's schedules, door name to time-schedule name.
    bool CanAddSchedule(const StringPairList &group, const AccessScheduleData &schedule);
    // Adds the schedule's intervals to its access point; false (error 11, nothing changed)
    // when they do not fit in its zones or an interval would pass kMostTimesUsed uses.
    bool AddSchedule(const AccessScheduleData &schedule);
    // Takes the schedule's intervals off its access point; false when that was never loaded.
    bool RemoveSchedule(const AccessScheduleData &schedule);
    // Writes the changed intervals of the changed access points, all in one run; false when
    // the table refused a write or the run could not be kept (then nothing is kept, marked or
    // queued, and a later Save may write it).
    bool Save();

    std::uint16_t ErrorCode() const { return error_; }

private:
    // Where an access point is: its row's name, panel and door number, read once.
    struct AccessPointPlace {
        bool found = false;
        std::string name, network, apm;
        int door = 0; // 1 or 2 for a door, 0 for a floor group
    };

    void LoadGroupDoors(const char *accessGroup);
    AccessIntervalPair *FindDoor(const std::string &hash) const;
    const StringList &ScheduleIntervals(const AccessScheduleData &schedule);
    const StoredIntervals &StoredRows(const std::string &hash);

    AccessIntervalData BuildContext(const AccessScheduleData &schedule);
    const AccessPointPlace &DoorPlace(const std::string &hash, const std::string &name = {});
    const AccessPointPlace &FloorPlace(const std::string &hash, const std::string &name = {});
    const PanelLimits &LoadPanelLimits(const std::string &network, const std::string &apm);
    void SetSharingFlags(AccessIntervalData &context);
    void CollectSharingPoints(const AccessIntervalData &context, AccDataList &points);

    // The intervals in use on an access point, from its loaded pair and its stored rows.
    void DoorIntervalNames(const std::string &hash, SortedStringSet &names, SortedStringSet &released);
    void SharedIntervalNames(const AccDataList &points, SortedStringSet &names);
    bool CheckCapacity(const AccessIntervalData &context, const AccessIntervalPair &pair, const AccDataList &sharing,
                       const StringList &added);
    void BorrowSharedIntervals(const AccDataList &points, AccessIntervalPair &pair, AccessIntervalPair &borrowed);
    void ReturnBorrowedIntervals(AccessIntervalPair &pair, const AccessIntervalPair &borrowed);
    bool Refuse();

    enum class Written { nothing, done, refused };
    bool SaveIntervals(std::vector<std::string> &written);
    Written SaveInterval(AccessIntervalPair &pair, const IntervalSet &set, const std::string &pointName);
    Written RewriteInterval(AccessIntervalPair &pair, const IntervalSet &set, const StoredInterval &row, int change);
    void MarkDoorsModified(const std::vector<std::string> &hashes);

    std::uint16_t error_ = 0;
    SortedStringSet doors_;
    AIPairList pairs_;
    std::unique_ptr<pxAccessInterval> intervals_;
    std::unique_ptr<pxAccessSchedule> schedules_;
    std::unique_ptr<pxAPM> apms_;
    std::unique_ptr<pxPoint> points_;
    std::unique_ptr<pxPointGroupType> groups_;
    std::unique_ptr<pxTimeInterval> timeIntervals_;
    std::unique_ptr<pxAPM4420k> elevators_;
    // Read once per engine: a schedule added and removed again takes off what it added.
    std::map<std::string, StringList> scheduleIntervals_;
    std::map<std::string, AccessPointPlace> doorPlaces_, floorPlaces_;
    std::map<std::pair<std::string, std::string>, PanelLimits> panels_;
    // Read once per AddSchedule, for every access point it looks at.
    std::map<std::string, StoredIntervals> freshRows_;
};
