// RelatedUpdate: the zone rows of one APM. Each change reads and writes its row under the
// row's lock, and a letter is taken only from a row that is still free, so two programs
// giving out zones at once neither lose a use nor hand one letter to two intervals.
#include "dbshell/zones/related_update.h"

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

// The zone and count of each row of that door (and interval, when given), in key order. Read
// on the program's main link, so a caller's unit on the SQL server sees its own changes.
std::vector<std::pair<std::string, std::string>> RelatedUpdate::ZoneCounts(const std::string &door,
                                                                           const std::string *interval) {
    using Z = pxAPMZoneRecord;
    pxConditions where{{Z::Index("Name"), apm_}, {Z::Index("Network"), network_}, {Z::Index("Door"), door}};
    if (interval)
        where.push_back({Z::Index("Interval"), *interval});
    std::vector<std::pair<std::string, std::string>> rows;
    // A zone table that will not open cannot be counted: the bookkeeping is refused, not
    // done on no rows.
    if (!zones_->UsesSql() && !zones_->IsOpen() && !zones_->Open(0)) {
        refusedTable_ = "apmzone";
        return rows;
    }
    zones_->GetFieldRowsWhere({Z::Index("Zone"), Z::Index("Count")}, where,
                              [&rows](const std::vector<std::string> &texts) { rows.emplace_back(texts[0], texts[1]); });
    return rows;
}

// The first zone of that door holding the interval that is not a special one, a zone in use
// before one whose uses are all given back (an interval keeps one zone in use).
std::string RelatedUpdate::FindIntervalZone(const std::string &interval, const std::string &door) {
    std::string unused;
    for (const auto &[zone, count] : ZoneCounts(door, &interval)) {
        if (isSpecial(zone))
            continue;
        if (count != "0")
            return zone;
        if (unused.empty())
            unused = zone;
    }
    return unused;
}

// One more use of the zone, while it still holds the interval.
bool RelatedUpdate::UseZone(const std::string &door, const std::string &zone, const std::string &interval) {
    pxAPMZoneRecord row;
    row.SetText("Name", apm_);
    row.SetText("Network", network_);
    row.SetText("Door", door);
    row.SetText("Zone", zone);
    return ModifyZone(row, [&](pxAPMZoneRecord &r) {
        if (interval != r.Text("Interval"))
            return false;
        r.SetText("Count", std::to_string(countOf(r) + 1));
        r.SetText("Modified", "Y");
        return true;
    });
}

bool RelatedUpdate::ModifyZone(pxAPMZoneRecord &row, const std::function<bool(pxAPMZoneRecord &)> &change) {
    bool read = false, wanted = false;
    const bool written = zones_->Modify(row, [&](pxRecord &stored) {
        read = true;
        return wanted = change(static_cast<pxAPMZoneRecord &>(stored));
    });
    // Refused: a change that was not written, or a row that could not be read (the table
    // refused the opening or its lock); a row that is not there is no refusal.
    if (!written && (wanted || (!read && zones_->LastResult() != orvessa::dbengine::kRowNotFound)))
        refusedTable_ = "apmzone";
    return written;
}

// The highest general letter no zone of the door uses; empty when all are used.
std::string RelatedUpdate::FreeGeneralZone(const std::string &door) {
    std::set<std::string> used;
    for (const auto &[zone, count] : ZoneCounts(door, nullptr))
        if (count != "0")
            used.insert(zone);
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
// Inside a caller's unit on the SQL server, the unit's run is the run.
std::string RelatedUpdate::AllocateZone(const std::string &interval, const std::string &door) {
    const bool ownRun = !(keep_ && zones_->UsesSql());
    if (ownRun && !zones_->BeginChanges()) {
        refusedTable_ = "apmzone";
        return {};
    }
    const std::string zone = TakeZone(interval, door);
    if (ownRun && !zones_->EndChanges()) {
        refusedTable_ = "apmzone";
        return {};
    }
    if (zone.empty())
        return {};
    return SettleZone(interval, door, zone);
}

std::string RelatedUpdate::TakeZone(const std::string &interval, const std::string &door) {
    auto fill = [&](pxAPMZoneRecord &r) {
        r.SetText("Interval", interval);
        r.SetText("Count", "1");
        r.SetText("Modified", "Y");
    };
    auto takeIfFree = [&](pxAPMZoneRecord &r) {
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
            taken = ModifyZone(row, takeIfFree);
        } else {
            fill(row);
            taken = zones_->Insert(row);
            if (taken)
                inserted_.emplace_back(door, zone);
            else if (!zones_->Find(row))
                refusedTable_ = "apmzone"; // not another program's row: the table refused ours
        }
        if (taken)
            return zone;
        if (Refused())
            return {};
    }
    return {};
}

// Two programs that gave one interval a zone each at once agree on the higher letter: the
// other gives its use back and takes one of that zone.
std::string RelatedUpdate::SettleZone(const std::string &interval, const std::string &door, const std::string &zone) {
    std::string highest = zone;
    for (const auto &[held, count] : ZoneCounts(door, &interval))
        if (!isSpecial(held) && count != "0" && highest < held)
            highest = held;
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
    auto put = [&](pxAPMZoneRecord &r) {
        if (interval == r.Text("Interval") && isText(r.Text("Count"), count) && isText(r.Text("Modified"), modified))
            return false;
        r.SetText("Interval", interval);
        r.SetText("Count", count);
        r.SetText("Modified", modified);
        return true;
    };
    if (zones_->Find(row)) {
        ModifyZone(row, put);
        return;
    }
    put(row);
    if (zones_->Insert(row)) {
        inserted_.emplace_back(door, zone);
        return;
    }
    if (zones_->Find(row)) // another program made the row first
        ModifyZone(row, put);
    else
        refusedTable_ = "apmzone";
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
    return ModifyZone(row, [](pxAPMZoneRecord &r) {
        const int count = std::max(countOf(r) - 1, 0);
        r.SetText("Count", std::to_string(count));
        if (count == 0)
            r.SetText("Modified", "D");
        return true;
    });
}
