/*
 * Adds setup lines, further zones, card downloads and more event reports to the 4410 handling.
 * Initialize queues the setup lines before the base initialization runs; the Send methods fetch
 * the model row and the Queue methods format its values, so a derived class can feed them from
 * another row. An event line gets one address check, is tried against the grammar here, and falls
 * through to the 4410 grammar when its first character is not known. Options and schedule zones
 * step back to the 4410 versions for a lower model.
 */
#include "ioserver/panels/apm4420.h"

#include "ioserver/panels/apm_event_lines.h"
#include "ioserver/app/io_server_services.h"
#include "ioserver/panels/panel_line.h"
#include "ioserver/panels/panel_rows.h"

namespace orvessa {

namespace {

constexpr std::size_t kCardText4420 = 12;
constexpr int kZoneIPoint = 302;
constexpr int kMinKeypadDigits = 3;
constexpr int kMaxKeypadDigits = 16;
constexpr int kBufferPerUnit = 200;
constexpr int kSecondsPerUnit = 5;
constexpr const char *kLoadingSchedules = "Loading Time Schedules";
constexpr const char *kInitializing = "Initializing APM";

// Holds the 4410 reasons under the same codes, plus "MA", "PA" and "LK". Every code is less than
// 1024 above 2048, so adding 1024 for an exit reader cannot run into another reason's code: "LK"
// is 2057 at an entry reader and 3081 at an exit reader.
constexpr IOApm4410::Reason kReasons4420[] = {
    {"MA", 2050}, // mask error
    {"PA", 2051}, // parity error
    {"TZ", 2054}, // time schedule
    {"PB", 2055}, // pass-back
    {"B#", 2056}, // card number invalid
    {"SC", 2052}, // site code
    {"KP", 2053}, // PIN
    {"LK", 2057}, // lock violation
};

bool holds(const std::string &line, const char *text) { return line.find(text) != std::string::npos; }

// Lets a schedule with too few intervals yield an empty name instead of an index past the end.
std::string nthOr(const std::vector<std::string> &names, std::size_t n) { return n < names.size() ? names[n] : std::string(); }

} // namespace

IOApm4420::IOApm4420(IONetwork &network, const std::string &name, bool flag) : IOApm4410(network, name, flag) {}

IOApm4420::~IOApm4420() = default;

void IOApm4420::Initialize() {
    pxAPMRecord row;
    // The row must be found before its fields are read, which the order of the tests ensures. Only
    // an APM marked "Y" under "Enabled" and "N" under "Initialized" goes further.
    if (!FindApmRow(name(), networkName(), row) || std::string(row.Text("Enabled")) != "Y" ||
        std::string(row.Text("Initialized")) != "N")
        return;
    ServerServices().SetProgressText(kInitializing);
    // These calls are virtual, so a later model's own versions run here. They come first to put
    // their lines ahead of the base initialization, which runs even when this block is skipped.
    if (model() > APM_4410 && enabled()) {
        SendCardFormat();
        SendOccupancy();
        SendKeypad();
    }
    IOApm::Initialize();
    ServerServices().SetProgressText({});
}

void IOApm4420::SendCardFormat() {
    pxAPM4420Record row;
    if (model() >= APM_4420 && FindApm4420Row(name(), networkName(), row))
        QueueCardFormat(row.Text("Card Format"));
}

void IOApm4420::SendOccupancy() {
    pxAPM4420Record row;
    // An empty maximum queues no line at all, and neither does a door count other than one.
    if (model() < APM_4420 || !FindApm4420Row(name(), networkName(), row) || doors() != 1 ||
        !*row.Text("Max Occupancy"))
        return;
    QueueOccupancy(row.Text("Max Occupancy Output"), std::string(row.Text("Disable Entry Head")) == "Y",
                   row.Text("Max Occupancy"), row.Text("Current Occupancy"));
}

void IOApm4420::SendKeypad() {
    pxAPM4420Record row;
    if (model() >= APM_4420 && FindApm4420Row(name(), networkName(), row))
        QueueKeypad(row.Text("Keypad Only"));
}

void IOApm4420::QueueCardFormat(const std::string &format) {
    if (!format.empty())
        QueueCommand(PanelLine("F %02d-%s", address(), format.c_str()));
}

void IOApm4420::QueueKeypad(const std::string &keypadOnly) {
    const long digits = FieldNumber(keypadOnly.c_str());
    // Both bounds are included: 3 and 16 are sent, while 2 and 17 queue nothing.
    if (digits >= kMinKeypadDigits && digits <= kMaxKeypadDigits)
        QueueCommand(PanelLine("K %02d-%ld", address(), digits));
}

void IOApm4420::QueueOccupancy(const std::string &output, bool entryHeadDisabled, const std::string &limit,
                               const std::string &current) {
    // Address 5, output "2", a disabled entry head, limit 40 and current count 7 give "L
    // 05-2X,40,7".
    QueueCommand(PanelLine("L %02d-%s%s,%s,%s", address(), output.c_str(), entryHeadDisabled ? "X" : "",
                           limit.c_str(), current.c_str()));
}

std::string IOApm4420::BufferOptions(const std::string &eventBuffer, const std::string &duplicateTimeout) {
    // The divisions drop the remainder: a buffer of 500 gives ",7:2" and a timeout of 30 gives
    // ",8:6".
    std::string options;
    if (const long buffer = FieldNumber(eventBuffer.c_str()))
        options += ",7:" + std::to_string(buffer / kBufferPerUnit);
    if (const long timeout = FieldNumber(duplicateTimeout.c_str()))
        options += ",8:" + std::to_string(timeout / kSecondsPerUnit);
    return options;
}

void IOApm4420::AppendOptions(std::string &options) {
    if (model() < APM_4420) {
        IOApm4410::AppendOptions(options);
        return;
    }
    pxAPM4420Record row;
    if (!FindApm4420Row(name(), networkName(), row)) {
        // With no model row there is nothing to refresh the flag from here, so the value the APM
        // already holds is used, and the closing ",9" is still added.
        if (antiPassback())
            options += ",3";
        options += ",9";
        return;
    }
    // The 4410 list puts "," in place of an empty flag text; here that is not needed, since ",9"
    // always follows. Egress alone with buffer 1000 and timeout 30 gives ",1,7:5,8:6,9".
    options += ReadOptionFlags(row.Text("Egress"), row.Text("Exit Keypad")).Text();
    options += BufferOptions(row.Text("Event Buffer Size"), row.Text("Duplicate Timeout"));
    options += ",9";
}

void IOApm4420::DownloadCardOf(int doorPoint, const std::string &card, const pxCardRecord &row, char letter) {
    // With more than one door the row's override is left out of the line. On a one-door APM, card
    // 1234 with letter J at door address 5 becomes "U 05-P1234;J".
    const bool overrides = doors() == 1 && std::string(row.Text("Override AntiPassback")) == "Y";
    // Reported when refused, as the 4410's card lines are: a card the panel did not take
    // would otherwise count as loaded.
    QueueRejectable(PanelLine("U %02d-%s%s;%c", DoorAddress(doorPoint), overrides ? "P" : "", card.c_str(), letter));
}

void IOApm4420::SendScheduleZones(int pointAddress, const std::string &schedule, bool skipEmpty) {
    if (model() < APM_4420) {
        IOApm4410::SendScheduleZones(pointAddress, schedule, skipEmpty);
        return;
    }
    // Other points leave before the schedule is looked up or the progress text is touched.
    if (pointAddress != kFirstDoor && pointAddress != kZoneIPoint)
        return;
    const std::vector<std::string> intervals = ScheduleIntervalNames(schedule);
    ServerServices().SetProgressText(kLoadingSchedules);
    if (pointAddress == kFirstDoor) {
        // A schedule with a single interval fills "J" and passes an empty name for "K". Zone "I"
        // below is also sent under the first door, although its schedule belongs to point 302.
        SendZone(kFirstDoor, 'J', nthOr(intervals, 0), skipEmpty);
        SendZone(kFirstDoor, 'K', nthOr(intervals, 1), skipEmpty);
    } else {
        SendZone(kFirstDoor, 'I', nthOr(intervals, 0), skipEmpty);
    }
    ServerServices().SetProgressText({});
}

void IOApm4420::ProcessEvent(int panelAddress, const std::string &line, timedate::Seconds time) {
    // Does not go through the 4410 ProcessEvent, which would read the line with the 4410 grammar
    // and restart the timer a second time.
    if (TakesLineFrom(panelAddress))
        ReadEvent4420(panelAddress, line, time);
}

void IOApm4420::ReadEvent4420(int panelAddress, const std::string &line, timedate::Seconds time) {
    switch (line.empty() ? '\0' : line[0]) {
    case ' ':
    // Unlike the 4410 call, this one reports a missing door point before reading the line, and
    // empties a text that holds both "<" and ">". The card event is still sent with that empty
    // text.
    case 'X': ReadCardRead(panelAddress, line, time, {kCardText4420, kReasons4420, true, true}); break;
    case 'A': readReport(line, time, "POWER LOSS", kPowerFail, "POWER RESTORED", kPowerNormal); break;
    case 'B': readReport(line, time, "LOW", kBatteryLow, "NORMAL", kBatteryNormal); break;
    case 'D': ReadDoorContact(panelAddress, line, time); break;
    case 'M': readMemory(line, time); break;
    case 'T': readTamper(line, time); break;
    // Inputs ('#'), restarts ('&', 'R') and loop reports ('L') are read there, and what that
    // grammar does not know either ends as a bad message.
    default: ReadEvent4410(panelAddress, line, time); break;
    }
}

// The first text wins if a line holds both. A recognized report is posted without its line; an
// unrecognized one is posted with it.
void IOApm4420::readReport(const std::string &line, timedate::Seconds time, const char *first, int firstCode,
                           const char *second, int secondCode) {
    if (holds(line, first))
        postApmException(firstCode, "<Default>", {}, 0, time);
    else if (holds(line, second))
        postApmException(secondCode, "<Default>", {}, 0, time);
    else
        ReportLine(kBadMessage, line, time);
}

void IOApm4420::readMemory(const std::string &line, timedate::Seconds time) {
    const int digit = MemoryErrorDigit(line);
    // Digits 0 to 8 map to codes 283 to 291, so digit 3 is posted as 286. A negative result or a 9
    // is posted as a bad message, and either way the line goes along.
    ReportLine(digit >= 0 && digit <= 8 ? kFirstMemoryError + digit : kBadMessage, line, time);
}

void IOApm4420::readTamper(const std::string &line, timedate::Seconds time) {
    if (holds(line, "NORMAL"))
        SetPointState(kTamperInput, 1, line, time);
    else if (holds(line, "ALARM"))
        SetPointState(kTamperInput, 2, line, time);
    else
        ReportLine(kBadMessage, line, time);
}

} // namespace orvessa
