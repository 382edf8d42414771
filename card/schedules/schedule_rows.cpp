#include "card/schedules/schedule_rows.h"

#include "common/strlist.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace orvessa {

namespace {

constexpr const char *kDayLetters = "MTWHFSU";
constexpr int kLookedAt = 6;

int nameField() { return pxTimeIntervalRecord::Index("Name"); }
int scheduleField() { return pxTimeIntervalRecord::Index("Time Schedule Name"); }

// The number of the digits at text[at...], stopping at kLookedAt characters; -1 without a digit.
int leadingNumber(const char *text, int at) {
    int value = -1;
    for (int i = at; i < kLookedAt && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = (value < 0 ? 0 : value * 10) + (text[i] - '0');
    return value;
}

// The schedule's copies, read before any of them changes.
std::vector<pxTimeIntervalRecord> heldCopies(pxTimeInterval &table, const std::string &schedule) {
    std::vector<pxTimeIntervalRecord> copies;
    pxTimeIntervalRecord row;
    const pxConditions held{{scheduleField(), schedule}};
    for (bool more = table.SelectWhere(row, held); more; more = table.SelectNext(row, held))
        copies.push_back(row);
    table.SelectEnd();
    return copies;
}

std::vector<std::string> namesWhere(pxTimeInterval &table, const std::string &schedule) {
    StringList names;
    table.FieldListWhere(names, nameField(), scheduleField(), schedule.c_str());
    std::vector<std::string> out;
    for (const nstring &name : names)
        out.emplace_back(name.Text());
    return out;
}

} // namespace

bool IsBuiltInSchedule(const std::string &name) { return name == kAlwaysSchedule || name == kNeverSchedule; }
bool IsBuiltInInterval(const std::string &name) { return name == kAlwaysInterval || name == kNeverInterval; }

std::string BuildIntervalName(const IntervalValues &v) {
    std::string name = v.start + "-" + v.stop + " ";
    for (int day = 0; day < 7; ++day)
        if (v.days[day])
            name += kDayLetters[day];
    return name + "  " + v.h1Start + "-" + v.h1Stop + "  " + v.h2Start + "-" + v.h2Stop;
}

void FillIntervalRow(const IntervalValues &v, pxTimeIntervalRecord &row) {
    row.SetText("Start Time", v.start);
    row.SetText("Stop Time", v.stop);
    row.SetText("H1 Start Time", v.h1Start);
    row.SetText("H1 Stop Time", v.h1Stop);
    row.SetText("H2 Start Time", v.h2Start);
    row.SetText("H2 Stop Time", v.h2Stop);
    row.SetText("Time Schedule Name", "");
    for (int day = 0; day < 7; ++day)
        pxSetText(row, pxTimeIntervalRecord::Index("Monday") + day, v.days[day] ? "Y" : "N");
    row.SetText("Name", BuildIntervalName(v));
}

// No leading digit gives hour 0; without a ':' the minutes are 0.
int ChartMinutes(const char *text) {
    if (!text)
        return 0;
    const int hours = std::max(leadingNumber(text, 0), 0);
    int minutes = 0;
    for (int i = 0; i < kLookedAt && text[i]; ++i)
        if (text[i] == ':') {
            minutes = std::max(leadingNumber(text, i + 1), 0);
            break;
        }
    if (hours > 23 || minutes > 59)
        return -1;
    return hours * 60 + minutes;
}

bool ReadFreeInterval(pxTimeInterval &table, const std::string &name, pxTimeIntervalRecord &row) {
    row.SetText("Name", name);
    row.SetText("Time Schedule Name", "");
    return table.Find(row);
}

bool FreeIntervalExists(pxTimeInterval &table, const std::string &name) {
    pxTimeIntervalRecord row;
    return ReadFreeInterval(table, name, row);
}

std::vector<std::string> FreeIntervalNames(pxTimeInterval &table) { return namesWhere(table, ""); }

std::vector<std::string> ScheduleIntervalNames(pxTimeInterval &table, const std::string &schedule) {
    return namesWhere(table, schedule);
}

bool DeleteFreeInterval(pxTimeInterval &table, const std::string &name) {
    pxTimeIntervalRecord row;
    return ReadFreeInterval(table, name, row) && table.Delete(row);
}

// The copies go in one run of the interval table and the row last within it: a refusal takes
// them all back, so no copy outlives its schedule.
bool DeleteScheduleRows(pxTimeSchedule &schedules, pxTimeInterval &intervals, const std::string &name) {
    pxTimeScheduleRecord row;
    row.SetText("Name", name);
    if (!schedules.Find(row) || !intervals.BeginChanges())
        return false;
    for (pxTimeIntervalRecord &copy : heldCopies(intervals, name))
        if (!intervals.Delete(copy)) {
            std::fprintf(stderr, "orvessa: time schedule \"%s\" was not deleted: an interval copy was refused (result %d)\n",
                         name.c_str(), static_cast<int>(intervals.LastResult()));
            intervals.CancelChanges();
            return false;
        }
    if (!schedules.Delete(row)) {
        intervals.CancelChanges();
        return false;
    }
    if (intervals.EndChanges())
        return true;
    // The copies came back: so does the row.
    pxTimeScheduleRecord gone = row;
    if (!schedules.Find(gone))
        schedules.Insert(row);
    return false;
}

void SetIntervalCount(pxTimeScheduleRecord &row, int count) {
    row.SetText("Number", std::to_string(count));
    row.SetText("Type", count <= 1 ? "4410" : "4420");
}

// The copies go in one run of the interval table and the row last within it: a refused write
// takes them all back, so the schedule's rows stay as they were. A copy that is there already
// (left by an earlier run) is the one the schedule holds.
bool InsertNewSchedule(pxTimeSchedule &schedules, pxTimeInterval &intervals, pxTimeScheduleRecord &row,
                       const std::vector<std::string> &added) {
    const std::string name = row.Text("Name");
    if (!intervals.BeginChanges()) {
        std::fprintf(stderr, "orvessa: time schedule \"%s\" was not saved: its intervals cannot be written (result %d)\n",
                     name.c_str(), static_cast<int>(intervals.LastResult()));
        return false;
    }
    for (const std::string &interval : added) {
        pxTimeIntervalRecord copy;
        if (!intervals.FindWhere(copy, {{nameField(), interval}}))
            continue;
        copy.SetText("Time Schedule Name", name);
        pxTimeIntervalRecord held = copy;
        if (intervals.Find(held))
            continue;
        if (!intervals.Insert(copy)) {
            std::fprintf(stderr, "orvessa: time schedule \"%s\" was not saved: the copy of \"%s\" was refused (result %d)\n",
                         name.c_str(), interval.c_str(), static_cast<int>(intervals.LastResult()));
            intervals.CancelChanges();
            return false;
        }
    }
    if (!schedules.Insert(row)) {
        intervals.CancelChanges();
        return false;
    }
    if (intervals.EndChanges())
        return true;
    // The copies were not kept: the row goes with them.
    std::fprintf(stderr, "orvessa: time schedule \"%s\" was not saved: its intervals could not be kept\n", name.c_str());
    pxTimeScheduleRecord written = row;
    if (schedules.Find(written))
        schedules.Delete(written);
    return false;
}

namespace {

// The copies move inside a run of the interval table, so a failure undoes them all.
bool moveCopies(pxTimeInterval &intervals, const std::string &from, const std::string &to) {
    for (pxTimeIntervalRecord &copy : heldCopies(intervals, from)) {
        if (!intervals.Delete(copy))
            return false;
        copy.SetText("Time Schedule Name", to);
        if (!intervals.Insert(copy))
            return false;
    }
    return true;
}

// After a failed step: the new row goes when this rename wrote it, the old row comes back
// when it is missing.
void restoreRow(pxTimeSchedule &schedules, pxTimeScheduleRecord &oldRow, pxTimeScheduleRecord &newRow,
                bool wroteNew) {
    pxTimeScheduleRecord current = newRow;
    if (wroteNew && schedules.Find(current))
        schedules.Delete(current);
    current = oldRow;
    if (!schedules.Find(current))
        schedules.Insert(oldRow);
}

} // namespace

bool ReplaceSchedule(pxTimeSchedule &schedules, pxTimeInterval &intervals, pxTimeScheduleRecord &oldRow,
                     pxTimeScheduleRecord &newRow) {
    const std::string from = oldRow.Text("Name"), to = newRow.Text("Name");
    // Under its own name the row is written only while it is as read: a schedule another
    // station deleted or made again meanwhile is not brought back with the old count.
    if (from == to)
        return schedules.Update(newRow);
    if (!intervals.BeginChanges())
        return false;
    // The row is renamed only while it is as read; a refused rename has changed nothing of it.
    bool replaced = false;
    const bool written = moveCopies(intervals, from, to) && (replaced = schedules.ReplaceAsRead(oldRow, newRow));
    if (written && intervals.EndChanges())
        return true;
    if (!written)
        intervals.CancelChanges();
    if (replaced)
        restoreRow(schedules, oldRow, newRow, true);
    return false;
}

} // namespace orvessa
