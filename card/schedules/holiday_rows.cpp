/*
 * Changes holiday list membership in the table and marks the panels that must reload their
 * holidays. Removing, moving and mirroring share one helper, which edits the flags of a locked row
 * and turns the table's answer into done, missing or failed. Callers clear the last database error
 * beforehand and read it after a failure. The reload step works in three passes: collect the rows,
 * mark them, then queue the messages.
 */
#include "card/schedules/holiday_rows.h"

#include "common/objectpath.h"
#include "dbshell/queue/dispatch_queue.h"
#include "platform/dbengine/dbengine.h"

#include <cstring>
#include <functional>

namespace orvessa {

namespace {

using Row = pxHolidayRecord;

int otherList(int list) { return list == 1 ? 2 : 1; }

void setList(Row &row, int list, const char *flag) { pxSetText(row, HolidayListField(list), flag); }

// A change of the row's flags under its lock; change answering false writes nothing.
HolidayWrite changeFlags(pxHoliday &table, const std::string &name, const std::function<bool(Row &)> &change) {
    Row row;
    row.SetText("Name", name);
    // Tells a row that was found but not written from one that could not be read: the callback
    // runs only once there is a row to change.
    bool seen = false;
    const bool written = table.Modify(row, [&](pxRecord &r) {
        seen = true;
        return change(static_cast<Row &>(r));
    });
    if (written)
        return HolidayWrite::done;
    // A change that declines also ends as failed, since Modify wrote nothing;
    // RemoveHolidayFromList relies on that.
    return !seen && table.LastResult() == dbengine::kRowNotFound ? HolidayWrite::missing : HolidayWrite::failed;
}

bool isOldModel(const pxAPMRecord &row) {
    return std::strcmp(row.Text("Type"), "4410") == 0 || std::strcmp(row.Text("Type"), "4420") == 0;
}

} // namespace

int HolidayListField(int list) { return list == 2 ? Row::Index("List 2") : Row::Index("List 1"); }

bool InHolidayList(const Row &row, int list) { return std::strcmp(pxText(row, HolidayListField(list)), "Y") == 0; }

// With flags "Y" and "Y", removing from list 1 leaves "N" and "Y". With "Y" and an empty flag, the
// callback declines and the row is deleted below.
HolidayWrite RemoveHolidayFromList(pxHoliday &table, const std::string &name, int list) {
    bool otherHolds = false, seen = false;
    const HolidayWrite cleared = changeFlags(table, name, [&](Row &row) {
        seen = true;
        otherHolds = InHolidayList(row, otherList(list));
        if (otherHolds)
            setList(row, list, "N");
        return otherHolds;
    });
    // Goes on to the delete in one case only: the row was read and the other list does not hold
    // it. A failed flag write, a missing row or an unreadable one is returned as it is.
    if (cleared != HolidayWrite::failed || otherHolds || !seen)
        return cleared;
    // In no other list: the row goes. The refused change's code is not this write's.
    TakeLastDbError();
    Row row;
    row.SetText("Name", name);
    if (table.Delete(row))
        return HolidayWrite::done;
    return table.LastResult() == dbengine::kRowNotFound ? HolidayWrite::missing : HolidayWrite::failed;
}

HolidayWrite MoveHoliday(pxHoliday &table, const std::string &name, int from) {
    return changeFlags(table, name, [from](Row &row) {
        // Empty here, "N" after a removal: both mean not in the list, since InHolidayList accepts
        // only "Y".
        setList(row, from, "");
        setList(row, otherList(from), "Y");
        return true;
    });
}

HolidayWrite MirrorHoliday(pxHoliday &table, const std::string &name, int from) {
    return changeFlags(table, name, [from](Row &row) {
        setList(row, from, "Y");
        setList(row, otherList(from), "Y");
        return true;
    });
}

bool AnyApmToReload(pxAPM &apms) {
    pxAPMRecord row;
    return apms.FindWhere(row, {{pxAPMRecord::Index("Modified"), "N"}});
}

HolidayReload MarkApmsForHolidays(pxAPM &apms, TDispatchQueue *queue) {
    const pxConditions unmodified{{pxAPMRecord::Index("Modified"), "N"}};
    std::vector<pxAPMRecord> rows;
    pxAPMRecord row;
    for (bool found = apms.SelectWhere(row, unmodified); found; found = apms.SelectNext(row, unmodified))
        rows.push_back(row);
    apms.SelectEnd();

    HolidayReload reload;
    for (pxAPMRecord &apm : rows) {
        // Skipped rows keep their "N" and appear in neither marked nor failed.
        if (isOldModel(apm))
            continue;
        const std::string path = JoinAtFields(apm.Text("Network"), apm.Text("Name"));
        TakeLastDbError();
        const bool marked = apms.Modify(apm, [](pxRecord &r) {
            static_cast<pxAPMRecord &>(r).SetText("Modified", "Y");
            return true;
        });
        if (marked) {
            reload.marked.push_back(path);
            continue;
        }
        reload.failed.push_back(path);
        const int error = TakeLastDbError();
        // The code is taken after each failure, but only the first nonzero one is kept.
        if (reload.error == 0)
            reload.error = error;
    }
    // Without a queue that may send, the marks stay written and queued stays false. With one,
    // queued becomes true even if no APM was marked.
    if (queue && queue->SendAllowed()) {
        for (const std::string &path : reload.marked)
            queue->Add(path.c_str(), kApmKind, kModifiedCode);
        reload.queued = true;
    }
    return reload;
}

} // namespace orvessa
