#pragma once
// The one place that inserts an event's row into a daily history table, and the replace of a
// row there. With the station's debug switch on, a row whose trigger time falls on another day
// than the table's is reported (and inserted all the same).
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"

#include <cstdint>

namespace orvessa::client {

// A calendar date for day counting: full year, month 1-12, day.
struct DateFields {
    int year = 0;
    int month = 0;
    int day = 0;
};

// Fills the record; 0 when the date is valid, -1 otherwise.
int SetDateFields(DateFields &date, int year, int month, int day);
// The date's serial day number (Gregorian), -1 for an invalid date.
std::int64_t DayNumber(const DateFields &date);

// [Commander] "Debug", read once (as the main window reads it); tests and the main window
// may set it.
bool HistoryDebugSwitch();
void SetHistoryDebugSwitch(bool on);

// The day check: a box when the trigger time (timedate seconds as text) lies on another day
// than the table's.
void CheckHistoryDay(const pxHistory &table, const char *trigger, const char *handle);

// Inserts row into table; with the debug switch on, first the day check. The flag is the
// table layer's insert flag; our table layer has none, so it is not used.
bool DayOfEvent(pxEvHistory &table, pxEvHistoryRecord &row, int flag);

// Replaces existing by newRow: the existing row goes and the new one comes in one
// transaction, so an insert that fails leaves the existing row. The same object twice only
// inserts. Inside a run of changes on table the run is the transaction: a failed insert puts
// the existing row back.
bool WriteHistoryRow(pxEvHistory &table, pxEvHistoryRecord &existing, pxEvHistoryRecord &newRow);
// The same, with the day check of the new row only when checkDay is set.
bool ReplaceHistoryRow(pxEvHistory &table, pxEvHistoryRecord &existing, pxEvHistoryRecord &newRow, bool checkDay);

} // namespace orvessa::client
