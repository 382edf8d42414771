#pragma once
// What a point group's save and delete write. A save is one unit (WriteGroup): the header row
// of "ptgptype", the member rows of "ptgroup" that left and joined, a new name carried into the
// member rows and, for a floor group, into the access tables that name it by its hash number,
// and the elevator's "apm" row marked modified when the members changed. Either all of it is
// written or none of it; the table that refused is named for the report.
#include "common/pxtables/pxtables.h"
#include "hardware/point_groups/member_lists.h"
#include "hardware/point_groups/point_group_data.h"

#include <string>

namespace orvessa {

class WriteGroup;

// A save as the editor leaves it: the header row it started from and the one it writes
// (Hash Number set for a new group), the points that left and joined.
struct PointGroupChanges {
    int mode = 1;
    pxPointGroupTypeRecord oldRow, newRow;
    const MemberSet *removed = nullptr;
    const MemberSet *added = nullptr;
};

// False when any write was refused: nothing is left written, failedTable names the table.
bool SavePointGroup(const PointGroupChanges &changes, const PointGroupData &kind, std::string &failedTable);

// The new name in every "ptgroup" row of the group (any Point Status) and, when the group is a
// floor group, in the "accint", "accsched" and "flrsched" rows of its hash number: one statement
// per table.
bool RenamePointGroupReferences(WriteGroup &group, const pxPointGroupTypeRecord &oldRow,
                                const pxPointGroupTypeRecord &newRow);

enum class PointGroupDeleteResult { deleted, hasMembers, inAccessSchedules, failed };

// Only the header row goes, and only when no member row is active (an empty Point Status) and,
// for a floor group, no access schedule names its hash number.
PointGroupDeleteResult DeletePointGroup(const std::string &name, const PointGroupData &kind);

// The elevators: "apm4420k" rows with a Name, a Network and a Floors number that is not 0,
// each as its path "network@APM", in table order.
std::vector<std::string> ElevatorPaths();

// A number as the panel tables hold it: leading blanks and a sign allowed, digits up to the
// first other character, none giving 0.
long LeadingNumber(const char *text);

} // namespace orvessa
