/*
 * Collects the writes of a point's save or delete in one WriteGroup and commits them together. A
 * save writes the point and detail rows, carries a changed name into the group and interlock rows,
 * and then adjusts the schedule use through RelatedUpdate. A delete removes the same kinds of rows
 * and gives the schedule use back. Both chain their steps on an ok flag, so the first refusal
 * skips the remaining writes and leads to Cancel; RelatedUpdate's held work is queued only after a
 * successful Commit.
 */
#include "hardware/inputs/point_save.h"

#include "common/objectpath.h"
#include "dbshell/zones/related_update.h"
#include "dbshell/shell/write_group.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orvessa {

namespace {

using G = pxPointGroupRecord;
using L = pxPointInterlockRecord;

// The fields of "interlck" that name a point of the kind: Name, APM, Network for the
// output side; Input Name, Input APM, Input Network for the input side.
struct InterlockSide {
    int name, apm, network;
};
// Both sides of a pair live in one "interlck" row, so the same search or rename serves either kind
// once the three field indexes are chosen here.
InterlockSide sideOf(PointKind kind) {
    if (kind == PointKind::output)
        return {L::Index("Name"), L::Index("APM"), L::Index("Network")};
    return {L::Index("Input Name"), L::Index("Input APM"), L::Index("Input Network")};
}

// Reads all matching rows into memory and ends the select before returning, so callers can delete
// or replace rows without an open select on the same table.
template <typename Table, typename Row> std::vector<Row> rowsWhere(const pxConditions &where) {
    std::vector<Row> rows;
    Table table;
    Row row;
    for (bool found = table.SelectWhere(row, where); found; found = table.SelectNext(row, where))
        rows.push_back(row);
    table.SelectEnd();
    return rows;
}

// The group Types a point of the kind is a member under: an output also stands in floor groups.
std::vector<std::string> groupTypesOf(PointKind kind) {
    if (kind == PointKind::output)
        return {"Output", "Floor"};
    return {PointTypeText(kind)};
}

// An output's rename follows its name into group rows of any Type; an input's, its own Type.
pxConditions renameConditionsOf(PointKind kind, const std::string &network, const std::string &apm) {
    // This is wider than groupTypesOf, which limits a delete to "Output" and "Floor": an output's
    // rename leaves the Type out of the conditions altogether.
    pxConditions where{{G::Index("APM"), apm}, {G::Index("Network"), network}};
    if (kind == PointKind::input)
        where.push_back({G::Index("Type"), PointTypeText(kind)});
    return where;
}

std::vector<G> groupRowsWhere(const std::string &name, const pxConditions &conditions) {
    pxConditions where{{G::Index("Point"), name}};
    where.insert(where.end(), conditions.begin(), conditions.end());
    return rowsWhere<pxPointGroup, G>(where);
}

std::vector<G> groupRowsOf(PointKind kind, const std::string &network, const std::string &apm,
                           const std::string &name) {
    std::vector<G> rows;
    for (const std::string &type : groupTypesOf(kind)) {
        const std::vector<G> ofType =
            groupRowsWhere(name, {{G::Index("APM"), apm}, {G::Index("Network"), network}, {G::Index("Type"), type}});
        rows.insert(rows.end(), ofType.begin(), ofType.end());
    }
    return rows;
}

std::vector<L> interlocksOf(PointKind kind, const std::string &network, const std::string &apm,
                            const std::string &name) {
    const InterlockSide side = sideOf(kind);
    return rowsWhere<pxPointInterlock, L>({{side.name, name}, {side.apm, apm}, {side.network, network}});
}

// The schedule use is counted against the point's number as well as its schedule, which is why a
// changed Address alone also has to pass through here.
bool applyInGroup(WriteGroup &group, RelatedUpdate &related, const pxPointRecord &point, bool attach,
                  std::vector<UnzonedSchedule> &unzoned) {
    return ApplyScheduleUse(group, related, point.Text("Time Schedule"), std::atoi(point.Text("Address")), attach,
                            false, unzoned);
}

bool sameField(const pxPointRecord &a, const pxPointRecord &b, int field) {
    return std::strcmp(pxText(a, field), pxText(b, field)) == 0;
}

// A new point takes a use of its schedule; a point whose schedule or number changed gives
// the old one back and takes the new one.
bool updateScheduleUse(WriteGroup &group, RelatedUpdate &related, int mode, const pxPointRecord &old,
                       const pxPointRecord &now, std::vector<UnzonedSchedule> &unzoned) {
    if (mode == 1)
        return applyInGroup(group, related, now, true, unzoned);
    using P = pxPointRecord;
    if (sameField(old, now, P::Index("Address")) && sameField(old, now, P::Index("Time Schedule")))
        return true;
    // Moving a point from Address 5 to 6 under the same schedule gives back the use of 5 first and
    // then takes one for 6. If the first step is refused, the second is not tried.
    return applyInGroup(group, related, old, false, unzoned) && applyInGroup(group, related, now, true, unzoned);
}

template <typename Table, typename Detail>
bool saveRows(PointKind kind, int mode, const PointRows<Detail> &old, const PointRows<Detail> &now,
              std::string &failedTable, std::vector<UnzonedSchedule> *unzoned) {
    WriteGroup group;
    pxPoint points;
    Table details;
    // A new point has no old rows, so mode 1 inserts; otherwise both rows are replaced against the
    // values read when the editor opened. The detail row is not attempted when the point row is
    // refused.
    bool ok = mode == 1 ? group.Insert(points, now.point) && group.Insert(details, now.detail)
                        : group.ReplaceAsRead(points, old.point, now.point) &&
                              group.ReplaceAsRead(details, old.detail, now.detail);
    const std::string from = old.point.Text("Name"), to = now.point.Text("Name");
    if (ok && mode != 1 && from != to)
        ok = RenamePointInTables(group, kind, old.point.Text("Network"), old.point.Text("APM"), from, to);
    RelatedUpdate related(now.point.Text("Network"), now.point.Text("APM"));
    JoinScheduleUse(group, related);
    // Stands in when the caller passes no list, so the code below can use the reference without
    // testing for null.
    std::vector<UnzonedSchedule> none;
    std::vector<UnzonedSchedule> &noZone = unzoned ? *unzoned : none;
    noZone.clear();
    // Commit comes last in the chain, so it is reached only when every earlier write was accepted.
    ok = ok && updateScheduleUse(group, related, mode, old.point, now.point, noZone) && group.Commit();
    if (!ok) {
        group.Cancel();
        failedTable = group.FailedTable();
        // Nothing was saved, so a schedule noted on the way must not be reported as saved without
        // a zone.
        noZone.clear();
        return false;
    }
    // Runs only past a successful Commit, so the APM is not told of a change that was cancelled.
    related.QueueHeld();
    return true;
}

// A missing detail row is not a failure: found becomes false and the result stays true, which lets
// DeletePoint go on with the other tables.
template <typename Table, typename Detail> bool deleteDetail(WriteGroup &group, const Detail &key, bool &found) {
    Detail row = key;
    Table details;
    found = details.Find(row);
    return !found || group.Delete(details, row);
}

} // namespace

const char *PointTypeText(PointKind kind) { return kind == PointKind::input ? "Input" : "Output"; }

bool SavePointRows(int mode, const InputPointRows &old, const InputPointRows &now, std::string &failedTable,
                   std::vector<UnzonedSchedule> *unzoned) {
    return saveRows<pxInputPoint>(PointKind::input, mode, old, now, failedTable, unzoned);
}

bool SavePointRows(int mode, const OutputPointRows &old, const OutputPointRows &now, std::string &failedTable,
                   std::vector<UnzonedSchedule> *unzoned) {
    return saveRows<pxOutputPoint>(PointKind::output, mode, old, now, failedTable, unzoned);
}

bool RenamePointInTables(WriteGroup &group, PointKind kind, const std::string &network, const std::string &apm,
                         const std::string &from, const std::string &to) {
    pxPointGroup groups;
    bool ok = true;
    // A "D" row stands for a point that is gone: it does not follow the new name. A row with
    // a hash number (none should have one) loses it; the rest follow in one statement.
    const pxConditions where = renameConditionsOf(kind, network, apm);
    // Rows marked "D" must be dealt with before ChangeField, whose conditions do not look at Point
    // Status and would rename them too. With one "D" row, one row with a hash number and three
    // plain rows, this loop does one delete and one replace, and ChangeField then renames the
    // three.
    for (const G &row : groupRowsWhere(from, where)) {
        if (std::strcmp(row.Text("Point Status"), "D") == 0) {
            ok = ok && group.Delete(groups, row);
        } else if (row.Text("Hash Number")[0] != '\0') {
            G renamed = row;
            renamed.SetText("Point", to);
            renamed.SetText("Hash Number", "");
            ok = ok && group.Replace(groups, row, renamed);
        }
    }
    ok = ok && group.ChangeField(groups, G::Index("Point"), from, to, where);
    pxPointInterlock interlocks;
    const InterlockSide side = sideOf(kind);
    // Only the fields of the point's own side change; the name of the partner in each pair stays
    // as it is.
    return ok && group.ChangeField(interlocks, side.name, from, to, {{side.apm, apm}, {side.network, network}});
}

std::vector<std::string> InterlockedOutputs(PointKind kind, const std::string &network, const std::string &apm,
                                            const std::string &name) {
    std::vector<std::string> paths;
    for (const L &row : interlocksOf(kind, network, apm, name)) {
        const std::string path = JoinAtFields(row.Text("Network"), row.Text("APM"), row.Text("Name"));
        // An output with four inputs has four rows that all give the same path, so it is returned
        // once; an input tied to two outputs gives two paths.
        if (std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(path);
    }
    return paths;
}

PointDeleteResult DeletePoint(PointKind kind, const std::string &network, const std::string &apm,
                              const std::string &name, bool &detailFound, std::string &failedTable) {
    pxPointRecord point;
    point.SetText("Name", name);
    point.SetText("Network", network);
    point.SetText("APM", apm);
    pxPoint points;
    // The row is read here, before anything is deleted, because its Time Schedule and Address are
    // needed further down to give the schedule use back.
    const bool pointFound = points.Find(point);
    WriteGroup group;
    bool ok = true;
    if (kind == PointKind::input) {
        pxInputPointRecord key;
        key.SetText("Name", name), key.SetText("Network", network), key.SetText("APM", apm);
        ok = deleteDetail<pxInputPoint>(group, key, detailFound);
    } else {
        pxOutputPointRecord key;
        key.SetText("Name", name), key.SetText("Network", network), key.SetText("APM", apm);
        ok = deleteDetail<pxOutputPoint>(group, key, detailFound);
    }
    // Nothing has been put into the group yet, so returning here leaves nothing to cancel. When
    // just one of the two rows exists, the delete goes on and clears up what is there.
    if (!detailFound && !pointFound)
        return PointDeleteResult::missing;
    if (pointFound)
        ok = ok && group.Delete(points, point);
    pxPointGroup groups;
    for (const G &row : groupRowsOf(kind, network, apm, name))
        ok = ok && group.Delete(groups, row);
    // Interlocks left behind would pass to the next point of that name.
    pxPointInterlock interlocks;
    for (const L &row : interlocksOf(kind, network, apm, name))
        ok = ok && group.Delete(interlocks, row);
    RelatedUpdate related(network.c_str(), apm.c_str());
    JoinScheduleUse(group, related);
    std::vector<UnzonedSchedule> none; // a detach takes no zone
    // Without the point row the schedule is unknown, so no use can be given back.
    if (pointFound)
        ok = ok && applyInGroup(group, related, point, false, none);
    // On failure detailFound still tells whether the row existed, not whether it was deleted; the
    // caller has to look at the result first.
    if (!ok || !group.Commit()) {
        group.Cancel();
        failedTable = group.FailedTable();
        return PointDeleteResult::failed;
    }
    related.QueueHeld();
    return PointDeleteResult::deleted;
}

} // namespace orvessa
