/*
 * Keeps one access point's intervals as a working list with zone letters and use counts, beside a
 * copy of the rows as they were read. Adding and removing change only the working list; Save later
 * takes the difference between the two as the change to write. A letter counts as held only while
 * its interval has uses, so letters freed by removals are given out again.
 */
#include "dbshell/zones/interval_pair.h"

#include "common/pxtables/pxtables.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// Slots 8 onwards skip "I", "J" and "K", which the panel keeps for itself.
constexpr int kLettersBeforeGap = 8;
constexpr int kGap = 3;

} // namespace

std::string ZoneLetterOfSlot(int slot) {
    if (slot < 0 || slot >= kZoneSlots)
        return {};
    // Slot 7 gives H, slot 8 gives 'A' + 8 + 3 = L, and slot 14 gives R.
    return std::string(1, static_cast<char>('A' + slot + (slot < kLettersBeforeGap ? 0 : kGap)));
}

int SlotOfZoneLetter(const std::string &letter) {
    if (letter.size() != 1)
        return -1;
    const char c = letter[0];
    if (c >= 'A' && c < 'A' + kLettersBeforeGap)
        return c - 'A';
    // Undoes the gap: L is 11 - 3 = slot 8. I, J and K match neither range and give -1.
    if (c >= 'A' + kLettersBeforeGap + kGap && c <= 'R')
        return c - 'A' - kGap;
    return -1;
}

int ReadTimesUsed(const char *text) { return text ? std::atoi(text) : 0; }

const IntervalSet *AccessIntervalPair::Find(const std::string &name) const {
    const auto it = std::find_if(sets_.begin(), sets_.end(), [&](const IntervalSet &s) { return s.name == name; });
    return it == sets_.end() ? nullptr : &*it;
}

IntervalSetList::iterator AccessIntervalPair::FindSet(const std::string &name) {
    return std::find_if(sets_.begin(), sets_.end(), [&](const IntervalSet &s) { return s.name == name; });
}

StoredIntervals ReadStoredIntervals(const std::string &hash, pxAccessInterval &table) {
    StoredIntervals rows;
    const pxConditions ofDoor{{pxAccessIntervalRecord::Index("Hash Number"), hash}};
    pxAccessIntervalRecord row;
    for (bool found = table.SelectWhere(row, ofDoor); found; found = table.SelectNext(row, ofDoor))
        rows.push_back({row.Text("Door"), row.Text("Time Interval"), row.Text("APM Zone"),
                        ReadTimesUsed(row.Text("Times Used"))});
    table.SelectEnd();
    return rows;
}

void AccessIntervalPair::LoadIntervals(const char *hash, pxAccessInterval &table) {
    LoadIntervals(ReadStoredIntervals(hash ? hash : "", table));
}

// Rows are appended and nothing is cleared first, so loading the same rows twice into one pair
// would list each interval twice.
void AccessIntervalPair::LoadIntervals(const StoredIntervals &rows) {
    for (const StoredInterval &row : rows) {
        sets_.push_back({row.interval, kStateUnchanged, row.used, row.zone});
        stored_[row.interval] = row;
    }
}

// An interval in use keeps its letter and gains one use. One whose count fell to 0 is treated as
// new: its old entry goes and it takes the lowest free letter, which may differ from the one it
// had.
bool AccessIntervalPair::AddInterval(const std::string &name) {
    IntervalSet added{name, kStateChanged, 1, {}};
    const auto it = FindSet(name);
    if (it != sets_.end() && it->count != 0) {
        added.zone = it->zone;
        added.count = it->count + 1;
    }
    if (it != sets_.end())
        sets_.erase(it);
    if (added.zone.empty())
        added.zone = NextFreeZone();
    sets_.push_back(added);
    return true;
}

bool AccessIntervalPair::RemoveInterval(const std::string &name) {
    const auto it = FindSet(name);
    if (it == sets_.end() || it->count == 0)
        return false;
    // At 0 the entry stays in the list, so that Save still sees it: a stored count of 1 against 0
    // is a change of -1, which deletes the row.
    --it->count;
    it->state = kStateChanged;
    return true;
}

void AccessIntervalPair::AddIntervals(const StringList &names) {
    for (const nstring &name : names)
        AddInterval(name.Text());
    state_ = kStateChanged;
}

void AccessIntervalPair::RemoveIntervals(const StringList &names) {
    for (const nstring &name : names)
        RemoveInterval(name.Text());
    state_ = kStateChanged;
}

// With A, B and D held the answer is C. When all slots are held it is empty, and AddInterval would
// still add the interval without a letter, so room must be checked beforehand.
std::string AccessIntervalPair::NextFreeZone() const {
    std::array<bool, kZoneSlots> held{};
    for (const IntervalSet &set : sets_) {
        const int slot = SlotOfZoneLetter(set.zone);
        if (set.count != 0 && slot >= 0)
            held[static_cast<std::size_t>(slot)] = true;
    }
    for (int slot = 0; slot < kZoneSlots; ++slot)
        if (!held[static_cast<std::size_t>(slot)])
            return ZoneLetterOfSlot(slot);
    return {};
}

// The shared entry replaces letter, count and state together, so a following AddInterval finds the
// interval in use and keeps the shared letter instead of taking a free one.
void AccessIntervalPair::Borrow(const IntervalSet &shared) {
    const auto it = FindSet(shared.name);
    if (it == sets_.end())
        sets_.push_back(shared);
    else
        *it = shared;
}

// Null means no row is known for the interval; SaveInterval then counts its stored uses as 0.
const StoredInterval *AccessIntervalPair::Stored(const std::string &name) const {
    const auto it = stored_.find(name);
    return it == stored_.end() ? nullptr : &it->second;
}
