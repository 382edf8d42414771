// RelatedUpdate: which rules a point's schedule follows, and the APM's mark and "modified".
#include "dbshell/zones/related_update.h"

#include "common/pxtables/pxtables.h"
#include "dbshell/queue/dispatch_queue.h"

#include <cstring>

namespace {

// Carries a change of a point's time schedule into one APM's zone rows. Apply reads the schedule's
// intervals, ApplyRules picks the door, keypad or general rule by the point's address, and
// MarkAndQueue then marks the APM and queues its message. General letters taken on the way are
// listed, so that a failed attach can give them back. After JoinUnit, which has to come before
// Apply, the caller receives undos and the message waits for QueueHeld.
constexpr const char *kGeneralDoor = "1";
constexpr const char *kKeypadZone = "I";
constexpr const char *kFirstDoorZone = "J", *kSecondDoorZone = "K";

bool isText(const char *text, const char *wanted) { return std::strcmp(text, wanted) == 0; }

} // namespace

RelatedUpdate::RelatedUpdate(const char *network, const char *apm)
    : zones_(std::make_unique<pxAPMZone>()), intervals_(std::make_unique<pxTimeInterval>()),
      network_(network ? network : ""), apm_(apm ? apm : "") {}

RelatedUpdate::~RelatedUpdate() = default;

// The order counts: AttachDoor puts the first name on "J" and the second on "K", AttachKeypad the
// last on "I".
StringList RelatedUpdate::ScheduleIntervals(const char *schedule) {
    StringList names;
    intervals_->FieldListWhere(names, pxTimeIntervalRecord::Index("Name"),
                               pxTimeIntervalRecord::Index("Time Schedule Name"), schedule);
    return names;
}

bool RelatedUpdate::Apply(const char *schedule, int address, bool attach) {
    if (!schedule || !*schedule)
        return true;
    pxAPMRecord apm;
    const bool known = pxAPM().FindWhere(apm, {{pxAPMRecord::Index("Name"), apm_},
                                               {pxAPMRecord::Index("Network"), network_}});
    if (known && (isText(apm.Text("Type"), "4410") || isText(apm.Text("Type"), "4420")))
        return true;
    const StringList intervals = ScheduleIntervals(schedule);
    // An APM without a row does not stop the call; dualDoor is then false, so address 21 falls to
    // the general rule.
    const bool dualDoor = known && isText(apm.Text("Dual Door"), "Y");
    TakenList taken;
    inserted_.clear();
    // Refused() is asked as well because the detaching rules answer true even when a table refused
    // their write.
    if (!ApplyRules(intervals, address, dualDoor, attach, taken) || Refused()) {
        GiveBack(taken);
        return false;
    }
    // The undo holds copies, so it does not depend on this object still existing. It calls
    // ApplyRules on an object without a keeper, which records no further undo and leaves the APM's
    // mark to the undo in MarkAndQueue. The opposite rules run first because DropInserted removes
    // only rows whose count is back at "0".
    if (keep_)
        keep_([network = network_, apm = apm_, intervals, address, dualDoor, attach, inserted = inserted_] {
            RelatedUpdate back(network.c_str(), apm.c_str());
            TakenList none;
            back.ApplyRules(intervals, address, dualDoor, !attach, none);
            back.DropInserted(inserted);
        });
    MarkAndQueue();
    return !Refused();
}

// Only an attach that needs general zones can answer false; special letters are simply overwritten
// and never entered in taken.
bool RelatedUpdate::ApplyRules(const StringList &intervals, int address, bool dualDoor, bool attach,
                               TakenList &taken) {
    if (address == kTamperAddress)
        return true; // no zones: the APM is still marked and queued
    if (address == kFirstDoorAddress || (address == kSecondDoorAddress && dualDoor)) {
        const std::string door = address == kFirstDoorAddress ? "1" : "2";
        if (!attach) {
            DetachDoor(intervals, door);
            return true;
        }
        return AttachDoor(intervals, door, taken);
    }
    if (address == kKeypadScheduleAddress) {
        if (!attach) {
            DetachKeypad(intervals);
            return true;
        }
        return AttachKeypad(intervals, taken);
    }
    if (!attach) {
        DetachGeneral(intervals);
        return true;
    }
    return AttachGeneral(intervals, taken);
}

void RelatedUpdate::JoinUnit(UndoKeeper keep) { keep_ = std::move(keep); }

// A row the undone Apply made, unused again, goes (unless another program uses it by now).
void RelatedUpdate::DropInserted(const std::vector<std::pair<std::string, std::string>> &rows) {
    for (const auto &[door, zone] : rows) {
        pxAPMZoneRecord row;
        row.SetText("Name", apm_);
        row.SetText("Network", network_);
        row.SetText("Door", door);
        row.SetText("Zone", zone);
        const bool run = zones_->BeginChanges();
        if (zones_->Find(row) && isText(row.Text("Count"), "0"))
            zones_->Delete(row);
        if (run)
            zones_->EndChanges();
    }
}

// Every interval keeps the zone it has, else takes a free one; when none is free the caller
// gives back what was taken.
bool RelatedUpdate::AttachGeneral(const StringList &intervals, TakenList &taken) {
    for (const nstring &name : intervals) {
        const std::string interval = name.Text();
        const std::string zone = AllocateZone(interval, kGeneralDoor);
        // On a failure at the third interval, taken names the first two, which is what GiveBack
        // releases.
        if (zone.empty())
            return false;
        taken.push_back({interval, kGeneralDoor, zone});
    }
    return true;
}

// The empty zone makes ReleaseZone look the letter up by interval; an interval without a general
// zone is passed over.
void RelatedUpdate::DetachGeneral(const StringList &intervals) {
    for (const nstring &name : intervals)
        ReleaseZone(name.Text(), kGeneralDoor, "");
}

bool RelatedUpdate::AttachDoor(const StringList &intervals, const std::string &door, TakenList &taken) {
    // With one interval "K" is cleared, so that the second interval of an earlier schedule does
    // not stay there. Three or more intervals all take general zones.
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
    // The names must be read before the rows are cleared, since ClearSpecialZone empties them.
    // Otherwise they would reach DetachGeneral, which could take a use from a general zone the
    // same interval holds for another point.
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
    // General zones come first because they can run out, and "I" is then still untouched. Of a, b
    // and c, the first two take general letters and c goes on "I".
    StringList others = intervals;
    const nstring last = *std::prev(intervals.end());
    others.Detach(last);
    if (!AttachGeneral(others, taken))
        return false;
    AllocateGivenZone(last.Text(), kGeneralDoor, kKeypadZone);
    return true;
}

void RelatedUpdate::DetachKeypad(StringList intervals) {
    // As in DetachDoor, the name is taken off the list before its row is emptied.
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
    if (zones_->Find(row))
        intervals.Detach(nstring(row.Text("Interval")));
}

// Releases by the recorded letter, not by a lookup, so each use goes back to the zone it was taken
// from.
void RelatedUpdate::GiveBack(const TakenList &taken) {
    for (const Taken &t : taken)
        ReleaseZone(t.interval, t.door, t.zone);
}

void RelatedUpdate::MarkAndQueue() {
    pxAPMRecord apm;
    apm.SetText("Name", apm_);
    apm.SetText("Network", network_);
    std::string before;
    bool read = false, wanted = false;
    pxAPM apms;
    // The flags keep the outcomes apart: read without wanted means the mark was already "Y",
    // wanted without marked means the write failed, and neither means the row was missing or
    // unreadable, which LastResult decides.
    const bool marked = apms.Modify(apm, [&before, &read, &wanted](pxRecord &stored) {
        read = true;
        auto &r = static_cast<pxAPMRecord &>(stored);
        if (isText(r.Text("Modified"), "Y"))
            return false;
        before = r.Text("Modified");
        r.SetText("Modified", "Y");
        return wanted = true;
    });
    // As for a zone row: a mark not written, or a row the table would not let be read.
    if (!marked && (wanted || (!read && apms.LastResult() != orvessa::dbengine::kRowNotFound)))
        refusedTable_ = "apm";
    // Only a mark set by this call gets an undo, and that acts only while the row still says "Y".
    if (marked && keep_)
        keep_([network = network_, name = apm_, before] {
            pxAPMRecord row;
            row.SetText("Name", name);
            row.SetText("Network", network);
            pxAPM().Modify(row, [&before](pxRecord &stored) {
                auto &r = static_cast<pxAPMRecord &>(stored);
                if (!isText(r.Text("Modified"), "Y"))
                    return false;
                r.SetText("Modified", before);
                return true;
            });
        });
    // held_ is a flag, so several Apply calls in one unit leave one message.
    if (keep_)
        held_ = true;
    else
        QueueModified();
}

void RelatedUpdate::QueueHeld() {
    if (held_)
        QueueModified();
    held_ = false;
}

void RelatedUpdate::QueueModified() {
    TDispatchQueue *queue = ProgramDispatchQueue();
    if (!queue || !queue->SendAllowed())
        return;
    name_.SetParts(network_.c_str(), apm_.c_str(), "");
    nstring path;
    queue->Add(name_.GetLongName(path), kApmKind, kModifiedCode);
}

void RelatedUpdate::MarkAllModified() {
    const pxConditions waiting{{pxAPMZoneRecord::Index("Name"), apm_},
                               {pxAPMZoneRecord::Index("Network"), network_},
                               {pxAPMZoneRecord::Index("Modified"), "N"}};
    std::vector<pxAPMZoneRecord> rows;
    pxAPMZoneRecord row;
    // Rows are gathered before any is changed, because the change alters "Modified", which the
    // scan selects by.
    for (bool found = zones_->SelectWhere(row, waiting); found; found = zones_->SelectNext(row, waiting))
        rows.push_back(row);
    zones_->SelectEnd();
    for (pxAPMZoneRecord &each : rows)
        zones_->Modify(each, [](pxRecord &stored) {
            auto &r = static_cast<pxAPMZoneRecord &>(stored);
            // Checked again under the lock: a row that became "D" since the scan must keep its
            // clearing mark.
            if (!isText(r.Text("Modified"), "N"))
                return false;
            r.SetText("Modified", "Y");
            return true;
        });
}
