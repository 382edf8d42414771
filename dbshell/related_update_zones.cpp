// RelatedUpdate: the zone rows of one APM. Each change reads and writes its row under the
// row's lock, and a letter is taken only from a row that is still free, so two programs
// giving out zones at once neither lose a use nor hand one letter to two intervals.
#include "dbshell/related_update.h"

#include "common/pxtables/pxtables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

constexpr const char *kSpecialZones = "IJKS";
// A letter taken by another program between our look and our write costs one more look.
constexpr int kAllocateAttempts = 26;

bool isSpecial(const std::string &zone) { return zone.size() == 1 && std::strchr(kSpecialZones, zone[0]); }
bool isText(const char *text, const char *wanted) { return std::strcmp(text, wanted) == 0; }
int countOf(const pxAPMZoneRecord &row) { return std::atoi(row.Text("Count")); }

} // namespace

// The first zone of that door holding the interval that is not a special one, a zone in use
// before one whose uses are all given back (an interval keeps one zone in use).
std::string RelatedUpdate::FindIntervalZone(const std::string &interval, const std::string &door) {
    const pxConditions held{{pxAPMZoneRecord::Index("Name"), apm_},
                            {pxAPMZoneRecord::Index("Network"), network_},
                            {pxAPMZoneRecord::Index("Door"), door},
                            {pxAPMZoneRecord::Index("Interval"), interval}};
    std::string used, unused;
    pxAPMZoneRecord row;
    for (bool found = zones_->SelectWhere(row, held); found && used.empty(); found = zones_->SelectNext(row, held)) {
        if (isSpecial(row.Text("Zone")))
            continue;
        if (!isText(row.Text("Count"), "0"))
            used = row.Text("Zone");
        else if (unused.empty())
            unused = row.Text("Zone");
    }
    zones_->SelectEnd();
    return used.empty() ? unused : used;
}

// One more use of the zone, while it still holds the interval.
bool RelatedUpdate::UseZone(const std::string &door, const std::string &zone, const std::string &interval) {
    pxAPMZoneRecord row;
    row.SetText("Name", apm_);
    row.SetText("Network", network_);
    row.SetText("Door", door);
    row.SetText("Zone", zone);
    return zones_->Modify(row, [&](pxRecord &stored) {
        auto &r = static_cast<pxAPMZoneRecord &>(stored);
        if (interval != r.Text("Interval"))
            return false;
        r.SetText("Count", std::to_string(countOf(r) + 1));
        r.SetText("Modified", "Y");
        return true;
    });
}

// The highest general letter no zone of the door uses; empty when all are used.
std::string RelatedUpdate::FreeGeneralZone(const std::string &door) {
    std::set<std::string> used;
    const pxConditions ofDoor{{pxAPMZoneRecord::Index("Name"), apm_},
                              {pxAPMZoneRecord::Index("Network"), network_},
                              {pxAPMZoneRecord::Index("Door"), door}};
    pxAPMZoneRecord row;
    for (bool found = zones_->SelectWhere(row, ofDoor); found; found = zones_->SelectNext(row, ofDoor))
        if (!isText(row.Text("Count"), "0"))
            used.insert(row.Text("Zone"));
    zones_->SelectEnd();
    for (char letter = 'Z'; letter >= 'A'; --letter) {
        const std::string zone(1, letter);
        if (!isSpecial(zone) && !used.count(zone))
            return zone;
    }
    return {};
}

// The interval's zone with one more use, or else the highest free letter. Looking and
// writing are one run of changes, so on table files no other program gives out a zone in
// between; a letter taken meanwhile (on the SQL server) costs another look, and a second zone
// that the interval got meanwhile is settled afterwards.
std::string RelatedUpdate::AllocateZone(const std::string &interval, const std::string &door) {
    zones_->BeginChanges();
    const std::string zone = TakeZone(interval, door);
    const bool kept = zones_->EndChanges();
    if (zone.empty() || !kept)
        return {};
    return SettleZone(interval, door, zone);
}

std::string RelatedUpdate::TakeZone(const std::string &interval, const std::string &door) {
    auto fill = [&](pxAPMZoneRecord &r) {
        r.SetText("Interval", interval);
        r.SetText("Count", "1");
        r.SetText("Modified", "Y");
    };
    auto takeIfFree = [&](pxRecord &stored) {
        auto &r = static_cast<pxAPMZoneRecord &>(stored);
        if (!isText(r.Text("Count"), "0"))
            return false; // taken meanwhile
        fill(r);
        return true;
    };
    for (int attempt = 0; attempt < kAllocateAttempts; ++attempt) {
        std::string zone = FindIntervalZone(interval, door);
        if (!zone.empty() && UseZone(door, zone, interval))
            return zone;
        zone = FreeGeneralZone(door);
        if (zone.empty())
            return {};
        pxAPMZoneRecord row;
        row.SetText("Name", apm_);
        row.SetText("Network", network_);
        row.SetText("Door", door);
        row.SetText("Zone", zone);
        bool taken = false;
        if (zones_->Find(row)) {
            taken = zones_->Modify(row, takeIfFree);
        } else {
            fill(row);
            taken = zones_->Insert(row);
        }
        if (taken)
            return zone;
    }
    return {};
}

// Two programs that gave one interval a zone each at once agree on the higher letter: the
// other gives its use back and takes one of that zone.
std::string RelatedUpdate::SettleZone(const std::string &interval, const std::string &door, const std::string &zone) {
    const pxConditions held{{pxAPMZoneRecord::Index("Name"), apm_},
                            {pxAPMZoneRecord::Index("Network"), network_},
                            {pxAPMZoneRecord::Index("Door"), door},
                            {pxAPMZoneRecord::Index("Interval"), interval}};
    std::string highest = zone;
    pxAPMZoneRecord row;
    for (bool found = zones_->SelectWhere(row, held); found; found = zones_->SelectNext(row, held))
        if (!isSpecial(row.Text("Zone")) && !isText(row.Text("Count"), "0") && highest < row.Text("Zone"))
            highest = row.Text("Zone");
    zones_->SelectEnd();
    if (highest == zone)
        return zone;
    ReleaseZone(interval, door, zone);
    if (UseZone(door, highest, interval))
        return highest;
    UseZone(door, zone, interval); // that zone went meanwhile: ours again
    return zone;
}

void RelatedUpdate::AllocateGivenZone(const std::string &interval, const std::string &door, const std::string &zone) {
    PutZone(door, zone, interval, "1", "Y");
}

void RelatedUpdate::ClearSpecialZone(const std::string &door, const std::string &zone) {
    PutZone(door, zone, "", "0", "D");
}

// The row of that key holds these values afterwards: inserted when missing, rewritten only
// when something differs.
void RelatedUpdate::PutZone(const std::string &door, const std::string &zone, const std::string &interval,
                            const char *count, const char *modified) {
    pxAPMZoneRecord row;
    row.SetText("Name", apm_);
    row.SetText("Network", network_);
    row.SetText("Door", door);
    row.SetText("Zone", zone);
    auto put = [&](pxRecord &stored) {
        auto &r = static_cast<pxAPMZoneRecord &>(stored);
        if (interval == r.Text("Interval") && isText(r.Text("Count"), count) && isText(r.Text("Modified"), modified))
            return false;
        r.SetText("Interval", interval);
        r.SetText("Count", count);
        r.SetText("Modified", modified);
        return true;
    };
    if (zones_->Find(row)) {
        zones_->Modify(row, put);
        return;
    }
    put(row);
    if (!zones_->Insert(row)) // another program made the row first
        zones_->Modify(row, put);
}

// One use fewer (not below 0); a zone no longer used is marked for clearing in the panel.
bool RelatedUpdate::ReleaseZone(const std::string &interval, const std::string &door, std::string zone) {
    if (zone.empty())
        zone = FindIntervalZone(interval, door);
    if (zone.empty())
        return false;
    pxAPMZoneRecord row;
    row.SetText("Name", apm_);
    row.SetText("Network", network_);
    row.SetText("Door", door);
    row.SetText("Zone", zone);
    return zones_->Modify(row, [](pxRecord &stored) {
        auto &r = static_cast<pxAPMZoneRecord &>(stored);
        const int count = std::max(countOf(r) - 1, 0);
        r.SetText("Count", std::to_string(count));
        if (count == 0)
            r.SetText("Modified", "D");
        return true;
    });
}
