/*
 * Builds a door's save or delete as a chain of WriteGroup steps that stops at the first refusal,
 * after which the group is cancelled and the refusing table reported. A rename and the shared
 * Denied Access flag join the same group as the door's own two rows. Schedule use is handled
 * outside the group: DeleteDoor adjusts it after its commit, while SaveDoorRows leaves it to a
 * separate UpdateDoorScheduleUse call.
 */
#include "hardware/door_save.h"

#include "dbshell/related_update.h"
#include "dbshell/write_group.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvessa {

namespace {

// atoi yields 0 for an empty or non-numeric field, so a blank Switch Point counts as point 0.
int numberOf(const char *text) { return std::atoi(text); }

// Sets the key in both rows but looks up only the point row. The door row holds nothing beyond its
// key until DeleteDoor finds it.
bool readDoor(const std::string &network, const std::string &apm, const std::string &name, DoorRows &rows) {
    rows.point.SetText("Name", name);
    rows.point.SetText("Network", network);
    rows.point.SetText("APM", apm);
    rows.door.SetText("Name", name);
    rows.door.SetText("Network", network);
    rows.door.SetText("APM", apm);
    return pxPoint().Find(rows.point);
}

// The point-group rows of the door: by its hash number; a door without one has only the
// rows naming it as a door of its APM (input and output members have no hash at all).
std::vector<pxPointGroupRecord> groupRowsOf(const pxPointRecord &point) {
    using G = pxPointGroupRecord;
    const std::string hash = point.Text("Hash Number");
    pxConditions where{{G::Index("Hash Number"), hash}};
    // Type "Access" keeps out input and output members of the same name, and the empty Hash Number
    // keeps out rows that belong to a hashed door.
    if (hash.empty())
        where = {{G::Index("Point"), point.Text("Name")},
                 {G::Index("APM"), point.Text("APM")},
                 {G::Index("Network"), point.Text("Network")},
                 {G::Index("Type"), "Access"},
                 {G::Index("Hash Number"), ""}};
    std::vector<G> rows;
    pxPointGroup groups;
    G row;
    // The rows are copied and the select ended before the caller deletes any of them, so no delete
    // runs inside this open select.
    for (bool found = groups.SelectWhere(row, where); found; found = groups.SelectNext(row, where))
        rows.push_back(row);
    groups.SelectEnd();
    return rows;
}

} // namespace

bool RenameDoorInTables(WriteGroup &group, const std::string &from, const std::string &to, const std::string &hash) {
    pxAccessInterval intervals;
    pxAccessSchedule schedules;
    pxPointGroup groups;
    using I = pxAccessIntervalRecord;
    using S = pxAccessScheduleRecord;
    using G = pxPointGroupRecord;
    // The hash condition limits the change to this door: rows with the same door name under
    // another hash number keep it.
    return group.ChangeField(intervals, I::Index("Door"), from, to, {{I::Index("Hash Number"), hash}}) &&
           group.ChangeField(schedules, S::Index("Door"), from, to, {{S::Index("Hash Number"), hash}}) &&
           group.ChangeField(groups, G::Index("Point"), from, to, {{G::Index("Hash Number"), hash}});
}

bool ShareDeniedAccess(WriteGroup &group, const DoorRows &now) {
    using P = pxPointRecord;
    pxPoint points;
    // The two reader addresses add up to 41, so subtracting one gives the other: 41 - 20 = 21 and
    // 41 - 21 = 20.
    const int otherAddress = 41 - numberOf(now.point.Text("Address"));
    P other;
    if (!points.FindWhere(other, {{P::Index("Network"), now.point.Text("Network")},
                                  {P::Index("APM"), now.point.Text("APM")},
                                  {P::Index("Address"), std::to_string(otherAddress)}}))
        return true;
    pxAccessPointRecord door;
    door.SetText("Name", other.Text("Name"));
    door.SetText("Network", other.Text("Network"));
    door.SetText("APM", other.Text("APM"));
    pxAccessPoint doors;
    // A missing door row or an equal flag needs no write, and returning true lets the save go on
    // to its commit.
    if (!doors.Find(door) || std::strcmp(door.Text("Denied Access"), now.door.Text("Denied Access")) == 0)
        return true;
    // Replace gets the row as read and a copy that differs in this one field, so the other door's
    // remaining values are kept.
    pxAccessPointRecord shared = door;
    shared.SetText("Denied Access", now.door.Text("Denied Access"));
    return group.Replace(doors, door, shared);
}

bool SaveDoorRows(int mode, const DoorRows &old, const DoorRows &now, std::string &failedTable) {
    WriteGroup group;
    pxPoint points;
    pxAccessPoint doors;
    bool ok = mode == 1 ? group.Insert(points, now.point) && group.Insert(doors, now.door)
                        : group.Replace(points, old.point, now.point) && group.Replace(doors, old.door, now.door);
    // The old name comes from the door row and the new one from the point row. Both rows already
    // carry their new key through Replace, so only the tables that refer to the door are left to
    // rename.
    const std::string from = old.door.Text("Name"), to = now.point.Text("Name");
    if (ok && mode == 2 && from != to)
        ok = RenameDoorInTables(group, from, to, now.point.Text("Hash Number"));
    // Commit is reached only when each step before it succeeded. A refused commit takes the same
    // path as a refused write.
    ok = ok && ShareDeniedAccess(group, now) && group.Commit();
    if (!ok) {
        group.Cancel();
        failedTable = group.FailedTable();
    }
    return ok;
}

void UpdateDoorScheduleUse(int mode, const DoorRows &old, const DoorRows &now) {
    RelatedUpdate related(now.door.Text("Network"), now.door.Text("APM"));
    if (mode == 2)
        related.Apply(old.point.Text("Time Schedule"), numberOf(old.point.Text("Address")), false);
    related.Apply(now.point.Text("Time Schedule"), numberOf(now.point.Text("Address")), true);
    // Apply takes a schedule together with a point number, so a change of either one means
    // detaching the old pair and attaching the new. Moving the contact from 101 to 102 under the
    // same schedule detaches 101 and attaches 102. In mode 1 the comparison is not used and the
    // pair is simply attached.
    const bool contactChanged = std::strcmp(old.door.Text("Switch Point"), now.door.Text("Switch Point")) != 0 ||
                                std::strcmp(old.door.Text("Contact Schedule"), now.door.Text("Contact Schedule")) != 0;
    if (mode == 2 && !contactChanged)
        return;
    if (mode == 2)
        related.Apply(old.door.Text("Contact Schedule"), numberOf(old.door.Text("Switch Point")), false);
    related.Apply(now.door.Text("Contact Schedule"), numberOf(now.door.Text("Switch Point")), true);
}

DoorDeleteResult DeleteDoor(const std::string &network, const std::string &apm, const std::string &name,
                            std::string &failedTable) {
    DoorRows rows;
    if (!readDoor(network, apm, name, rows))
        return DoorDeleteResult::missing;
    pxAccessScheduleRecord schedule;
    // This check comes before the write group is opened, so a door that is still named there is
    // left with nothing written.
    if (pxAccessSchedule().FindWhere(schedule, {{pxAccessScheduleRecord::Index("Door"), name}}))
        return DoorDeleteResult::inAccessGroups;
    pxAccessPoint doors;
    const bool hasDoorRow = doors.Find(rows.door);
    WriteGroup group;
    pxPointGroup groups;
    pxPoint points;
    bool ok = true;
    // After one refusal ok stays false, and the remaining deletes are skipped by the short
    // circuit.
    for (const pxPointGroupRecord &member : groupRowsOf(rows.point))
        ok = ok && group.Delete(groups, member);
    ok = ok && group.Delete(points, rows.point);
    if (hasDoorRow)
        ok = ok && group.Delete(doors, rows.door);
    if (!ok || !group.Commit()) {
        group.Cancel();
        failedTable = group.FailedTable();
        return DoorDeleteResult::failed;
    }
    // The rows in memory outlive their deletion in the tables, so the schedules and point numbers
    // to detach can still be read from them.
    RelatedUpdate related(network.c_str(), apm.c_str());
    related.Apply(rows.point.Text("Time Schedule"), numberOf(rows.point.Text("Address")), false);
    if (hasDoorRow)
        related.Apply(rows.door.Text("Contact Schedule"), numberOf(rows.door.Text("Switch Point")), false);
    return DoorDeleteResult::deleted;
}

} // namespace orvessa
