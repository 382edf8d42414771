// What a 4420p keeps of the schedules and its own settings: the zone table, a zone-letter list
// per input and output number, and the modules, panic times, keypad and input supervision of
// its model row. Every download is rebuilt from the tables.
#include "ioserver/points/access_point.h"
#include "ioserver/panels/apm4420p.h"

#include "ioserver/app/io_server_services.h"
#include "ioserver/publishing/services.h"
#include "ioserver/panels/panel_line.h"
#include "ioserver/panels/panel_rows.h"
#include "ioserver/schedules/schedule_rows.h"

namespace orvessa {

namespace {

constexpr const char *kLoadingSchedules = "Loading Time Schedules";
constexpr const char *kLoadingPointSchedules = "Loading Point Schedules";
constexpr std::size_t kMaxScheduleLines = 200;
constexpr int kMaxOutput = 68;

void debugOutput(const char *text) {
    if (IODebugMode())
        ServerServices().DebugOutput(text);
}

} // namespace

// A marked row goes only if TakeChangedZone yields it, even with all set; all adds the unmarked
// rows as they were read.
void IOApm4420p::sendChangedZones(bool all, bool skipEmpty) {
    for (const pxAPMZoneRecord &row : ApmZoneRows(name(), networkName())) {
        const std::string modified = row.Text("Modified");
        if (modified == "Y" || modified == "D") {
            // Sent as it stands once marked, so a change made meanwhile is the one that goes.
            if (const std::optional<pxAPMZoneRecord> taken = TakeChangedZone(row))
                SendZoneRow(*taken, skipEmpty);
        } else if (all) {
            SendZoneRow(row, skipEmpty);
        }
    }
}

// Models before APM_4420P take the 4420e path, which sends zones for APM_4420E alone. From
// APM_4420P on, a call with neither point nor schedule sends the whole table; naming either one
// limits it to the marked rows, though not to that point or schedule.
void IOApm4420p::SendScheduleZones(int pointAddress, const std::string &schedule, bool skipEmpty) {
    if (model() < APM_4420P) {
        IOApm4420e::SendScheduleZones(pointAddress, schedule, skipEmpty);
        return;
    }
    if (!enabled())
        return;
    debugOutput("Load Intervals End\r\n");
    ServerServices().SetProgressText(kLoadingSchedules);
    sendChangedZones(pointAddress == 0 && schedule.empty(), skipEmpty);
    ServerServices().SetProgressText({});
    debugOutput("Load Intervals End\r\n");
}

// Sends the rows whatever their mark, without taking it; models before APM_4420P only have their
// doors load intervals.
void IOApm4420p::SendZoneTable(bool skipEmpty) {
    if (!enabled())
        return;
    ServerServices().SetProgressText(kLoadingSchedules);
    if (model() >= APM_4420P)
        for (const pxAPMZoneRecord &row : ApmZoneRows(name(), networkName()))
            SendZoneRow(row, skipEmpty);
    for (const int door : {kFirstDoor, kSecondDoor})
        if (auto *point = dynamic_cast<IOAccessPoint *>(PointAt(door)))
            point->LoadIntervals();
    ServerServices().SetProgressText({});
}

// Zones first, then the lists that name them by letter.
void IOApm4420p::ReloadTimeSchedules() {
    SendZoneTable(false);
    SendPointSchedules();
}

// Sends one letter list per input or output and a second for each door's contact. Points that are
// neither doors nor within 101 to 199 or 301 to 368 are passed over without being counted. Unlike
// the 4420e's version it sends no lines to clear unused numbers.
void IOApm4420p::SendPointSchedules() {
    if (!enabled())
        return;
    debugOutput("Load Point Schedules Start\r\n");
    ServerServices().SetProgressText(kLoadingPointSchedules);
    const ApmZones zones(name(), networkName());
    ScheduleIntervals schedules;
    std::vector<std::string> lines;
    int leftOut = 0;
    // The limit counts lines, and a door needs two: with 199 lines gathered, its output line is
    // the 200th and its contact line is left out and counted.
    const auto add = [&](std::string line) {
        if (lines.size() < kMaxScheduleLines)
            lines.push_back(std::move(line));
        else
            ++leftOut;
    };
    for (const pxPointRecord &row : PointRowsOf(name(), networkName())) {
        const int point = static_cast<int>(FieldNumber(row.Text("Address")));
        // Doors are known by their lock outputs, 1 and 3.
        const int number = point == kFirstDoor ? 301 : point == kSecondDoor ? 303 : point;
        const bool input = number >= 101 && number <= 199;
        const bool output = number >= 301 && number <= 300 + kMaxOutput;
        if (!input && !output)
            continue;
        const char door = point == kSecondDoor ? '2' : '1';
        // Takes point, not number: a door passed as 301 or 303 would match no door address and
        // lose its contact schedule.
        const PointIntervals intervals = IntervalsOf(row, point, zones, schedules);
        const std::string letters = ZoneLetters(zones, intervals.own, door, false);
        if (input)
            add(PanelLine("I %02d-T;%03d:%s", address(), InputNumber(number), letters.c_str()));
        else
            add(PanelLine("O %02d-T;%03d:%s", address(), OutputNumber(number), letters.c_str()));
        // Contact letters keep I, J, K and S here, which the 4420e's contact lists drop.
        if (point == kFirstDoor || point == kSecondDoor)
            add(PanelLine("I %02d-T;%03d:%s", address(), point == kFirstDoor ? 1 : 2,
                          ZoneLetters(zones, intervals.contact, door, false).c_str()));
    }
    LogLeftOut(leftOut, "point schedules beyond the 200 of a download");
    QueueReversed(lines);
    ServerServices().SetProgressText({});
    debugOutput("Load Point Schedules End\r\n");
}

// Looks in the zones of door 1 alone; intervals without a zone there add no letter, so the result
// may be empty.
std::string IOApm4420p::keypadLetters(const std::string &schedule) const {
    const ApmZones zones(name(), networkName());
    std::string letters;
    for (const std::string &interval : ScheduleIntervalNames(schedule))
        if (const char letter = zones.LetterOf('1', interval))
            letters += letter;
    return letters;
}

// Sends the settings its model row holds and skips those left blank; without the row it queues
// nothing.
void IOApm4420p::SendModules() {
    pxAPM4420pRecord row;
    if (!FindModelRow(row))
        return;
    const std::string outputs = row.Text("Output Modules"), inputs = row.Text("Input Modules");
    // Either list brings the line, with the other left blank: outputs "A" alone at address 7 give
    // "M 07-I;2:A,3:".
    if (!outputs.empty() || !inputs.empty())
        QueueCommand(PanelLine("M %02d-I;2:%s,3:%s", address(), outputs.c_str(), inputs.c_str()));
    if (*row.Text("Panic On Time") && *row.Text("Panic Timeout"))
        QueuePanicTimes(row.Text("Panic On Time"), row.Text("Panic Timeout"));
    const std::string keypad = row.Text("Keypad Enabled");
    // "Y" sends N and other text F; a blank field sends no line.
    if (!keypad.empty())
        QueueCommand(PanelLine(keypad == "Y" ? "K %02d-E;N" : "K %02d-E;F", address()));
    if (const std::string schedule = row.Text("Keypad Time Schedule"); !schedule.empty() && keypad == "Y")
        QueueCommand(PanelLine("K %02d-T;%s", address(), keypadLetters(schedule).c_str()));
    if (*row.Text("Supervised"))
        sendSupervision(static_cast<int>(FieldNumber(row.Text("Supervised"))));
}

// Pads to two digits: "5" and "30" at address 7 give "A 07-P;05,30".
void IOApm4420p::QueuePanicTimes(const std::string &onTime, const std::string &timeout) {
    QueueCommand(
        PanelLine("A %02d-P;%02ld,%02ld", address(), FieldNumber(onTime.c_str()), FieldNumber(timeout.c_str())));
}

// Sends a line for each of the two inputs, so a cleared bit goes out as U and is not left out: 2
// gives "1:U" and "2:S". Values outside 0 to 3 send nothing.
void IOApm4420p::sendSupervision(int supervised) {
    // Bit 0 supervises input 1, bit 1 input 2.
    if (supervised < 0 || supervised > 3)
        return;
    QueueCommand(PanelLine((supervised & 1) ? "I %02d-V;1:S" : "I %02d-V;1:U", address()));
    QueueCommand(PanelLine((supervised & 2) ? "I %02d-V;2:S" : "I %02d-V;2:U", address()));
}

} // namespace orvessa
