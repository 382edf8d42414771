// What an elevator panel is given beyond the 4420k's lines: its panel options, a zone-letter
// list per input and output point, and per floor group the zones its floor schedules use and a
// line per floor schedule with its zones and the mask of its floors.
#include "ioserver/points/elevator.h"

#include "ioserver/app/io_server_services.h"
#include "ioserver/publishing/services.h"
#include "ioserver/panels/panel_line.h"
#include "ioserver/panels/panel_rows.h"
#include "ioserver/schedules/schedule_rows.h"
#include "ioserver/publishing/notices.h"

#include <algorithm>
#include <array>

namespace orvessa {

namespace {

constexpr const char *kLoadingPointSchedules = "Loading Point Schedules";
// Zone letters are marked in a table of this many entries from "A" up.
constexpr int kZoneMarks = 100;

void debugOutput(const char *text) {
    if (IODebugMode())
        ServerServices().DebugOutput(text);
}

std::vector<pxFloorScheduleRecord> floorSchedulesOf(const std::string &hash) {
    return RowsWhere<pxFloorSchedule, pxFloorScheduleRecord>({{pxFloorScheduleRecord::Index("Hash Number"), hash}});
}

// Floor schedules name their door in "APName", so callers pass that field to look up the "Door" of
// the interval rows.
std::vector<pxAccessIntervalRecord> accessIntervalsOf(const std::string &door) {
    return RowsWhere<pxAccessInterval, pxAccessIntervalRecord>({{pxAccessIntervalRecord::Index("Door"), door}});
}

// Keeps the order of first appearance, which becomes the order of the letters in a point's line.
// Empty names are dropped.
void addOnce(std::vector<std::string> &list, const std::string &name) {
    if (!name.empty() && std::find(list.begin(), list.end(), name) == list.end())
        list.push_back(name);
}

} // namespace

void IOElevator::SendPanelOptions() {
    pxAPM4420kRecord row;
    if (!FindApm4420kRow(name(), networkName(), row))
        return;
    // Both times go in one line, so both must be set: 5 and 30 at address 3 give "A 03-P;05,30".
    if (*row.Text("Panic On Time") && *row.Text("Panic Timeout"))
        QueueCommand(PanelLine("A %02d-P;%02ld,%02ld", address(), FieldNumber(row.Text("Panic On Time")),
                               FieldNumber(row.Text("Panic Timeout"))));
    const std::string keypad = row.Text("Keypad Enabled");
    // A value other than exactly "Y" turns the keypad off; its zones below are sent just when it
    // is on.
    if (!keypad.empty())
        QueueCommand(PanelLine(keypad == "Y" ? "K %02d-E;N" : "K %02d-E;F", address()));
    if (const std::string schedule = row.Text("Keypad Time Schedule"); !schedule.empty() && keypad == "Y")
        QueueCommand(PanelLine("K %02d-T;%s", address(), keypadLetters(schedule).c_str()));
    if (*row.Text("Floor Pulse Time"))
        QueueCommand(PanelLine("E %02d-A;*:%s", address(), row.Text("Floor Pulse Time")));
    if (!*row.Text("Supervised"))
        return;
    // Bit 0 supervises input 1, bit 1 input 2.
    const long supervised = FieldNumber(row.Text("Supervised"));
    // An empty field was dealt with above, so a 0 here does send both lines, each with U. A 2
    // gives "1:U" and "2:S".
    if (supervised < 0 || supervised > 3)
        return;
    QueueCommand(PanelLine((supervised & 1) ? "I %02d-V;1:S" : "I %02d-V;1:U", address()));
    QueueCommand(PanelLine((supervised & 2) ? "I %02d-V;2:S" : "I %02d-V;2:U", address()));
}

std::string IOElevator::keypadLetters(const std::string &schedule) const {
    const ApmZones zones(name(), networkName());
    std::string letters;
    // An interval without a letter for this APM adds nothing, so the result can be shorter than
    // the schedule, or empty.
    for (const std::string &interval : ScheduleIntervalNames(schedule))
        if (const char letter = zones.LetterOf('1', interval))
            letters += letter;
    return letters;
}

void IOElevator::LoadPointSchedules(bool skipEmpty) {
    debugOutput("Load Point Schedules Start\r\n");
    // The zones go first because the point lines below refer to them by letter. They are sent
    // before the enabled test, the point lines after it.
    SendScheduleZones(0, {}, skipEmpty);
    if (!enabled())
        return;
    ServerServices().SetProgressText(kLoadingPointSchedules);
    const ApmZones zones(name(), networkName());
    ScheduleIntervals schedules;
    std::vector<std::string> lines;
    for (const pxPointRecord &row : PointRowsOf(name(), networkName())) {
        const int point = static_cast<int>(FieldNumber(row.Text("Address")));
        if (point == 9)
            continue;
        // Interval names are gathered instead of letters because the point's own schedule and the
        // door's zones can share an interval, and addOnce then keeps one. They become letters at
        // the end.
        std::vector<std::string> names;
        if (const std::string schedule = row.Text("Time Schedule"); !schedule.empty())
            for (const std::string &interval : schedules.Of(schedule))
                addOnce(names, interval);
        // A door's lock output also follows the door's unlock zones.
        if (point == kFirstDoor || point == 302) {
            addOnce(names, zones.IntervalOf('1', 'J'));
            addOnce(names, zones.IntervalOf('1', 'K'));
        } else if (point == 303) {
            addOnce(names, zones.IntervalOf('1', 'I'));
        } else if (point == kSecondDoor) {
            addOnce(names, zones.IntervalOf('2', 'J'));
            addOnce(names, zones.IntervalOf('2', 'K'));
        }
        // A door's point is sent as its lock output: the first door as 302, the second as 304.
        const int number = point == kFirstDoor ? 302 : point == kSecondDoor ? 304 : point;
        std::string letters;
        for (const std::string &interval : names)
            if (const char letter = zones.LetterOf('1', interval))
                letters += letter;
        // 101-199 are inputs and 301-368 outputs; a row with another address gets no line. A point
        // without letters still gets one, with nothing after the colon.
        if (number >= 101 && number <= 199)
            lines.push_back(PanelLine("I %02d-T;%03d:%s", address(), InputNumber(number), letters.c_str()));
        else if (number >= 301 && number <= kLastFloorPoint)
            lines.push_back(PanelLine("O %02d-T;%03d:%s", address(), OutputNumber(number), letters.c_str()));
    }
    // Every point gets its line, however many rows the APM has.
    QueueReversed(lines);
    ServerServices().SetProgressText({});
    debugOutput("Load Point Schedules End\r\n");
}

void IOElevator::LoadIntervalsAndGroups(bool skipEmpty) {
    debugOutput("Load Intervals And Groups Start\r\n");
    // Read anew and not taken from hashes_, so groups added since the elevator was made are
    // included.
    const std::vector<std::string> hashes = readFloorGroupHashes();
    if (hashes.empty())
        return;
    std::array<bool, kZoneMarks> marked{};
    std::vector<pxAccessIntervalRecord> kept;
    for (const std::string &hash : hashes)
        for (const pxFloorScheduleRecord &schedule : floorSchedulesOf(hash))
            for (const pxAccessIntervalRecord &interval : accessIntervalsOf(schedule.Text("APName"))) {
                const char zone = interval.Text("APM Zone")[0];
                // 'A' is 0 and 'a' is 32. An empty field gives 0 - 65 = -65, which the range test
                // below catches before it can index the table.
                const int mark = zone - 'A';
                if (mark < 0 || mark >= kZoneMarks) {
                    ServerNotices::Log(apmName_ + ": access interval \"" + interval.Text("Time Interval") +
                                       "\" of \"" + interval.Text("Door") + "\" has no zone letter; not sent");
                    continue;
                }
                // The first interval met with a letter stands for it; a later one with the same
                // letter is not sent, whatever its name.
                if (!marked[mark]) {
                    marked[mark] = true;
                    kept.push_back(interval);
                }
            }
    // Sent after the gathering is complete and before the floor schedules, whose lines name these
    // zones by letter.
    for (const pxAccessIntervalRecord &interval : kept)
        SendZone(kFirstDoor, interval.Text("APM Zone")[0], interval.Text("Time Interval"), skipEmpty);
    for (const std::string &hash : hashes) {
        // The floors belong to the group, so one mask serves its schedules and the member tables
        // are read once per group.
        const std::string mask = floorMask(hash);
        for (const pxFloorScheduleRecord &schedule : floorSchedulesOf(hash)) {
            const long id = FieldNumber(schedule.Text("ID"));
            const char letter = ScheduleLetter(static_cast<int>(id));
            if (!letter) {
                ServerNotices::Log(apmName_ + ": floor schedule \"" + schedule.Text("Schedule") + "\" of \"" +
                                   schedule.Text("APName") + "\" has ID " + std::to_string(id) +
                                   ", beyond the panel's 0-31; not sent");
                continue;
            }
            // ID 2 with zones A and C and floor 1 alone, at address 3, gives "E
            // 03-B;C:AC:128,000,000,000,000,000,000,000".
            QueueCommand(PanelLine("E %02d-B;%c:%s:%s", address(), letter, floorZoneLetters(schedule).c_str(),
                                   mask.c_str()));
        }
    }
    debugOutput("Load Intervals And Groups End\r\n");
}

std::string IOElevator::floorMask(const std::string &hash) const {
    std::array<unsigned, kFloorMaskBytes> bytes{};
    pxPointGroupType groups;
    pxPointGroupTypeRecord group;
    // When no group has this hash the bytes stay zero, and the mask still has its eight numbers.
    if (groups.FindWhere(group, {{pxPointGroupTypeRecord::Index("Hash Number"), hash}})) {
        const pxConditions members{{pxPointGroupRecord::Index("Name"), group.Text("Name")},
                                   {pxPointGroupRecord::Index("Network"), group.Text("Network")},
                                   {pxPointGroupRecord::Index("APM"), group.Text("APM")}};
        for (const pxPointGroupRecord &member : RowsWhere<pxPointGroup, pxPointGroupRecord>(members)) {
            pxPointRecord point;
            if (!FindPointRow(member.Text("Point"), member.Text("APM"), member.Text("Network"), point) ||
                std::string(point.Text("Type")) != "Output")
                continue;
            const long number = FieldNumber(point.Text("Address"));
            if (number < kFirstFloorPoint || number > kLastFloorPoint)
                continue;
            const int floor = static_cast<int>(number - kFirstFloorPoint);
            // The highest bit is the lowest floor of a byte. Point 305 is floor index 0 and sets
            // 128 in the first byte; 314 is index 9 and sets 64 in the second; 368 is index 63 and
            // sets 1 in the last. A point listed twice changes nothing.
            bytes[floor / 8] |= 0x80u >> (floor % 8);
        }
    }
    return PanelLine("%03u,%03u,%03u,%03u,%03u,%03u,%03u,%03u", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                     bytes[5], bytes[6], bytes[7]);
}

// Joins two lists by interval name: the schedule gives the order, the door's rows give the
// letters. An interval the door does not have is left out.
std::string IOElevator::floorZoneLetters(const pxFloorScheduleRecord &row) const {
    const std::vector<pxAccessIntervalRecord> intervals = accessIntervalsOf(row.Text("APName"));
    std::string letters;
    for (const std::string &name : ScheduleIntervalNames(row.Text("Schedule")))
        for (const pxAccessIntervalRecord &interval : intervals)
            if (name == interval.Text("Time Interval")) {
                letters += interval.Text("APM Zone");
                // One letter per name, even if the door has two rows for the interval.
                break;
            }
    return letters;
}

void IOElevator::CommitFloorSchedules() {
    pxFloorSchedule table;
    // A stored row has state "2", which none of the three searches asks for, so it is not handled
    // twice in one run.
    for (const std::string &hash : readFloorGroupHashes())
        for (const char *state : {"3", "4", "5"}) {
            // A snapshot: a row whose write fails is logged once and never taken again.
            const auto rows = RowsWhere<pxFloorSchedule, pxFloorScheduleRecord>(
                {{pxFloorScheduleRecord::Index("Hash Number"), hash}, {pxFloorScheduleRecord::Index("ModState"), state}});
            for (pxFloorScheduleRecord row : rows) {
                const bool done = std::string(state) == "4" ? table.Delete(row) : table.Modify(row, [](pxRecord &r) {
                    pxSetText(r, pxFloorScheduleRecord::Index("ModState"), "2");
                    return true;
                });
                if (!done)
                    ServerNotices::Log(apmName_ + ": floor schedule \"" + row.Text("Schedule") + "\" of \"" +
                                       row.Text("APName") + "\" cannot be stored (ModState " + state + ")");
            }
        }
}

} // namespace orvessa
