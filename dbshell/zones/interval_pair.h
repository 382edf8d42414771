#pragma once
// The time intervals of one access point as the access-interval engine holds them while an
// access group is edited: per interval its zone letter on the panel and how many access
// schedules use it ("Times Used" of table "accint"). Zone letters are the 15 slots "A" to
// "H" and "L" to "R"; a new interval takes the lowest slot no used interval holds.
#include "common/strlist.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class pxAccessInterval;

inline constexpr int kZoneSlots = 15;
// "A" + slot up to slot 7, then "L" onwards; empty for a slot out of range.
std::string ZoneLetterOfSlot(int slot);
// The slot of a zone letter, or -1 for a text that names none ("I", "J", "K", "S", "").
int SlotOfZoneLetter(const std::string &letter);

// The states of pairs and sets.
inline constexpr int kStateUnchanged = 2, kStateChanged = 3, kStateNew = 4;
// The most uses "Times Used" holds (three digits).
inline constexpr int kMostTimesUsed = 999;

// One interval on one access point.
struct IntervalSet {
    std::string name;
    int state = kStateUnchanged;
    int count = 0;
    std::string zone;
};
using IntervalSetList = std::vector<IntervalSet>;

// A row of "accint" as read: the access point's name it was stored under, the interval, its
// zone and its uses.
struct StoredInterval {
    std::string point, interval, zone;
    int used = 0;
};
using StoredIntervals = std::vector<StoredInterval>;
// The rows of one hash number, in table order.
StoredIntervals ReadStoredIntervals(const std::string &hash, pxAccessInterval &table);

class AccessIntervalPair {
public:
    AccessIntervalPair(const char *hash, int state) : hash_(hash ? hash : ""), state_(state) {}

    const std::string &Hash() const { return hash_; }
    int State() const { return state_; }
    const IntervalSetList &Sets() const { return sets_; }
    // The set of that name, or null.
    const IntervalSet *Find(const std::string &name) const;

    // A set per "accint" row of the hash number, in table order, unchanged.
    void LoadIntervals(const char *hash, pxAccessInterval &table);
    void LoadIntervals(const StoredIntervals &rows);
    // One more use: a used interval keeps its letter; an unused or new one takes
    // NextFreeZone. The set goes to the end of the list, changed. Always true.
    bool AddInterval(const std::string &name);
    // One use fewer; false (nothing changes) when the interval is not in use here. A set
    // that reaches 0 stays, its letter free again.
    bool RemoveInterval(const std::string &name);
    // Each name once, then the pair counts as changed.
    void AddIntervals(const StringList &names);
    void RemoveIntervals(const StringList &names);
    // The lowest slot's letter that no used interval holds; empty when all are held.
    std::string NextFreeZone() const;

    // Takes another access point's interval in, in place of an unused set of that name or
    // at the end: the access points share the panel's zones.
    void Borrow(const IntervalSet &shared);

    // The stored row of an interval as this pair last read or wrote it; null when there was
    // none. Its uses are what Save's changes are counted from.
    const StoredInterval *Stored(const std::string &name) const;
    void NoteStored(const StoredInterval &row) { stored_[row.interval] = row; }
    void ForgetStored(const std::string &name) { stored_.erase(name); }
    const std::map<std::string, StoredInterval> &StoredRows() const { return stored_; }
    void SetStoredRows(std::map<std::string, StoredInterval> rows) { stored_ = std::move(rows); }

private:
    IntervalSetList::iterator FindSet(const std::string &name);

    std::string hash_;
    int state_;
    IntervalSetList sets_;
    std::map<std::string, StoredInterval> stored_;
};
using AIPairList = std::vector<std::unique_ptr<AccessIntervalPair>>;

// "Times Used" read as a decimal number, as the stored rows hold it.
int ReadTimesUsed(const char *text);
