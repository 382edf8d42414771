#pragma once
// What a door's save and delete write, as one unit each: the door's "point" and "accesspt"
// rows, its new name carried into the access intervals, access schedules and point groups that
// name it, and the Denied Access flag both doors of an APM share. Either all of it is written
// or none of it (WriteGroup); the table that refused is named for the report.
//
// The APM's schedule bookkeeping (RelatedUpdate) keeps its own runs of changes and goes after
// the unit has been kept.
#include "common/pxtables/pxtables.h"

#include <string>

namespace orvessa {

class WriteGroup;

// A door as its two rows. The point row's Address is the reader address ("20" or "21").
struct DoorRows {
    pxPointRecord point;
    pxAccessPointRecord door;
};

// Mode 1 inserts the new rows; mode 2 replaces the old rows (their key may change) and, when
// the name changed, carries it into the rows that name the door. False when any write was
// refused: nothing is left written, failedTable names the table.
bool SaveDoorRows(int mode, const DoorRows &old, const DoorRows &now, std::string &failedTable);

// The door's new name in every "accint", "accsched" and "ptgroup" row that names it under its
// hash number: one statement per table.
bool RenameDoorInTables(WriteGroup &group, const std::string &from, const std::string &to, const std::string &hash);

// The other door of the APM gets this door's Denied Access. Nothing to do is success.
bool ShareDeniedAccess(WriteGroup &group, const DoorRows &now);

// The open schedule of the reader and the shunt schedule of the door contact, detached for
// the old rows (mode 2) and attached for the new ones.
void UpdateDoorScheduleUse(int mode, const DoorRows &old, const DoorRows &now);

enum class DoorDeleteResult { deleted, inAccessGroups, missing, failed };

// The door's point and door rows and its point-group memberships go together; a door that
// access groups name stays. The schedules it used are given back afterwards.
DoorDeleteResult DeleteDoor(const std::string &network, const std::string &apm, const std::string &name,
                            std::string &failedTable);

} // namespace orvessa
