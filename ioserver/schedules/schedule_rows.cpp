/*
 * Reads panel-related rows through short-lived table objects and hands them back as copies, so no
 * selection stays open once a call returns. Filtered reads go through selectRows; single rows are
 * found by filling the key fields of a record and calling Find on it. TakeChangedZone and
 * ResetDoorCardFlags are the functions here that write. ApmZones and ScheduleIntervals hold what
 * they have read for as long as the object lives, so a later change in the tables shows only in a
 * new object.
 */
#include "ioserver/schedules/schedule_rows.h"

#include "ioserver/panels/panel_rows.h"
#include "tables/door_cards.h"

namespace orvessa {

namespace {

// One record is refilled by each SelectNext, so every match is copied out before the next is
// fetched. No match gives an empty vector.
template <class Table, class Row> std::vector<Row> selectRows(const pxConditions &conditions) {
    Table table;
    Row row;
    std::vector<Row> rows;
    for (bool found = table.SelectWhere(row, conditions); found; found = table.SelectNext(row, conditions))
        rows.push_back(row);
    table.SelectEnd();
    return rows;
}

// Sets only the name and network. Points and doors are also keyed by their APM, which their
// callers add before Find.
template <class Row> void keyApmRow(Row &row, const std::string &name, const std::string &network) {
    row.SetText("Name", name);
    row.SetText("Network", network);
}

// A null and an empty text both give 0, the value LetterOf also answers for no letter.
char firstOf(const char *text) { return text && *text ? *text : '\0'; }

} // namespace

bool FindApm4420eRow(const std::string &name, const std::string &network, pxAPM4420eRecord &row) {
    keyApmRow(row, name, network);
    return pxAPM4420e().Find(row);
}

std::vector<pxAPMZoneRecord> ApmZoneRows(const std::string &apm, const std::string &network) {
    const pxConditions conditions{{pxAPMZoneRecord::Index("Name"), apm},
                                  {pxAPMZoneRecord::Index("Network"), network}};
    return selectRows<pxAPMZone, pxAPMZoneRecord>(conditions);
}

std::optional<pxAPMZoneRecord> TakeChangedZone(const pxAPMZoneRecord &row) {
    pxAPMZoneRecord current(row);
    pxAPMZone table;
    const bool taken = table.Modify(current, [](pxRecord &read) {
        auto &zone = static_cast<pxAPMZoneRecord &>(read);
        const std::string modified = zone.Text("Modified");
        // Decided on the row as the table holds it now, not on the caller's copy. Of two callers
        // holding the same "Y" row, the first turns it to "N" and gets the row; the second finds
        // "N" and gets nullopt.
        if (modified != "Y" && modified != "D")
            return false;
        zone.SetText("Modified", "N");
        return true;
    });
    if (!taken)
        return std::nullopt;
    return current;
}

std::vector<pxHolidayRecord> HolidayRows() { return selectRows<pxHoliday, pxHolidayRecord>({}); }

bool FindPointRow(const std::string &name, const std::string &apm, const std::string &network, pxPointRecord &row) {
    keyApmRow(row, name, network);
    row.SetText("APM", apm);
    return pxPoint().Find(row);
}

std::string DoorContactSchedule(const std::string &door, const std::string &apm, const std::string &network) {
    pxAccessPointRecord row;
    keyApmRow(row, door, network);
    row.SetText("APM", apm);
    return pxAccessPoint().Find(row) ? row.Text("Contact Schedule") : std::string();
}

bool ApmHasPointsToLoad(const std::string &apm, const std::string &network) {
    const std::vector<pxPointRecord> points = PointRowsOf(apm, network);
    for (const pxPointRecord &point : points)
        if (std::string(point.Text("Initialized")) == "N")
            return true;
    for (const pxPointRecord &point : points)
        if (std::string(point.Text("Modified")) == "Y")
            return true;
    return false;
}

std::string IntervalDays(const pxTimeIntervalRecord &interval) {
    static constexpr pxTimeIntervalRecord::FieldName kDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                                "Friday", "Saturday", "Sunday"};
    std::string days;
    for (int day = 0; day < 7; ++day) {
        if (std::string(interval.Text(kDays[day])) != "Y")
            continue;
        // The comma goes before each number but the first: Tuesday and Friday give "2", then
        // "2,5".
        if (!days.empty())
            days += ',';
        days += std::to_string(day + 1);
    }
    return days;
}

bool ResetDoorCardFlags(int door) { return pxDoorCard(door).ChangeFlags("I", "F"); }

ApmZones::ApmZones(const std::string &apm, const std::string &network) {
    for (const pxAPMZoneRecord &row : ApmZoneRows(apm, network)) {
        const char door = firstOf(row.Text("Door"));
        const char zone = firstOf(row.Text("Zone"));
        const std::string interval = row.Text("Interval");
        // try_emplace keeps the first row for a key. If door '1' has zones 'A' and 'C', in that
        // order, both with interval "Day", LetterOf gives 'A' for "Day", while IntervalOf still
        // answers "Day" for 'C'.
        letters_.try_emplace({door, interval}, zone);
        intervals_.try_emplace({door, zone}, interval);
    }
}

char ApmZones::LetterOf(char door, const std::string &interval) const {
    const auto found = letters_.find({door, interval});
    return found == letters_.end() ? '\0' : found->second;
}

std::string ApmZones::IntervalOf(char door, char zone) const {
    const auto found = intervals_.find({door, zone});
    return found == intervals_.end() ? std::string() : found->second;
}

const std::vector<std::string> &ScheduleIntervals::Of(const std::string &schedule) {
    auto found = read_.find(schedule);
    // A schedule without intervals is remembered too, as an empty list. The returned reference
    // outlives later calls, because inserting into a std::map does not move its entries.
    if (found == read_.end())
        found = read_.emplace(schedule, ScheduleIntervalNames(schedule)).first;
    return found->second;
}

} // namespace orvessa
