// The access-interval engine: loading an access group's access points, admitting and taking
// off access schedules.
#include "dbshell/zones/access_interval.h"

#include "common/pxtables/pxtables.h"

AccessIntervalCheck::AccessIntervalCheck(const char *accessGroup)
    : intervals_(std::make_unique<pxAccessInterval>()), schedules_(std::make_unique<pxAccessSchedule>()),
      apms_(std::make_unique<pxAPM>()), points_(std::make_unique<pxPoint>()),
      groups_(std::make_unique<pxPointGroupType>()), timeIntervals_(std::make_unique<pxTimeInterval>()),
      elevators_(std::make_unique<pxAPM4420k>()) {
    // The door list must be filled before the loop below, which makes one pair for each entry and
    // loads the intervals stored for it.
    LoadGroupDoors(accessGroup);
    for (const nstring &hash : doors_) {
        pairs_.push_back(std::make_unique<AccessIntervalPair>(hash.Text(), kStateUnchanged));
        pairs_.back()->LoadIntervals(hash.Text(), *intervals_);
    }
}

AccessIntervalCheck::~AccessIntervalCheck() = default;

void AccessIntervalCheck::LoadGroupDoors(const char *accessGroup) {
    StringList hashes;
    schedules_->FieldListWhere(hashes, pxAccessScheduleRecord::Index("Hash Number"),
                               pxAccessScheduleRecord::Index("Access Group"), accessGroup);
    for (const nstring &hash : hashes)
        doors_.Add(hash);
}

// The pointer belongs to pairs_. Each pair is a heap object of its own, so the pointer stays good
// when pairs_ grows.
AccessIntervalPair *AccessIntervalCheck::FindDoor(const std::string &hash) const {
    for (const auto &pair : pairs_)
        if (pair->Hash() == hash)
            return pair.get();
    return nullptr;
}

// The interval names of a schedule are read once and then answered from scheduleIntervals_, an
// empty list included. A change made to the time intervals afterwards is not seen by this object.
const StringList &AccessIntervalCheck::ScheduleIntervals(const AccessScheduleData &schedule) {
    const std::string name = schedule.GetScheduleName();
    const auto known = scheduleIntervals_.find(name);
    if (known != scheduleIntervals_.end())
        return known->second;
    StringList &names = scheduleIntervals_[name];
    timeIntervals_->FieldListWhere(names, pxTimeIntervalRecord::Index("Name"),
                                   pxTimeIntervalRecord::Index("Time Schedule Name"), name.c_str());
    return names;
}

// Keeps the rows read for a door until AddSchedule clears them, so the capacity check and the
// borrowing within one call work from the same rows.
const StoredIntervals &AccessIntervalCheck::StoredRows(const std::string &hash) {
    const auto known = freshRows_.find(hash);
    if (known != freshRows_.end())
        return known->second;
    return freshRows_[hash] = ReadStoredIntervals(hash, *intervals_);
}

// Sets the error and answers false, so that a caller can refuse in a single return.
bool AccessIntervalCheck::Refuse() {
    error_ = kIntervalCapacityError;
    return false;
}

// Limits only access points marked oneSchedulePerDoor; for others it answers true and leaves the
// counting to AddSchedule. For a marked one, a schedule of two or more intervals is refused, and
// so is an access point whose first text is already in the group.
bool AccessIntervalCheck::CanAddSchedule(const StringPairList &group, const AccessScheduleData &schedule) {
    const AccessIntervalData context = BuildContext(schedule);
    if (!context.limits.oneSchedulePerDoor)
        return true;
    if (ScheduleIntervals(schedule).GetItemsInContainer() > 1)
        return Refuse();
    for (const StringPair &entry : group)
        if (entry.First().IsEqualText(schedule.Access().GetFirstText()))
            return Refuse();
    return true;
}

bool AccessIntervalCheck::AddSchedule(const AccessScheduleData &schedule) {
    // Drops the rows kept from an earlier call, so this one reads the stored intervals afresh.
    freshRows_.clear();
    const std::string hash = schedule.Access().GetSecondText();
    AccessIntervalPair *pair = FindDoor(hash);
    if (!pair) {
        pairs_.push_back(std::make_unique<AccessIntervalPair>(hash.c_str(), kStateNew));
        pair = pairs_.back().get();
        pair->LoadIntervals(StoredRows(hash));
    }
    const AccessIntervalData context = BuildContext(schedule);
    AccDataList sharing;
    if (context.Shares())
        CollectSharingPoints(context, sharing);
    const StringList &added = ScheduleIntervals(schedule);
    // The check comes before the pair's intervals are touched: a refusal leaves them as they were.
    if (!CheckCapacity(context, *pair, sharing, added))
        return Refuse();
    // The intervals of sharing access points are in the pair only while AddIntervals picks
    // letters. borrowed records what was lent, so that exactly those uses can be taken out again
    // afterwards.
    AccessIntervalPair borrowed(hash.c_str(), kStateNew);
    BorrowSharedIntervals(sharing, *pair, borrowed);
    pair->AddIntervals(added);
    ReturnBorrowedIntervals(*pair, borrowed);
    return true;
}

// Answers false only when the door has no pair here; error_ is not set in that case.
bool AccessIntervalCheck::RemoveSchedule(const AccessScheduleData &schedule) {
    AccessIntervalPair *pair = FindDoor(schedule.Access().GetSecondText());
    if (!pair)
        return false;
    pair->RemoveIntervals(ScheduleIntervals(schedule));
    return true;
}

// Gathers the intervals that take up room on a door, from the pair in memory and from the stored
// rows. Sets with a count of 0 go to released instead, unless their name is already held.
void AccessIntervalCheck::DoorIntervalNames(const std::string &hash, SortedStringSet &names,
                                            SortedStringSet &released) {
    if (const AccessIntervalPair *pair = FindDoor(hash))
        for (const IntervalSet &set : pair->Sets()) {
            const nstring name(set.name.c_str());
            if (!names.HasMember(name))
                (set.count != 0 ? names : released).Add(name);
        }
    for (const StoredInterval &row : StoredRows(hash)) {
        const nstring name(row.interval.c_str());
        // A stored row with one use whose interval was released here has no other user, so it no
        // longer takes room. With two uses someone else still holds it, and the name counts.
        const bool releasedHere = released.HasMember(name) && row.used == 1;
        if (!names.HasMember(name) && !releasedHere)
            names.Add(name);
    }
}

// The sharing access points have one list of released names, apart from the access point's
// own: an interval this group released on one door may still be in use on the other.
void AccessIntervalCheck::SharedIntervalNames(const AccDataList &points, SortedStringSet &names) {
    SortedStringSet released;
    for (const auto &point : points)
        DoorIntervalNames(point->GetSecondText(), names, released);
}

// Adds the names that are new to those already held and compares the sum with the zone capacity.
// With a capacity of 8 and 6 names held, adding three intervals of which one is held gives 2 + 6 =
// 8 and passes; one more new name makes 9 and is refused.
bool AccessIntervalCheck::CheckCapacity(const AccessIntervalData &context, const AccessIntervalPair &pair,
                                        const AccDataList &sharing, const StringList &added) {
    SortedStringSet held, released;
    DoorIntervalNames(pair.Hash(), held, released);
    // The names go into the same set, so an interval held on both access points counts once.
    if (context.Shares())
        SharedIntervalNames(sharing, held);
    unsigned fresh = 0;
    for (const nstring &name : added) {
        if (!held.HasMember(name))
            ++fresh;
        // Times Used has three digits: one more use than that is refused, not cut.
        const IntervalSet *set = pair.Find(name.Text());
        if (set && set->count >= kMostTimesUsed)
            return false;
    }
    return static_cast<unsigned>(context.limits.zoneCapacity) >= fresh + held.GetItemsInContainer();
}

// An interval in use on a sharing access point comes in with its letter and uses, so new
// intervals take other letters; an unused set of this access point counts as absent, or its
// letter, in use on the other access point, would be handed out again.
void AccessIntervalCheck::BorrowSharedIntervals(const AccDataList &points, AccessIntervalPair &pair,
                                                AccessIntervalPair &borrowed) {
    // Passes over intervals this access point already uses: they have their letter here, and
    // borrowing them would make the return take away uses of its own. What is lent goes into both
    // pairs, one to work with and one as the record.
    auto take = [&](const IntervalSet &set) {
        const IntervalSet *own = pair.Find(set.name);
        if (set.count == 0 || (own && own->count != 0))
            return;
        pair.Borrow(set);
        borrowed.Borrow(set);
    };
    SortedStringSet released;
    for (const auto &point : points) {
        const std::string hash = point->GetSecondText();
        // The sets in memory go first because they fill released, which the test on the stored
        // rows below reads.
        if (const AccessIntervalPair *other = FindDoor(hash))
            for (const IntervalSet &set : other->Sets()) {
                if (set.count == 0)
                    released.Add(nstring(set.name.c_str()));
                else
                    take(set);
            }
        for (const StoredInterval &row : StoredRows(hash))
            if (!(released.HasMember(nstring(row.interval.c_str())) && row.used == 1))
                take({row.interval, kStateUnchanged, row.used, row.zone});
    }
}

// Takes each borrowed interval out as many times as it has uses: a count of 3 means three calls of
// RemoveInterval. The loop walks the record and not the pair, which changes meanwhile.
void AccessIntervalCheck::ReturnBorrowedIntervals(AccessIntervalPair &pair, const AccessIntervalPair &borrowed) {
    for (const IntervalSet &set : borrowed.Sets())
        for (int i = 0; i < set.count; ++i)
            pair.RemoveInterval(set.name);
}
