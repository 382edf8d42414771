/*
 * Guards the daily history tables on the way in: a row is compared with its table's day when
 * debugging is on, then inserted, or swapped for an older row. The check turns both the row's
 * trigger time and the table's date into the seconds at which their day starts and compares the
 * two numbers. DayOfEvent runs that check before its insert, and ReplaceHistoryRow wraps either
 * this insert or a plain one in a delete-then-insert. The debug switch is the only state kept
 * between calls.
 */
#include "client/events/day_of_event.h"

#include "common/pxclass.h"
#include "common/timedate.h"
#include "platform/ini/ini.h"
#include "platform/msgbox/msgbox.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace orvessa::client {

namespace {

// Empty until the first read or set, so a value set beforehand keeps the ini file from being read
// at all.
std::optional<bool> &debugSwitch() {
    static std::optional<bool> on;
    return on;
}

bool leapYear(int year) {
    if (year % 4 != 0)
        return false;
    return year < 1582 || year % 100 != 0 || year % 400 == 0;
}

// The month must be 1 to 12 since it indexes the array; SetDateFields tests that range before it
// calls here.
int monthLength(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

// Seconds of timedate for 00:00:00 of the table's day.
std::int64_t tableDaySeconds(const pxHistory &table) {
    DateFields date, epoch;
    // The table's month counts from 0, so January is stored as 0 and passed on as 1.
    SetDateFields(date, table.Year, table.Month + 1, table.Day);
    SetDateFields(epoch, 1970, 1, 1);
    return (DayNumber(date) - DayNumber(epoch)) * timedate::kSecondsPerDay + timedate::kOffset;
}

} // namespace

// Both sides are starts of a day, so the time of day plays no part. Only a mismatch shows the box,
// and its caption gives the month as the table stores it, counted from 0.
void CheckHistoryDay(const pxHistory &table, const char *trigger, const char *handle) {
    timedate when(static_cast<timedate::Seconds>(std::strtoll(trigger, nullptr, 10)));
    const std::int64_t rowDay = when.StartOfDay();
    const std::int64_t tableDay = tableDaySeconds(table);
    if (rowDay == tableDay)
        return;
    const std::string text = std::to_string(rowDay) + " DayOfEvent - EHandle " + handle +
                             " - TimeStamp " + trigger;
    const std::string caption = std::to_string(tableDay) + " Other dayinseconds - Day:" + std::to_string(table.Day) +
                                " - Month:" + std::to_string(table.Month) + " - Year:" + std::to_string(table.Year);
    msgbox::showMessage(text, caption, {msgbox::Buttons::ok, msgbox::Icon::none});
}

// The fields are stored even when the date is invalid, so callers must look at the result.
int SetDateFields(DateFields &date, int year, int month, int day) {
    date = DateFields{year, month, day};
    const bool valid = year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= monthLength(year, month);
    return valid ? 0 : -1;
}

std::int64_t DayNumber(const DateFields &date) {
    DateFields checked;
    if (SetDateFields(checked, date.year, date.month, date.day) != 0)
        return -1;
    // Days before 1 March of the year's cycle, counted from 1 March of year 0 (proleptic Gregorian).
    const std::int64_t y = date.month <= 2 ? date.year - 1 : date.year;
    // Counting months from March puts the leap day at the end of the year. For 1 January 1970, y
    // is 1969 and m is 10: 719162 days for the years plus 306 for the months give 719468.
    const std::int64_t m = date.month <= 2 ? date.month + 9 : date.month - 3;
    return 365 * y + y / 4 - y / 100 + y / 400 + (153 * m + 2) / 5 + date.day - 1;
}

bool HistoryDebugSwitch() {
    auto &on = debugSwitch();
    if (!on)
        on = ini::profileFlag("Commander", "Debug");
    return *on;
}

void SetHistoryDebugSwitch(bool on) { debugSwitch() = on; }

bool DayOfEvent(pxEvHistory &table, pxEvHistoryRecord &row, int /*flag*/) {
    if (HistoryDebugSwitch())
        CheckHistoryDay(table, row.Text("hisTimeStampTrig"), row.Text("hisEHandle"));
    return table.Insert(row);
}

bool WriteHistoryRow(pxEvHistory &table, pxEvHistoryRecord &existing, pxEvHistoryRecord &newRow) {
    return ReplaceHistoryRow(table, existing, newRow, true);
}

// Both paths delete before they insert, and differ only in how the old row survives a failed
// insert.
bool ReplaceHistoryRow(pxEvHistory &table, pxEvHistoryRecord &existing, pxEvHistoryRecord &newRow, bool checkDay) {
    const auto insert = [&] { return checkDay ? DayOfEvent(table, newRow, 0) : table.Insert(newRow); };
    TakeLastDbError();
    if (&existing == &newRow)
        return insert();
    if (table.InChanges()) {
        // A failed delete leaves nothing to put back, so the result is simply that of the insert.
        if (!table.Delete(existing))
            return insert();
        if (insert())
            return true;
        table.Insert(existing); // the run is the transaction: the old row comes back
        return false;
    }
    if (!table.BeginChanges())
        return false;
    // The delete's result is not tested here: the insert decides between EndChanges and
    // CancelChanges.
    table.Delete(existing);
    if (!insert()) {
        table.CancelChanges();
        return false;
    }
    return table.EndChanges();
}

} // namespace orvessa::client
