// RelatedUpdate: which rules a point's schedule follows, and the APM's mark and "modified".
#include "dbshell/related_update.h"

#include "common/pxtables/pxtables.h"
#include "dbshell/dispatch_queue.h"

#include <cstring>

namespace {

constexpr const char *kGeneralDoor = "1";
// The general allocation skips these letters, so a zone with a fixed use is not also handed out as
// a general one.
constexpr const char *kKeypadZone = "I";
constexpr const char *kFirstDoorZone = "J", *kSecondDoorZone = "K";

bool isText(const char *text, const char *wanted) { return std::strcmp(text, wanted) == 0; }

} // namespace

RelatedUpdate::RelatedUpdate(const char *network, const char *apm)
    : zones_(std::make_unique<pxAPMZone>()), intervals_(std::make_unique<pxTimeInterval>()),
      network_(network ? network : ""), apm_(apm ? apm : "") {}

RelatedUpdate::~RelatedUpdate() = default;

// The order of the names matters: the door and keypad cases choose zones by position in this list.
StringList RelatedUpdate::ScheduleIntervals(const char *schedule) {
    StringList names;
    intervals_->FieldListWhere(names, pxTimeIntervalRecord::Index("Name"),
                               pxTimeIntervalRecord::Index("Time Schedule Name"), schedule);
    return names;
}

// False means that a general zone could not be had; nothing is then marked or queued. An empty
// schedule and APM types 4410 and 4420 give true with no change at all. An APM that is not found
// is still worked on, but cannot count as having a second door.
bool RelatedUpdate::Apply(const char *schedule, int address, bool attach) {
    if (!schedule || !*schedule)
        return true;
    pxAPMRecord apm;
    const bool known = pxAPM().FindWhere(apm, {{pxAPMRecord::Index("Name"), apm_},
                                               {pxAPMRecord::Index("Network"), network_}});
    if (known && (isText(apm.Text("Type"), "4410") || isText(apm.Text("Type"), "4420")))
        return true;
    const StringList intervals = ScheduleIntervals(schedule);
    TakenList taken;
    bool done = true;
    if (address == kTamperAddress) {
        // no zones: the APM is still marked and queued
    } else if (address == kFirstDoorAddress || (address == kSecondDoorAddress && known &&
                                                isText(apm.Text("Dual Door"), "Y"))) {
        // A second-door address on an APM without "Dual Door" = "Y" does not get here and goes on
        // to the tests below.
        const std::string door = address == kFirstDoorAddress ? "1" : "2";
        if (attach)
            done = AttachDoor(intervals, door, taken);
        else
            DetachDoor(intervals, door);
    } else if (address == kKeypadScheduleAddress) {
        if (attach)
            done = AttachKeypad(intervals, taken);
        else
            DetachKeypad(intervals);
    } else if (attach) {
        done = AttachGeneral(intervals, taken);
    } else {
        DetachGeneral(intervals);
    }
    // Fixed zones are written only on paths that can no longer fail, so the list of general uses
    // taken is all there is to undo.
    if (!done) {
        GiveBack(taken);
        return false;
    }
    MarkAndQueue();
    return true;
}

// Every interval keeps the zone it has, else takes a free one; when none is free the caller
// gives back what was taken.
bool RelatedUpdate::AttachGeneral(const StringList &intervals, TakenList &taken) {
    for (const nstring &name : intervals) {
        const std::string interval = name.Text();
        const std::string zone = AllocateZone(interval, kGeneralDoor);
        if (zone.empty())
            return false;
        // Recorded after the zone is obtained: if the third of three intervals finds none, the
        // list holds exactly the two to give back.
        taken.push_back({interval, kGeneralDoor, zone});
    }
    return true;
}

// The empty zone makes ReleaseZone look up the general zone holding the interval; an interval
// without one is passed over.
void RelatedUpdate::DetachGeneral(const StringList &intervals) {
    for (const nstring &name : intervals)
        ReleaseZone(name.Text(), kGeneralDoor, "");
}

// One interval goes on "J", two on "J" and "K" in list order, and three or more all get general
// zones. With fewer than two, the fixed zone left over is cleared so that it does not keep an
// earlier interval.
bool RelatedUpdate::AttachDoor(const StringList &intervals, const std::string &door, TakenList &taken) {
    switch (intervals.GetItemsInContainer()) {
    case 0:
        ClearSpecialZone(door, kFirstDoorZone);
        ClearSpecialZone(door, kSecondDoorZone);
        return true;
    case 1:
        AllocateGivenZone(intervals.begin()->Text(), door, kFirstDoorZone);
        ClearSpecialZone(door, kSecondDoorZone);
        return true;
    case 2:
        AllocateGivenZone(intervals.begin()->Text(), door, kFirstDoorZone);
        AllocateGivenZone(std::next(intervals.begin())->Text(), door, kSecondDoorZone);
        return true;
    default:
        return AttachGeneral(intervals, taken);
    }
}

// What "J" and "K" hold is cleared; the rest was given general zones, which are recorded
// under door "1" whichever door the schedule is on.
void RelatedUpdate::DetachDoor(StringList intervals, const std::string &door) {
    // The fixed zones must be read before they are cleared, since clearing blanks their interval.
    // With "J" holding the first of two intervals and "K" the second, both leave this copy of the
    // list and no general use is released for them.
    DropSpecialZoneInterval(intervals, door, kFirstDoorZone);
    DropSpecialZoneInterval(intervals, door, kSecondDoorZone);
    ClearSpecialZone(door, kFirstDoorZone);
    ClearSpecialZone(door, kSecondDoorZone);
    DetachGeneral(intervals);
}

// The last interval goes on "I" once the others have their general zones.
bool RelatedUpdate::AttachKeypad(const StringList &intervals, TakenList &taken) {
    if (intervals.IsEmpty()) {
        ClearSpecialZone(kGeneralDoor, kKeypadZone);
        return true;
    }
    StringList others = intervals;
    const nstring last = *std::prev(intervals.end());
    others.Detach(last);
    // "I" is written last, so running out of general zones leaves it as it was. A single interval
    // makes the list of others empty, which succeeds at once.
    if (!AttachGeneral(others, taken))
        return false;
    AllocateGivenZone(last.Text(), kGeneralDoor, kKeypadZone);
    return true;
}

void RelatedUpdate::DetachKeypad(StringList intervals) {
    // The interval on "I" holds no general use from this schedule, so it leaves the list before
    // the rest are released.
    DropSpecialZoneInterval(intervals, kGeneralDoor, kKeypadZone);
    ClearSpecialZone(kGeneralDoor, kKeypadZone);
    DetachGeneral(intervals);
}

void RelatedUpdate::DropSpecialZoneInterval(StringList &intervals, const std::string &door, const std::string &zone) {
    pxAPMZoneRecord row;
    row.SetText("Name", apm_);
    row.SetText("Network", network_);
    row.SetText("Door", door);
    row.SetText("Zone", zone);
    // Find fills in the interval stored under the key set above; without such a row the list stays
    // as it is.
    if (zones_->Find(row))
        intervals.Detach(nstring(row.Text("Interval")));
}

// Naming the zone takes the use off the very one that was counted up, without another lookup by
// interval.
void RelatedUpdate::GiveBack(const TakenList &taken) {
    for (const Taken &t : taken)
        ReleaseZone(t.interval, t.door, t.zone);
}

void RelatedUpdate::MarkAndQueue() {
    pxAPMRecord apm;
    apm.SetText("Name", apm_);
    apm.SetText("Network", network_);
    pxAPM().Modify(apm, [](pxRecord &stored) {
        auto &r = static_cast<pxAPMRecord &>(stored);
        // Returning false leaves the row unwritten when the mark is already there; the path is
        // still queued below.
        if (isText(r.Text("Modified"), "Y"))
            return false;
        r.SetText("Modified", "Y");
        return true;
    });
    // Without a queue, or when the policy lets nothing be sent, the mark in the table stays and no
    // command is queued.
    TDispatchQueue *queue = ProgramDispatchQueue();
    if (!queue || !queue->SendAllowed())
        return;
    name_.SetParts(network_.c_str(), apm_.c_str(), "");
    nstring path;
    // This only adds the path; it becomes sendable at the queue's next Commit.
    queue->Add(name_.GetLongName(path), kApmKind, kModifiedCode);
}

void RelatedUpdate::MarkAllModified() {
    const pxConditions waiting{{pxAPMZoneRecord::Index("Name"), apm_},
                               {pxAPMZoneRecord::Index("Network"), network_},
                               {pxAPMZoneRecord::Index("Modified"), "N"}};
    // The rows are gathered before any is changed, because the change alters "Modified", the very
    // field the selection goes by.
    std::vector<pxAPMZoneRecord> rows;
    pxAPMZoneRecord row;
    for (bool found = zones_->SelectWhere(row, waiting); found; found = zones_->SelectNext(row, waiting))
        rows.push_back(row);
    zones_->SelectEnd();
    for (pxAPMZoneRecord &each : rows)
        zones_->Modify(each, [](pxRecord &stored) {
            auto &r = static_cast<pxAPMZoneRecord &>(stored);
            // Tested again on the stored row, since another program may have changed it after the
            // selection; a zone now marked "D" for clearing must not become "Y".
            if (!isText(r.Text("Modified"), "N"))
                return false;
            r.SetText("Modified", "Y");
            return true;
        });
}
