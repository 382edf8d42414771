#pragma once
// What a door's save and delete write, as one unit each: the door's "point" and "accesspt"
// rows, its new name carried into the access intervals, access schedules and point groups that
// name it, and the Denied Access flag both doors of an APM share. Either all of it is written
// or none of it (WriteGroup); the table that refused is named for the report. The APM's
// schedule bookkeeping (RelatedUpdate) is part of the unit too.
#include "common/pxtables/pxtables.h"

#include <string>
#include <vector>

class RelatedUpdate;

namespace orvessa {

class WriteGroup;

// A door as its two rows. The point row's Address is the reader address ("20" or "21").
struct DoorRows {
    pxPointRecord point;
    pxAccessPointRecord door;
};

// A schedule of the door (or of an input or output point) that found no free zone on the APM:
// the door is saved with it, but the panel does not keep it.
struct UnzonedSchedule {
    bool contact; // the door-position shunt schedule, else the reader's open schedule (a point's own)
    std::string name;
};

// The APM's schedule bookkeeping made part of a door's or a point's write group.
void JoinScheduleUse(WriteGroup &group, RelatedUpdate &related);
// One schedule attached or detached within the group (related has joined it). False, and the
// group failed, when a bookkeeping write was refused; an attach that finds no free zone does
// not fail it, and the schedule goes into unzoned.
bool ApplyScheduleUse(WriteGroup &group, RelatedUpdate &related, const char *schedule, int address, bool attach,
                      bool contact, std::vector<UnzonedSchedule> &unzoned);

// Mode 1 inserts the new rows; mode 2 replaces the old rows (their key may change) and, when
// the name changed, carries it into the rows that name the door; with the schedule bookkeeping.
// False when any write was refused: nothing is left written, failedTable names the table.
// unzoned gets the schedules that found no free zone (the rows are saved all the same).
bool SaveDoorRows(int mode, const DoorRows &old, const DoorRows &now, std::string &failedTable,
                  std::vector<UnzonedSchedule> *unzoned = nullptr);

// The door's new name in every "accint", "accsched" and "ptgroup" row that names it under its
// hash number: one statement per table.
bool RenameDoorInTables(WriteGroup &group, const std::string &from, const std::string &to, const std::string &hash);

// The other door of the APM gets this door's Denied Access. Nothing to do is success.
bool ShareDeniedAccess(WriteGroup &group, const DoorRows &now);

// The open schedule of the reader and the shunt schedule of the door contact, detached for
// the old rows (mode 2) and attached for the new ones, within the group (related has joined
// it). A write the bookkeeping had refused fails the group; an attach that finds no free zone
// does not, and its schedule goes into unzoned.
bool UpdateDoorScheduleUse(WriteGroup &group, RelatedUpdate &related, int mode, const DoorRows &old,
                           const DoorRows &now, std::vector<UnzonedSchedule> &unzoned);

enum class DoorDeleteResult { deleted, inAccessGroups, missing, failed };

// The door's point and door rows and its point-group memberships go together; a door that
// access groups name stays. The schedules it used are given back within the same unit.
DoorDeleteResult DeleteDoor(const std::string &network, const std::string &apm, const std::string &name,
                            std::string &failedTable);

} // namespace orvessa
