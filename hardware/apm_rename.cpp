/*
 * Carries an APM's new name through a fixed list of tables, one after the other. Each table is
 * opened, locked, changed in its own write group and closed before the next one starts. A failure
 * is therefore confined to its table, whose name is logged and returned to the caller.
 */
#include "hardware/apm_rename.h"

#include "common/pxtables/pxtables.h"
#include "hardware/write_group.h"

#include <cstdio>
#include <memory>

namespace orvessa {

namespace {

// A field that holds the APM's name, and the field that holds its network on that row.
struct NameField {
    int name, network;
};

struct RenameTarget {
    // Owning the table makes a target movable but not copyable, so the list is built by push_back
    // of temporaries.
    std::unique_ptr<pxClass> table;
    std::vector<NameField> fields;
};

template <typename Table> RenameTarget target(std::initializer_list<NameField> fields) {
    return {std::make_unique<Table>(), fields};
}

// In the order the rename goes through them.
std::vector<RenameTarget> renameTargets() {
    std::vector<RenameTarget> targets;
    targets.push_back(target<pxPoint>({{pxPointRecord::Index("APM"), pxPointRecord::Index("Network")}}));
    targets.push_back(
        target<pxAccessPoint>({{pxAccessPointRecord::Index("APM"), pxAccessPointRecord::Index("Network")}}));
    targets.push_back(target<pxInputPoint>({{pxInputPointRecord::Index("APM"), pxInputPointRecord::Index("Network")}}));
    targets.push_back(
        target<pxOutputPoint>({{pxOutputPointRecord::Index("APM"), pxOutputPointRecord::Index("Network")}}));
    targets.push_back(target<pxPointGroup>({{pxPointGroupRecord::Index("APM"), pxPointGroupRecord::Index("Network")}}));
    targets.push_back(
        target<pxPointGroupType>({{pxPointGroupTypeRecord::Index("APM"), pxPointGroupTypeRecord::Index("Network")}}));
    targets.push_back(target<pxAPMZone>({{pxAPMZoneRecord::Index("Name"), pxAPMZoneRecord::Index("Network")}}));
    using L = pxPointInterlockRecord;
    // An interlock row names two APMs, each with its own network field, so each name is matched
    // against the network beside it. Both changes share one group and stand or fall together.
    targets.push_back(target<pxPointInterlock>(
        {{L::Index("APM"), L::Index("Network")}, {L::Index("Input APM"), L::Index("Input Network")}}));
    return targets;
}

// The table's fields in one group, under the table's lock.
bool renameIn(RenameTarget &t, const std::string &network, const std::string &from, const std::string &to) {
    // A failed open still goes through UnlockAndClose before the table is reported as failed.
    if (!t.table->OpenAndLock()) {
        t.table->UnlockAndClose();
        return false;
    }
    WriteGroup group;
    bool ok = true;
    // Once one change fails, the && skips the remaining fields and the commit, and the group is
    // cancelled.
    for (const NameField &field : t.fields)
        ok = ok && group.ChangeField(*t.table, field.name, from, to, {{field.network, network}});
    ok = ok && group.Commit();
    if (!ok)
        group.Cancel();
    // The unlock comes after the commit or cancel, so the group is settled while the lock is held.
    t.table->UnlockAndClose();
    return ok;
}

} // namespace

std::vector<std::string> RenameApmInTables(const std::string &network, const std::string &from, const std::string &to,
                                           const std::function<void()> &between) {
    std::vector<std::string> failed;
    for (RenameTarget &t : renameTargets()) {
        // Runs while this loop holds no table lock, as the previous table is already closed.
        if (between)
            between();
        if (!renameIn(t, network, from, to)) {
            std::fprintf(stderr, "orvessa: APM \"%s\" on \"%s\" keeps its old name in table \"%s\"\n", from.c_str(),
                         network.c_str(), t.table->TableName().c_str());
            failed.push_back(t.table->TableName());
        }
    }
    return failed;
}

} // namespace orvessa
