/*
 * Changes an APM's name table by table inside one WriteGroup, so the result is all or nothing.
 * renameTargets lists the tables, each bound to its type and fields by target; RenameApmInTables
 * runs them in order through renameIn, stops at the first refusal, and then commits the group or
 * cancels it.
 */
#include "hardware/apm/apm_rename.h"

#include "common/pxtables/pxtables.h"
#include "dbshell/shell/write_group.h"

#include <cstdio>
#include <functional>

namespace orvessa {

namespace {

// A field that holds the APM's name, and the field that holds its network on that row.
struct NameField {
    int name, network;
};

// The table's fields as steps of the rename's group, under the table's lock; false when the
// table refused.
template <typename Table>
bool renameIn(WriteGroup &group, const std::vector<NameField> &fields, const std::string &network,
              const std::string &from, const std::string &to) {
    Table table;
    bool ok = table.OpenAndLock();
    // Once ok is false the remaining fields are skipped, so a table that did not open gets no
    // statement; UnlockAndClose still runs.
    for (const NameField &field : fields)
        ok = ok && group.ChangeField(table, field.name, from, to, {{field.network, network}});
    table.UnlockAndClose();
    return ok;
}

struct RenameTarget {
    std::string table;
    std::function<bool(WriteGroup &group, const std::string &network, const std::string &from, const std::string &to)>
        rename;
};

template <typename Table> RenameTarget target(std::vector<NameField> fields) {
    // A table object is made here just to ask its name. The lambda keeps its own copy of fields,
    // as the argument is gone when the rename runs.
    return {Table().TableName(),
            [fields](WriteGroup &group, const std::string &network, const std::string &from, const std::string &to) {
                return renameIn<Table>(group, fields, network, from, to);
            }};
}

// In the order the rename goes through them.
std::vector<RenameTarget> renameTargets() {
    using L = pxPointInterlockRecord;
    // An interlock row has two APM fields, each with its own network, so it gets two pairs.
    // Renaming A to B on N1 changes "APM" where "Network" is N1, then "Input APM" where "Input
    // Network" is N1.
    return {
        target<pxPoint>({{pxPointRecord::Index("APM"), pxPointRecord::Index("Network")}}),
        target<pxAccessPoint>({{pxAccessPointRecord::Index("APM"), pxAccessPointRecord::Index("Network")}}),
        target<pxInputPoint>({{pxInputPointRecord::Index("APM"), pxInputPointRecord::Index("Network")}}),
        target<pxOutputPoint>({{pxOutputPointRecord::Index("APM"), pxOutputPointRecord::Index("Network")}}),
        target<pxPointGroup>({{pxPointGroupRecord::Index("APM"), pxPointGroupRecord::Index("Network")}}),
        target<pxPointGroupType>({{pxPointGroupTypeRecord::Index("APM"), pxPointGroupTypeRecord::Index("Network")}}),
        target<pxAPMZone>({{pxAPMZoneRecord::Index("Name"), pxAPMZoneRecord::Index("Network")}}),
        target<pxPointInterlock>(
            {{L::Index("APM"), L::Index("Network")}, {L::Index("Input APM"), L::Index("Input Network")}}),
    };
}

} // namespace

std::vector<std::string> RenameApmInTables(const std::string &network, const std::string &from, const std::string &to,
                                           const std::function<void()> &between) {
    WriteGroup group("APM " + network + "@" + from + " renamed");
    // A group that did not begin counts as a refusal, so the loop ends before its first table.
    std::string refused = group.Begun() ? std::string() : group.FailedTable();
    for (const RenameTarget &t : renameTargets()) {
        if (!refused.empty())
            break;
        if (between)
            between();
        if (!t.rename(group, network, from, to))
            refused = t.table;
    }
    // Commit can refuse too, and is tried only when no table did.
    if (refused.empty() && !group.Commit())
        refused = group.FailedTable();
    if (refused.empty())
        return {};
    group.Cancel();
    std::fprintf(stderr, "orvessa: APM \"%s\" on \"%s\" keeps its old name in every table: table \"%s\" refused\n",
                 from.c_str(), network.c_str(), refused.c_str());
    return {refused};
}

} // namespace orvessa
