/*
 * Writes a door's save or delete as an ordered chain of steps that stops at the first refusal.
 * SaveDoorRows and DeleteDoor each open a WriteGroup, write the door's own rows, join a
 * RelatedUpdate to the group, run the schedule bookkeeping through ApplyScheduleUse and then
 * commit. The helpers share that one group and answer with a bool, so a refusal deep down travels
 * up to a single Cancel. QueueHeld runs only after Commit has succeeded, so a cancelled change
 * never reaches it.
 */
#include "hardware/doors/door_save.h"

#include "dbshell/zones/related_update.h"
#include "dbshell/shell/write_group.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace orvessa {

namespace {

// Text without a leading number, such as a blank Switch Point, gives 0.
int numberOf(const char *text) { return std::atoi(text); }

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
    // A search for the blank hash alone would also match members of other kinds, so name, APM,
    // network and type narrow it to this door.
    if (hash.empty())
        where = {{G::Index("Point"), point.Text("Name")},
                 {G::Index("APM"), point.Text("APM")},
                 {G::Index("Network"), point.Text("Network")},
                 {G::Index("Type"), "Access"},
                 {G::Index("Hash Number"), ""}};
    std::vector<G> rows;
    pxPointGroup groups;
    G row;
    // The rows are copied out and the select is ended before the caller deletes any of them, so no
    // delete runs under an open select.
    for (bool found = groups.SelectWhere(row, where); found; found = groups.SelectNext(row, where))
        rows.push_back(row);
    groups.SelectEnd();
    return rows;
}

} // namespace

// The undo of each change the bookkeeping makes is kept with the group's (table files), and on
// the SQL server the group's run holds its writes.
void JoinScheduleUse(WriteGroup &group, RelatedUpdate &related) {
    // The step itself does nothing and succeeds; it is there to hand the undo to the group. The
    // lambda holds the group by reference, so the group must outlive related, which the callers
    // ensure by declaring it first.
    related.JoinUnit([&group](std::function<void()> undo) { group.Step("apmzone", [] { return true; }, std::move(undo)); });
}

// An attach that found no free zone has given back what it took; the save goes on.
bool ApplyScheduleUse(WriteGroup &group, RelatedUpdate &related, const char *schedule, int address, bool attach,
                      bool contact, std::vector<UnzonedSchedule> &unzoned) {
    if (group.Failed())
        return false;
    if (related.Apply(schedule, address, attach))
        return true;
    // Apply answers false for two reasons. Refused means a table write failed, and a step that
    // returns false fails the group under that table's name; otherwise no zone was free.
    if (related.Refused())
        return group.Step(related.RefusedTable().c_str(), [] { return false; }, {});
    unzoned.push_back({contact, schedule});
    return true;
}

// The hash number keeps the change to this door's rows, since a door of another APM can bear the
// same name.
bool RenameDoorInTables(WriteGroup &group, const std::string &from, const std::string &to, const std::string &hash) {
    pxAccessInterval intervals;
    pxAccessSchedule schedules;
    pxPointGroup groups;
    using I = pxAccessIntervalRecord;
    using S = pxAccessScheduleRecord;
    using G = pxPointGroupRecord;
    return group.ChangeField(intervals, I::Index("Door"), from, to, {{I::Index("Hash Number"), hash}}) &&
           group.ChangeField(schedules, S::Index("Door"), from, to, {{S::Index("Hash Number"), hash}}) &&
           group.ChangeField(groups, G::Index("Point"), from, to, {{G::Index("Hash Number"), hash}});
}

bool ShareDeniedAccess(WriteGroup &group, const DoorRows &now) {
    using P = pxPointRecord;
    pxPoint points;
    // The two reader addresses add up to 41: for 20 this gives 21, and for 21 it gives 20.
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
    if (!doors.Find(door) || std::strcmp(door.Text("Denied Access"), now.door.Text("Denied Access")) == 0)
        return true;
    // The copy differs from the row just read in one field, so the other door keeps everything
    // else it has.
    pxAccessPointRecord shared = door;
    shared.SetText("Denied Access", now.door.Text("Denied Access"));
    return group.Replace(doors, door, shared);
}

bool SaveDoorRows(int mode, const DoorRows &old, const DoorRows &now, std::string &failedTable,
                  std::vector<UnzonedSchedule> *unzoned) {
    WriteGroup group;
    pxPoint points;
    pxAccessPoint doors;
    bool ok = mode == 1 ? group.Insert(points, now.point) && group.Insert(doors, now.door)
                        : group.ReplaceAsRead(points, old.point, now.point) &&
                              group.ReplaceAsRead(doors, old.door, now.door);
    const std::string from = old.door.Text("Name"), to = now.point.Text("Name");
    if (ok && mode == 2 && from != to)
        ok = RenameDoorInTables(group, from, to, now.point.Text("Hash Number"));
    RelatedUpdate related(now.door.Text("Network"), now.door.Text("APM"));
    JoinScheduleUse(group, related);
    std::vector<UnzonedSchedule> none;
    std::vector<UnzonedSchedule> &noZone = unzoned ? *unzoned : none;
    noZone.clear();
    // Commit stands last in the chain, so it is reached only when every earlier step has
    // succeeded.
    ok = ok && UpdateDoorScheduleUse(group, related, mode, old, now, noZone) && ShareDeniedAccess(group, now) &&
         group.Commit();
    if (!ok) {
        group.Cancel();
        failedTable = group.FailedTable();
        // No save took place, so the caller must not be left with schedules to report.
        noZone.clear();
        return false;
    }
    related.QueueHeld();
    return true;
}

bool UpdateDoorScheduleUse(WriteGroup &group, RelatedUpdate &related, int mode, const DoorRows &old,
                           const DoorRows &now, std::vector<UnzonedSchedule> &unzoned) {
    const int oldReader = numberOf(old.point.Text("Address")), newReader = numberOf(now.point.Text("Address"));
    // The old schedule is given up before the new one is attached, so what it frees can be used
    // again. This happens even when schedule and reader are unchanged.
    if (mode == 2 &&
        !ApplyScheduleUse(group, related, old.point.Text("Time Schedule"), oldReader, false, false, unzoned))
        return false;
    if (!ApplyScheduleUse(group, related, now.point.Text("Time Schedule"), newReader, true, false, unzoned))
        return false;
    // Unlike the reader's schedule, the contact's is left alone when neither its address nor its
    // name has changed. A new door has nothing to detach and goes straight to the attach.
    const bool contactChanged = std::strcmp(old.door.Text("Switch Point"), now.door.Text("Switch Point")) != 0 ||
                                std::strcmp(old.door.Text("Contact Schedule"), now.door.Text("Contact Schedule")) != 0;
    if (mode == 2 && !contactChanged)
        return true;
    const int oldContact = numberOf(old.door.Text("Switch Point"));
    const int newContact = numberOf(now.door.Text("Switch Point"));
    if (mode == 2 &&
        !ApplyScheduleUse(group, related, old.door.Text("Contact Schedule"), oldContact, false, true, unzoned))
        return false;
    return ApplyScheduleUse(group, related, now.door.Text("Contact Schedule"), newContact, true, true, unzoned);
}

DoorDeleteResult DeleteDoor(const std::string &network, const std::string &apm, const std::string &name,
                            std::string &failedTable) {
    DoorRows rows;
    if (!readDoor(network, apm, name, rows))
        return DoorDeleteResult::missing;
    pxAccessScheduleRecord schedule;
    // Checked before the group is opened, so a door that stays has had nothing written.
    if (pxAccessSchedule().FindWhere(schedule, {{pxAccessScheduleRecord::Index("Door"), name}}))
        return DoorDeleteResult::inAccessGroups;
    pxAccessPoint doors;
    // The door row may be missing; its delete and its contact schedule are then skipped, as
    // rows.door holds only the key.
    const bool hasDoorRow = doors.Find(rows.door);
    WriteGroup group;
    pxPointGroup groups;
    pxPoint points;
    bool ok = true;
    for (const pxPointGroupRecord &member : groupRowsOf(rows.point))
        ok = ok && group.Delete(groups, member);
    ok = ok && group.Delete(points, rows.point);
    if (hasDoorRow)
        ok = ok && group.Delete(doors, rows.door);
    RelatedUpdate related(network.c_str(), apm.c_str());
    JoinScheduleUse(group, related);
    std::vector<UnzonedSchedule> none; // a detach takes no zone
    // The schedule and address come from the rows in memory, so they can still be given back after
    // the table rows are deleted.
    ok = ok && ApplyScheduleUse(group, related, rows.point.Text("Time Schedule"),
                                numberOf(rows.point.Text("Address")), false, false, none);
    if (hasDoorRow)
        ok = ok && ApplyScheduleUse(group, related, rows.door.Text("Contact Schedule"),
                                    numberOf(rows.door.Text("Switch Point")), false, true, none);
    if (!ok || !group.Commit()) {
        group.Cancel();
        failedTable = group.FailedTable();
        return DoorDeleteResult::failed;
    }
    related.QueueHeld();
    return DoorDeleteResult::deleted;
}

} // namespace orvessa
