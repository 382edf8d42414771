#pragma once
// The rows behind what a panel of the 4420e family keeps of its own: its model row, its zone
// table ("apmzone"), the holidays, the doors' contact schedules and the doors' card tables.
// Reads for a whole download are made once: the zone table of the APM and each time schedule
// are read a single time however many points and intervals ask for them.
#include "common/pxtables/pxtables.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvessa {

bool FindApm4420eRow(const std::string &name, const std::string &network, pxAPM4420eRecord &row);

// The APM's rows of "apmzone", in the table's order.
std::vector<pxAPMZoneRecord> ApmZoneRows(const std::string &apm, const std::string &network);
// Marks a zone row sent: its "Modified" "Y" or "D" becomes "N", under the table's lock. The row
// as it was then, when it did change; nullopt when another program had already sent it or
// deleted it.
std::optional<pxAPMZoneRecord> TakeChangedZone(const pxAPMZoneRecord &row);

// Every row of table "holiday", in the table's order.
std::vector<pxHolidayRecord> HolidayRows();

bool FindPointRow(const std::string &name, const std::string &apm, const std::string &network, pxPointRecord &row);
// "Contact Schedule" of the door's row in "accesspt"; empty when there is none.
std::string DoorContactSchedule(const std::string &door, const std::string &apm, const std::string &network);
// A point of the APM has "Initialized" "N", or one has "Modified" "Y".
bool ApmHasPointsToLoad(const std::string &apm, const std::string &network);

// The days of an interval, Monday 1 to Sunday 7, as "1,3,7".
std::string IntervalDays(const pxTimeIntervalRecord &interval);

// The door's card rows marked loaded ("I") are marked to load ("F") again. False when the
// door's table cannot be changed.
bool ResetDoorCardFlags(int door);

// The zone letters of one APM, read once: which letter holds an interval on a door, and which
// interval a letter holds.
class ApmZones {
public:
    ApmZones(const std::string &apm, const std::string &network);

    // The letter of the first zone row of the door ('1' or '2') holding the interval; 0 for none.
    char LetterOf(char door, const std::string &interval) const;
    // The interval of the door's zone; empty when the row is missing.
    std::string IntervalOf(char door, char zone) const;

private:
    std::map<std::pair<char, std::string>, char> letters_;
    std::map<std::pair<char, char>, std::string> intervals_;
};

// The interval names of the time schedules one download reads, each schedule read once.
class ScheduleIntervals {
public:
    const std::vector<std::string> &Of(const std::string &schedule);

private:
    std::map<std::string, std::vector<std::string>> read_;
};

} // namespace orvessa
