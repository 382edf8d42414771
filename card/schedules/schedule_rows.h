#pragma once
// The rows of time schedules ("timesch") and their intervals ("timeint"): an interval's name
// built from its values, the free intervals (Time Schedule Name empty) that form the library,
// a schedule's copies of them, and the writes of the schedule list and editor.
#include "common/pxtables/pxtables.h"

#include <array>
#include <string>
#include <vector>

namespace orvessa {

inline constexpr const char *kAlwaysSchedule = "<Always>";
inline constexpr const char *kNeverSchedule = "<Never>";
inline constexpr const char *kAlwaysInterval = "00:00-23:59 MTWHFSU  00:00-23:59  00:00-23:59";
inline constexpr const char *kNeverInterval = "00:00-00:00   00:00-00:00  00:00-00:00";
inline constexpr int kScheduleNameLength = 30, kIntervalNameLength = 45;

bool IsBuiltInSchedule(const std::string &name);
bool IsBuiltInInterval(const std::string &name);

// What the interval editor holds: six hh:mm texts and the days Monday to Sunday.
struct IntervalValues {
    std::string start, stop, h1Start, h1Stop, h2Start, h2Stop;
    std::array<bool, 7> days{};
};

// "start-stop", a blank, the letters of the days set ("MTWHFSU"), then two blanks and each
// holiday pair.
std::string BuildIntervalName(const IntervalValues &values);
// A free row of the values, named by BuildIntervalName.
void FillIntervalRow(const IntervalValues &values, pxTimeIntervalRecord &row);

// The week chart's reading of a stored time: minutes since midnight, or -1 when the hours lie
// outside 0-23 or the minutes outside 0-59.
int ChartMinutes(const char *text);

bool ReadFreeInterval(pxTimeInterval &table, const std::string &name, pxTimeIntervalRecord &row);
bool FreeIntervalExists(pxTimeInterval &table, const std::string &name);
std::vector<std::string> FreeIntervalNames(pxTimeInterval &table);
std::vector<std::string> ScheduleIntervalNames(pxTimeInterval &table, const std::string &schedule);
// The free row only; copies held by schedules stay.
bool DeleteFreeInterval(pxTimeInterval &table, const std::string &name);

// The list's delete: the schedule's row and its copies; the free intervals stay. All or
// nothing: false when the row is missing or a write was refused (then nothing changed).
bool DeleteScheduleRows(pxTimeSchedule &schedules, pxTimeInterval &intervals, const std::string &name);

// Number and Type follow the count of intervals.
void SetIntervalCount(pxTimeScheduleRecord &row, int count);

// A new schedule's row and one copy of each added interval (read from any row of that name).
// All or nothing: when any write is refused, neither the row nor a copy is written.
bool InsertNewSchedule(pxTimeSchedule &schedules, pxTimeInterval &intervals, pxTimeScheduleRecord &row,
                       const std::vector<std::string> &added);
// An existing schedule's row replaced by newRow; on a rename its copies move to the new name.
// newRow (a copy of the row as read) is written, under the same name or another, only while
// the table holds that row as read. All or nothing: when any write fails, the row and every
// copy stay as they were.
bool ReplaceSchedule(pxTimeSchedule &schedules, pxTimeInterval &intervals, pxTimeScheduleRecord &oldRow,
                     pxTimeScheduleRecord &newRow);

} // namespace orvessa
