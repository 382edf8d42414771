/*
 * Turns a panel's event lines into point states, card events and posted exceptions, and builds the
 * panel's option list and zone "I" from its rows and schedules. A line passes one address check,
 * is dispatched on its first character, and goes to a reader that either notifies a point or
 * reports the line under an exception code. Input and door contact readers share one helper that
 * sets a state or reports a missing point. The card reader takes its text limit, reason table and
 * switches as a parameter, so a derived class can reuse it with other rules.
 */
#include "ioserver/panels/apm4410.h"

#include "ioserver/panels/apm_event_lines.h"
#include "ioserver/networks/network.h"
#include "ioserver/panels/panel_rows.h"

namespace orvessa {

namespace {

constexpr std::size_t kCardText4410 = 9;
constexpr int kZoneIPoint = 303;

constexpr IOApm4410::Reason kReasons4410[] = {
    {"TZ", 2054}, // time schedule
    {"PB", 2055}, // pass-back
    {"B#", 2056}, // card number invalid
    {"SC", 2052}, // site code
    {"KP", 2053}, // PIN
};
constexpr int kDuress = 2049;

// Matches the text anywhere in the line and is case-sensitive.
bool holds(const std::string &line, const char *text) { return line.find(text) != std::string::npos; }

} // namespace

IOApm4410::IOApm4410(IONetwork &network, const std::string &name, bool flag) : IOApm(network, name, flag) {}

IOApm4410::~IOApm4410() = default;

// Each flag brings its own leading comma, so the result can be appended as it stands: egress with
// no exit keypad gives ",1,4". With no flag set the result is empty, and the caller decides what
// stands for that.
std::string IOApm4410::OptionFlags::Text() const {
    std::string text;
    if (egress)
        text += ",1";
    if (deniedDoor)
        text += ",2";
    if (antiPassback)
        text += ",3";
    if (noExitKeypad)
        text += ",4";
    return text;
}

IOApm4410::OptionFlags IOApm4410::ReadOptionFlags(const std::string &egress, const std::string &exitKeypad) {
    pxAPMRecord row;
    // Must come before antiPassback() is read below, so that the flag reflects the row. Without a
    // row the APM keeps the value it had; with one, anything but exactly "Y" turns it off.
    if (FindApmRow(name(), networkName(), row))
        setAntiPassback(std::string(row.Text("Anti Passback")) == "Y");
    OptionFlags flags;
    flags.egress = egress == "Y";
    flags.deniedDoor = ApmHasDeniedDoor(name(), networkName());
    flags.antiPassback = antiPassback();
    flags.noExitKeypad = exitKeypad == "N";
    return flags;
}

void IOApm4410::AppendOptions(std::string &options) {
    pxAPM4410Record row;
    if (!FindApm4410Row(name(), networkName(), row))
        return;
    const std::string flags = ReadOptionFlags(row.Text("Egress"), row.Text("Exit Keypad")).Text();
    options += flags.empty() ? "," : flags;
}

void IOApm4410::SendScheduleZones(int pointAddress, const std::string &schedule, bool skipEmpty) {
    if (pointAddress != kZoneIPoint)
        return;
    const std::vector<std::string> intervals = ScheduleIntervalNames(schedule);
    // A schedule without intervals still reaches SendZone, as an empty name together with
    // skipEmpty, instead of ending here.
    SendZone(kFirstDoor, 'I', intervals.empty() ? std::string() : intervals[0], skipEmpty);
}

bool IOApm4410::TakesLineFrom(int panelAddress) {
    // A line from below the APM's address is another panel's.
    if (panelAddress < address())
        return false;
    // The timer restarts only for accepted lines. ProcessEvent calls this once per line, and the
    // grammar readers do not call it again.
    RestartCheckTimer();
    return true;
}

void IOApm4410::ProcessEvent(int panelAddress, const std::string &line, timedate::Seconds time) {
    if (TakesLineFrom(panelAddress))
        ReadEvent4410(panelAddress, line, time);
}

void IOApm4410::ReadEvent4410(int panelAddress, const std::string &line, timedate::Seconds time) {
    // An empty line has no first character, so it is mapped to '\0' and ends in the default case
    // as a bad message.
    switch (line.empty() ? '\0' : line[0]) {
    case ' ':
    case 'X': ReadCardRead(panelAddress, line, time, {kCardText4410, kReasons4410, false, false}); break;
    case '#': readInput(line, time); break;
    case 'D': ReadDoorContact(panelAddress, line, time); break;
    case '&':
    case 'R': postApmException(kRestarted, "<System>", {}, 0, time); break;
    case 'L': readLoop(line, time); break;
    default: ReportLine(kBadMessage, line, time); break;
    }
}

void IOApm4410::ReadCardRead(int panelAddress, const std::string &line, timedate::Seconds time,
                             const CardGrammar &grammar) {
    const int door = DoorIndex(panelAddress);
    if (door != kFirstDoor && door != kSecondDoor) {
        ReportLine(kBadMessage, line, time);
        return;
    }
    IOPoint *point = PointAt(door);
    // Without pointFirst, a malformed line for a missing point is reported as malformed, because
    // the point is then tested only after the line is read.
    if (grammar.pointFirst && !point) {
        ReportLine(kNoSuchPoint, line, time);
        return;
    }
    const std::optional<CardReadLine> read = ReadCardLine(line, grammar.maxText);
    if (!read) {
        ReportLine(kBadMessage, line, time);
        return;
    }
    // The code is a sum. An accepted read at an exit reader gives 1024 + 2048 = 3072, and one
    // refused for "PB" gives 1024 + 2055 = 3079. A reason that is not in the grammar's table adds
    // nothing.
    int code = read->exit ? kExitReader : 0;
    if (read->mark != '*') {
        code += kValidAccess;
    } else if (read->reason[0] == '*') {
        code += kDuress;
    } else {
        for (const Reason &reason : grammar.reasons)
            if (read->reason == reason.text)
                code += reason.code;
    }
    std::string text = read->text;
    if (grammar.dropTagged && holds(text, "<") && holds(text, ">"))
        text.clear();
    // Grammars without pointFirst get here with the point untested, and the call below
    // dereferences it.
    if (!point) {
        ReportLine(kNoSuchPoint, line, time);
        return;
    }
    point->CardEvent(door, code, read->card, text, time);
}

void IOApm4410::readInput(const std::string &line, timedate::Seconds time) {
    // The input number is the digit in character 2.
    const int digit = line.size() >= 2 && line[1] >= '0' && line[1] <= '9' ? line[1] - '0' : -1;
    // A missing or non-digit character becomes -1, which the range test below rejects just like an
    // address outside 101 to 199.
    const int input = digit < 0 ? -1 : InputAddress(digit);
    if (input < 101 || input > 199) {
        ReportLine(kBadMessage, line, time);
        return;
    }
    // "NORMAL" is tested first, so a line holding both words sets state 1.
    if (holds(line, "NORMAL"))
        SetPointState(input, 1, line, time);
    else if (holds(line, "ALARM"))
        SetPointState(input, 2, line, time);
    else
        ReportLine(kBadMessage, line, time);
}

void IOApm4410::ReadDoorContact(int panelAddress, const std::string &line, timedate::Seconds time) {
    // The contact of the first door is input 1, of the second input 2.
    const int input = InputAddress(DoorIndex(panelAddress) - 19);
    if (holds(line, "CLOSED"))
        SetPointState(input, 1, line, time);
    else if (holds(line, "OPEN"))
        SetPointState(input, 2, line, time);
    else
        ReportLine(kBadMessage, line, time);
}

// Failure and recovery are handled alike: either one only asks an active network for a check, and
// no exception is posted for it.
void IOApm4410::readLoop(const std::string &line, timedate::Seconds time) {
    if (!holds(line, "FAIL") && !holds(line, "RESTORED")) {
        ReportLine(kBadMessage, line, time);
        return;
    }
    // The panels report their loop: the network checks the line itself.
    if (network() && network()->networkActive())
        network()->SendCheck();
}

void IOApm4410::SetPointState(int address, int state, const std::string &line, timedate::Seconds time) {
    if (IOPoint *point = PointAt(address))
        point->SetState(address, state, time);
    else
        ReportLine(kNoSuchPoint, line, time);
}

void IOApm4410::ReportLine(int code, const std::string &line, timedate::Seconds time) {
    postApmException(code, "<System>", line, 0, time);
}

} // namespace orvessa
