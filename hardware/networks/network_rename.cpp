/*
 * Works through a list of tables one after another, changing the old network name to the new in
 * their name fields and noting each change that succeeded. At the first failure the run stops, and
 * the notes are walked backwards with the two names exchanged. The notes are plain pointers to
 * tables owned by the target list, so that list has to live until the undo is done.
 */
#include "hardware/networks/network_rename.h"

#include "common/pxtables/pxtables.h"

#include <memory>
#include <utility>
#include <vector>

namespace orvessa {

namespace {

// A table that names networks, and its fields that hold a network's name.
struct RenameTarget {
    // Only this pointer moves when the vector grows, not the table, so the raw pointers kept in
    // done stay good.
    std::unique_ptr<pxClass> table;
    std::vector<int> fields;
};

template <typename Table> RenameTarget target(std::initializer_list<int> fields) {
    return {std::make_unique<Table>(), fields};
}

// In the order the rename goes through them.
std::vector<RenameTarget> renameTargets() {
    // Filled by push_back, because the elements of a braced list are const and could only be
    // copied, which a unique_ptr member forbids.
    std::vector<RenameTarget> targets;
    targets.push_back(target<pxAPM>({pxAPMRecord::Index("Network")}));
    targets.push_back(target<pxAPM4410>({pxAPM4410Record::Index("Network")}));
    targets.push_back(target<pxAPM4420>({pxAPM4420Record::Index("Network")}));
    targets.push_back(target<pxAPM4420e>({pxAPM4420eRecord::Index("Network")}));
    targets.push_back(target<pxAPM4420p>({pxAPM4420pRecord::Index("Network")}));
    targets.push_back(target<pxAPM4420k>({pxAPM4420kRecord::Index("Network")}));
    targets.push_back(target<pxPoint>({pxPointRecord::Index("Network")}));
    targets.push_back(target<pxAccessPoint>({pxAccessPointRecord::Index("Network")}));
    targets.push_back(target<pxInputPoint>({pxInputPointRecord::Index("Network")}));
    targets.push_back(target<pxOutputPoint>({pxOutputPointRecord::Index("Network")}));
    targets.push_back(target<pxPointInterlock>(
        {pxPointInterlockRecord::Index("Network"), pxPointInterlockRecord::Index("Input Network")}));
    targets.push_back(target<pxPointGroup>({pxPointGroupRecord::Index("Network")}));
    targets.push_back(target<pxPointGroupType>({pxPointGroupTypeRecord::Index("Network")}));
    targets.push_back(target<pxAPMZone>({pxAPMZoneRecord::Index("Network")}));
    return targets;
}

// One set-based change per field, under the table's lock; false at the first that fails.
bool renameIn(RenameTarget &t, const char *from, const char *to, std::vector<std::pair<pxClass *, int>> &done) {
    if (!t.table->OpenAndLock())
        return false;
    bool ok = true;
    for (int field : t.fields) {
        if (!t.table->ChangeFieldValue(field, from, to)) {
            ok = false;
            break;
        }
        // Noted only after success. If "Input Network" of the interlocks fails after "Network" was
        // changed, the first is already here and is undone with the rest.
        done.emplace_back(t.table.get(), field);
    }
    // Reached after a failed field too, since the loop breaks rather than returns; otherwise the
    // table would stay locked.
    t.table->UnlockAndClose();
    return ok;
}

} // namespace

bool RenameNetworkInTables(const std::string &from, const std::string &to, std::string &failedTable,
                           const std::function<void()> &between) {
    std::vector<RenameTarget> targets = renameTargets();
    std::vector<std::pair<pxClass *, int>> done;
    // Emptied first because an empty name after the loop means success; one left from an earlier
    // call would start the undo.
    failedTable.clear();
    for (RenameTarget &t : targets) {
        if (between)
            between();
        if (!renameIn(t, from.c_str(), to.c_str(), done)) {
            failedTable = t.table->TableName();
            break;
        }
    }
    if (failedTable.empty())
        return true;
    for (auto it = done.rbegin(); it != done.rend(); ++it)
        it->first->ChangeFieldValue(it->second, to.c_str(), from.c_str());
    return false;
}

} // namespace orvessa
