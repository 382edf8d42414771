/*
 * Writes and deletes point groups, keeping the header, the member rows and the tables that name a
 * group in step. SavePointGroup passes its writes through one WriteGroup, and the first refusal
 * skips the remaining steps and cancels the unit. DeletePointGroup uses no such unit: it looks for
 * rows that still depend on the group, then removes the header alone. ElevatorPaths reads the
 * elevator table and hands back their paths.
 */
#include "hardware/point_groups/point_group_save.h"

#include "common/objectpath.h"
#include "dbshell/shell/write_group.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace orvessa {

namespace {

using H = pxPointGroupTypeRecord;
using M = pxPointGroupRecord;

// The member row's key for a point of the list.
M memberRow(const std::string &group, const std::string &type, const std::string &text) {
    // StringTrio splits the list text into point, APM and network. The five fields set here match
    // the count of 5 given to FindByKeys, so a field added or dropped has to be reflected there
    // too.
    const StringTrio point(text);
    M row;
    row.SetText("Name", group);
    row.SetText("Point", point.Point());
    row.SetText("APM", point.Apm());
    row.SetText("Network", point.Network());
    row.SetText("Type", type);
    return row;
}

// A door member carries the door's hash number; a door without a "point" row joins without one.
std::string doorHash(const M &member) {
    pxPointRecord door;
    door.SetText("Name", member.Text("Point"));
    door.SetText("Network", member.Text("Network"));
    door.SetText("APM", member.Text("APM"));
    return pxPoint().Find(door) ? door.Text("Hash Number") : "";
}

// Runs before a rename, so the rows are looked up under the old name. A member whose row is
// already gone is passed over and does not fail the save.
bool deleteRemoved(WriteGroup &group, pxPointGroup &members, const PointGroupChanges &c, const std::string &type) {
    for (const std::string_view text : *c.removed) {
        M row = memberRow(c.oldRow.Text("Name"), type, std::string(text));
        if (members.FindByKeys(row, 5) && !group.Delete(members, row))
            return false;
    }
    return true;
}

// A point that joined: a new row, or its existing row made active again.
bool writeAdded(WriteGroup &group, pxPointGroup &members, const PointGroupChanges &c, const std::string &type) {
    for (const std::string_view text : *c.added) {
        M row = memberRow(c.newRow.Text("Name"), type, std::string(text));
        // The lookup works on a copy, so row keeps just the key fields and can still be inserted
        // when nothing is found.
        M existing = row;
        if (members.FindByKeys(existing, 5)) {
            // An empty Point Status means the member is already active, so there is nothing to
            // write and a second row must not be inserted.
            if (existing.Text("Point Status")[0] == '\0')
                continue;
            M active = existing;
            active.SetText("Point Status", "");
            if (!group.Replace(members, existing, active))
                return false;
            continue;
        }
        // The hash number is looked up for door groups alone; members of other types are inserted
        // without one.
        if (type == "Access")
            row.SetText("Hash Number", doorHash(row));
        row.SetText("Point Status", "");
        if (!group.Insert(members, row))
            return false;
    }
    return true;
}

// The elevator's "apm" row learns that its floor groups changed.
bool markElevator(WriteGroup &group, const PointGroupData &kind) {
    pxAPM apms;
    pxAPMRecord row;
    row.SetText("Name", kind.apm);
    row.SetText("Network", kind.network);
    // A missing row, or one already marked "Y", counts as success: there is nothing to change and
    // the save must go on.
    if (!apms.Find(row) || std::strcmp(row.Text("Modified"), "Y") == 0)
        return true;
    pxAPMRecord modified = row;
    modified.SetText("Modified", "Y");
    return group.Replace(apms, row, modified);
}

} // namespace

// For " -12a" the blank is skipped, the sign noted, the value grows from 1 to 12, the letter ends
// the loop and the result is -12.
long LeadingNumber(const char *text) {
    while (*text == ' ' || *text == '\t')
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    long value = 0;
    // The cast matters because isdigit is undefined for negative char values.
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text)
        value = value * 10 + (*text - '0');
    return negative ? -value : value;
}

bool RenamePointGroupReferences(WriteGroup &group, const pxPointGroupTypeRecord &oldRow,
                                const pxPointGroupTypeRecord &newRow) {
    const std::string from = oldRow.Text("Name"), to = newRow.Text("Name");
    pxPointGroup members;
    if (!group.ChangeField(members, M::Index("Name"), from, to, {}))
        return false;
    // The member rows are renamed for every type of group; the access tables below are touched for
    // floor groups alone.
    if (std::strcmp(oldRow.Text("Type"), "Floor") != 0)
        return true;
    const std::string hash = newRow.Text("Hash Number");
    using I = pxAccessIntervalRecord;
    using S = pxAccessScheduleRecord;
    using F = pxFloorScheduleRecord;
    pxAccessInterval intervals;
    pxAccessSchedule schedules;
    pxFloorSchedule floors;
    // Each statement is limited by hash number as well as by name, so a row with the same name but
    // another hash number keeps it. The chain stops at the first table that refuses.
    return group.ChangeField(intervals, I::Index("Door"), from, to, {{I::Index("Hash Number"), hash}}) &&
           group.ChangeField(schedules, S::Index("Door"), from, to, {{S::Index("Hash Number"), hash}}) &&
           group.ChangeField(floors, F::Index("APName"), from, to, {{F::Index("Hash Number"), hash}});
}

bool SavePointGroup(const PointGroupChanges &c, const PointGroupData &kind, std::string &failedTable) {
    WriteGroup group;
    pxPointGroupType headers;
    pxPointGroup members;
    bool ok = c.mode == 1 ? group.Insert(headers, c.newRow) : group.Replace(headers, c.oldRow, c.newRow);
    // The order of the steps matters. Removed points are found under the old name, so they go
    // before the rename; added points are written under the new name, so they come after it.
    // Renaming A to B while dropping P1 and adding P2 deletes A/P1, turns the remaining A rows
    // into B, then inserts B/P2.
    ok = ok && deleteRemoved(group, members, c, kind.groupType);
    if (ok && c.mode == 2 && std::strcmp(c.oldRow.Text("Name"), c.newRow.Text("Name")) != 0)
        ok = RenamePointGroupReferences(group, c.oldRow, c.newRow);
    ok = ok && writeAdded(group, members, c, kind.groupType);
    const bool changed = !c.added->IsEmpty() || !c.removed->IsEmpty();
    // A rename without member changes does not mark the elevator, and a kind with neither network
    // nor APM has none to mark.
    if (ok && changed && (!kind.network.empty() || !kind.apm.empty()))
        ok = markElevator(group, kind);
    ok = ok && group.Commit();
    if (!ok) {
        group.Cancel();
        failedTable = group.FailedTable();
    }
    return ok;
}

PointGroupDeleteResult DeletePointGroup(const std::string &name, const PointGroupData &kind) {
    M member;
    // Inactive member rows do not block the delete, and they are left in the table afterwards.
    if (pxPointGroup().FindWhere(member, {{M::Index("Name"), name}, {M::Index("Point Status"), ""}}))
        return PointGroupDeleteResult::hasMembers;
    pxPointGroupType headers;
    H header;
    header.SetText("Name", name);
    // A group without a hash number is named by no access schedule.
    if (kind.groupKind == PointGroupData::FloorGroups && headers.Find(header) && header.Text("Hash Number")[0] != '\0') {
        pxAccessScheduleRecord schedule;
        if (pxAccessSchedule().FindWhere(
                schedule, {{pxAccessScheduleRecord::Index("Hash Number"), header.Text("Hash Number")}}))
            return PointGroupDeleteResult::inAccessSchedules;
    }
    // The delete uses a fresh row holding just the name, not the header that the lookup above may
    // have filled.
    H key;
    key.SetText("Name", name);
    return headers.Delete(key) ? PointGroupDeleteResult::deleted : PointGroupDeleteResult::failed;
}

std::vector<std::string> ElevatorPaths() {
    using K = pxAPM4420kRecord;
    std::vector<std::string> paths;
    pxAPM4420k elevators;
    K row;
    for (bool found = elevators.SelectWhere(row); found; found = elevators.SelectNext(row)) {
        // Floors is text, so it is compared as a number: an empty field, "0" and "00" all give 0
        // and the row is skipped.
        if (row.Text("Name")[0] == '\0' || row.Text("Network")[0] == '\0' || LeadingNumber(row.Text("Floors")) == 0)
            continue;
        paths.push_back(JoinAtFields(row.Text("Network"), row.Text("Name")));
    }
    elevators.SelectEnd();
    return paths;
}

} // namespace orvessa
