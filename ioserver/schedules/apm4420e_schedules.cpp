// What a 4420e keeps of the schedules: its zones (each with its normal times and two holiday
// parts), the two holiday lists and a zone-letter list per point schedule slot. Every download
// is rebuilt from the tables; the zone table and each time schedule are read once a download.
#include "ioserver/points/access_point.h"
#include "ioserver/panels/apm4420e.h"

#include "ioserver/app/io_server_services.h"
#include "ioserver/panels/panel_line.h"
#include "ioserver/panels/panel_rows.h"
#include "ioserver/schedules/schedule_rows.h"

#include <algorithm>
#include <bitset>
#include <cstdio>

namespace orvessa {

namespace {

constexpr const char *kNoTime = "00:00";
constexpr const char *kLoadingSchedules = "Loading Time Schedules";
constexpr const char *kLoadingHolidays = "Loading Holidays";
constexpr const char *kLoadingPointSchedules = "Loading Point Schedules";

// The letters a door's contact schedule never names: the zones filled from a point's own schedule.
bool isSpecialZone(char zone) { return zone == 'I' || zone == 'J' || zone == 'K' || zone == 'S'; }

// Removes every occurrence and keeps the order of the rest; an empty name removes nothing.
void leaveOut(std::vector<std::string> &intervals, const std::string &interval) {
    if (!interval.empty())
        intervals.erase(std::remove(intervals.begin(), intervals.end(), interval), intervals.end());
}

void logLeftOut(const std::string &apm, const std::string &network, int count, const char *what) {
    if (count > 0)
        std::fprintf(stderr, "%s@%s: %d %s not sent\n", network.c_str(), apm.c_str(), count, what);
}

} // namespace

// Hands the lines to QueueCommand from last to first: A, B, C go as C, B, A. A download is
// therefore built whole before it comes here.
void IOApm4420e::QueueReversed(const std::vector<std::string> &lines) {
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        QueueCommand(*line);
}

// Sends a zone in up to three lines: the interval's normal days, then the holiday parts H1 and H2.
// An empty interval clears the zone instead; one that is not in the table queues nothing. With
// skipEmpty a part whose start and stop are both 00:00 is dropped, so 08:00 to 17:00 with both
// holiday parts at 00:00 gives one line, not three.
void IOApm4420e::SendZone(int doorPoint, char zone, const std::string &interval, bool skipEmpty) {
    if (interval.empty()) {
        ClearZone(doorPoint, zone);
        return;
    }
    pxTimeIntervalRecord row;
    if (!FindTimeIntervalRow(interval, row))
        return;
    const struct {
        pxTimeIntervalRecord::FieldName start, stop;
        std::string days;
    } parts[] = {
        {"Start Time", "Stop Time", IntervalDays(row)},
        {"H1 Start Time", "H1 Stop Time", "H1"},
        {"H2 Start Time", "H2 Stop Time", "H2"},
    };
    for (const auto &part : parts) {
        const std::string start = row.Text(part.start);
        const std::string stop = row.Text(part.stop);
        if (!(skipEmpty && start == kNoTime && stop == kNoTime))
            QueueCommand(ZoneLine(doorPoint, zone, start, stop, part.days));
    }
}

// Clears all three parts, whatever skipEmpty says; the normal part goes with no days.
void IOApm4420e::ClearZone(int doorPoint, char zone) {
    for (const char *part : {"", "H1", "H2"})
        QueueCommand(ZoneLine(doorPoint, zone, kNoTime, kNoTime, part));
}

void IOApm4420e::SendZoneRow(const pxAPMZoneRecord &row, bool skipEmpty) {
    const char zone = *row.Text("Zone");
    // Door 1 becomes point 20 and door 2 point 21. An empty zone letter reads as a zero byte, so a
    // blank stands in for it.
    SendZone(19 + static_cast<int>(FieldNumber(row.Text("Door"))), zone ? zone : ' ', row.Text("Interval"), skipEmpty);
}

// Neither the point nor the schedule narrows the download: the rows marked "Y" or "D" go. When
// TakeChangedZone yields nothing, the row is passed over.
void IOApm4420e::SendScheduleZones(int, const std::string &, bool skipEmpty) {
    if (model() != APM_4420E || !enabled())
        return;
    ServerServices().SetProgressText(kLoadingSchedules);
    for (const pxAPMZoneRecord &row : ApmZoneRows(name(), networkName())) {
        const std::string modified = row.Text("Modified");
        if (modified != "Y" && modified != "D")
            continue;
        // Sent as it stands once marked, so a change made meanwhile is the one that goes.
        if (const std::optional<pxAPMZoneRecord> taken = TakeChangedZone(row))
            SendZoneRow(*taken, skipEmpty);
    }
    ServerServices().SetProgressText({});
}

// Sends the rows whether marked or not, with their 00:00 parts, so that old times in those zones
// are overwritten. The doors then load their intervals, on models other than APM_4420E too; an
// address without an access point is skipped.
void IOApm4420e::SendAllZones() {
    if (!enabled())
        return;
    ServerServices().SetProgressText(kLoadingSchedules);
    if (model() == APM_4420E)
        for (const pxAPMZoneRecord &row : ApmZoneRows(name(), networkName()))
            SendZoneRow(row, false);
    for (const int door : {kFirstDoor, kSecondDoor})
        if (auto *point = dynamic_cast<IOAccessPoint *>(PointAt(door)))
            point->LoadIntervals();
    ServerServices().SetProgressText({});
}

// Rebuilds both holiday lists; a row marked "Y" for both takes an entry in each. Unless noClearing
// is set, the entries left over get zero times and dates: with three holidays in list 1, entries 0
// to 2 carry them and 3 to 9 are cleared, so a holiday deleted from the table does not linger.
// With global, "00" stands in place of the panel's own address.
void IOApm4420e::SendHolidays(bool noClearing, bool global) {
    if (!enabled())
        return;
    ServerServices().SetProgressText(kLoadingHolidays);
    const std::string to = global ? std::string("00") : PanelLine("%02d", address());
    std::vector<std::string> lines;
    int next[3] = {0, 0, 0}; // the next entry of lists 1 and 2
    int leftOut = 0;
    const auto add = [&](int list, const pxHolidayRecord &row) {
        // An entry beyond the list's ten would be read as another list's ("H 07-110;").
        if (next[list] >= kHolidaysPerList) {
            ++leftOut;
            return;
        }
        lines.push_back(PanelLine("H %s-%01d%01d;%s,%s-%s,%s", to.c_str(), list, next[list]++, row.Text("Start Time"),
                                  row.Text("Start Date"), row.Text("Stop Time"), row.Text("Stop Date")));
    };
    for (const pxHolidayRecord &row : HolidayRows()) {
        if (std::string(row.Text("List 1")) == "Y")
            add(1, row);
        if (std::string(row.Text("List 2")) == "Y")
            add(2, row);
    }
    if (!noClearing)
        for (int list = 1; list <= 2; ++list)
            for (int entry = next[list]; entry < kHolidaysPerList; ++entry)
                lines.push_back(PanelLine("H %s-%01d%01d;00:00,00/00-00:00,00/00", to.c_str(), list, entry));
    LogLeftOut(leftOut, "holidays beyond the ten of a list");
    QueueReversed(lines);
    ServerServices().SetProgressText({});
}

namespace {

// The slot of a point's schedule in the panel; door points also take the slot of their contact.
int scheduleSlot(int address) {
    if (address >= 101 && address <= 199)
        return address - 100;
    // 301 gives slot 10 and 303 slot 12, the same slots as the two doors below.
    if (address >= 301 && address <= 368)
        return address - 300 + 9;
    if (address == IOApm::kFirstDoor)
        return 10;
    if (address == IOApm::kSecondDoor)
        return 12;
    return address;
}

} // namespace

IOApm4420e::PointIntervals IOApm4420e::IntervalsOf(const pxPointRecord &row, int address, const ApmZones &zones,
                                                    ScheduleIntervals &schedules) const {
    PointIntervals intervals;
    if (const std::string schedule = row.Text("Time Schedule"); !schedule.empty())
        intervals.own = schedules.Of(schedule);
    // The zones a point's own schedule fills are not in its list.
    if (address == kFirstDoor || address == 301 || address == kSecondDoor) {
        const char door = address == kSecondDoor ? '2' : '1';
        leaveOut(intervals.own, zones.IntervalOf(door, 'J'));
        leaveOut(intervals.own, zones.IntervalOf(door, 'K'));
    } else if (address == 302) {
        leaveOut(intervals.own, zones.IntervalOf('1', 'I'));
    }
    if (address == kFirstDoor || address == kSecondDoor)
        if (const std::string contact = DoorContactSchedule(row.Text("Name"), name(), networkName()); !contact.empty())
            intervals.contact = schedules.Of(contact);
    return intervals;
}

// Gives one letter per interval, in the order of the list; an interval without a zone on this door
// is passed over. Intervals in zones A and J give "AJ", or "A" with noSpecial.
std::string IOApm4420e::ZoneLetters(const ApmZones &zones, const std::vector<std::string> &intervals, char door,
                                    bool noSpecial) {
    std::string letters;
    for (const std::string &interval : intervals)
        if (const char letter = zones.LetterOf(door, interval); letter && !(noSpecial && isSpecialZone(letter)))
            letters += letter;
    return letters;
}

void IOApm4420e::LogLeftOut(int count, const char *what) const { logLeftOut(name(), networkName(), count, what); }

// Sends each point with a slot its letter list, and each door a second one for its contact, then
// blanks the slots no point took, so a removed point's letters do not stay behind. A point without
// a schedule still sends its line, with an empty list.
void IOApm4420e::SendPointSchedules() {
    if (!enabled())
        return;
    ServerServices().SetProgressText(kLoadingPointSchedules);
    const ApmZones zones(name(), networkName());
    ScheduleIntervals schedules;
    // One bit more than the slots, since they count from 1.
    std::bitset<kScheduleSlots + 1> used;
    std::vector<std::string> lines;
    int leftOut = 0;
    for (const pxPointRecord &row : PointRowsOf(name(), networkName())) {
        const int point = static_cast<int>(FieldNumber(row.Text("Address")));
        if (point == IOApm4410::kTamperInput)
            continue;
        const int slot = scheduleSlot(point);
        // Also keeps used.set below from throwing on a slot past the bitset.
        if (slot < 1 || slot > kScheduleSlots) {
            ++leftOut;
            continue;
        }
        const char door = point == kSecondDoor ? '2' : '1';
        const PointIntervals intervals = IntervalsOf(row, point, zones, schedules);
        used.set(static_cast<std::size_t>(slot));
        lines.push_back(PanelLine("Q %02d-%02d;%s", address(), slot, ZoneLetters(zones, intervals.own, door, false).c_str()));
        if (point != kFirstDoor && point != kSecondDoor)
            continue;
        const int contactSlot = point == kFirstDoor ? 1 : 2;
        used.set(static_cast<std::size_t>(contactSlot));
        lines.push_back(PanelLine("Q %02d-%02d;%s", address(), contactSlot,
                                  ZoneLetters(zones, intervals.contact, door, true).c_str()));
    }
    // test throws past the end of the bitset, so kClearedSlots must not exceed kScheduleSlots.
    for (int slot = 1; slot <= kClearedSlots; ++slot)
        if (!used.test(static_cast<std::size_t>(slot)))
            lines.push_back(PanelLine("Q %02d-%02d;", address(), slot));
    LogLeftOut(leftOut, "point schedules without a slot from 1 to 24");
    QueueReversed(lines);
    ServerServices().SetProgressText({});
}

} // namespace orvessa
