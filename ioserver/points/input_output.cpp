/*
 * Carries panel reports, schedule changes and commands for inputs and outputs into the point rows,
 * and publishes the result. A point works from two rows: the common one reread by readRow, which
 * holds the current state, and its own input or output row, which holds the exceptions and module
 * strings. Reports arrive in SetState; HandleCommand goes the other way for outputs and sends the
 * command to the panel. Initialize and Modified send a point's settings to the panel and mark it
 * loaded.
 */
#include "ioserver/points/input_output.h"

#include "ioserver/panels/apm.h"
#include "ioserver/panels/panel_line.h"
#include "ioserver/panels/panel_rows.h"
#include "ioserver/publishing/notices.h"
#include "platform/ini/ini.h"

#include <cctype>
#include <vector>

namespace orvessa {

namespace {

constexpr int kInputKind = 1;
constexpr int kOutputKind = 2;

template <class Row> void setKey(Row &row, const std::string &name, const std::string &apm, const std::string &network) {
    row.SetText("Name", name);
    row.SetText("Network", network);
    row.SetText("APM", apm);
}

// InputOutputModelCode gives 3, 4 or 5 for the 4420 types it knows and 1 for the rest, so a point
// on another type of panel is not asked for its state.
bool queriesState(int model) { return model >= 3 && model <= 6; }

} // namespace

// The type must match exactly: "4420k" gives 5, while "4420K", an unlisted type or a missing APM
// row gives 1.
int InputOutputModelCode(const std::string &apm, const std::string &network) {
    pxAPMRecord row;
    if (!FindApmRow(apm, network, row))
        return 1;
    const std::string type = row.Text("Type");
    if (type == "4420e")
        return 3;
    if (type == "4420p")
        return 4;
    if (type == "4420k")
        return 5;
    return 1;
}

// --- input

IOInputPoint::IOInputPoint(IOApm &apm, const std::string &name, int address, bool)
    : IOPoint(apm, name, address, true) {
    getStates_ = ini::profileInt("IOServer", "GetInputPointStates", 1) != 0;
    if (readInputRow() && readRow())
        setModelCode(InputOutputModelCode(apm.name(), networkName()));
}

// input_ is replaced only when the row is found; after a failed read the values read before stay
// in use.
bool IOInputPoint::readInputRow() {
    pxInputPointRecord row;
    setKey(row, name(), apm().name(), networkName());
    if (!pxInputPoint().Find(row))
        return false;
    input_ = row;
    return true;
}

// Publishes only a real change: a missing row or a state already stored ends it without a write or
// a notice.
void IOInputPoint::changeState(int state) {
    if (!readRow() || currentState() == state)
        return;
    writeFields({{"Current State", std::to_string(state)}});
    postStateChange();
}

void IOInputPoint::OnScheduleChange(bool active) { changeState(active ? STATE_OPEN : STATE_CLOSED); }

void IOInputPoint::Initialize(bool) {
    if (!readRow())
        return;
    setScheduleName(row().Text("Time Schedule"));
    // State 0 is neither closed (1) nor open (2), so SetMode leaves the input alone until a report
    // or a schedule change gives it one of them.
    writeFields({{"Current State", "0"}, {"Initialized", "Y"}, {"Modified", "N"}});
    if (!scheduleName().empty())
        apm().SendScheduleZones(address(), scheduleName(), false);
    setLoaded(true);
}

void IOInputPoint::Modified(bool) {
    if (!readRow())
        return;
    writeFields({{"Initialized", "Y"}, {"Modified", "N"}});
    setLoaded(true);
}

void IOInputPoint::RequestState() {
    if (getStates_ && queriesState(modelCode()))
        apm().QueryInput(address());
}

void IOInputPoint::SetMode(bool active) {
    if (!readRow())
        return;
    const int state = currentState();
    if (active && state == STATE_CLOSED)
        changeState(STATE_OPEN);
    else if (!active && state == STATE_OPEN)
        changeState(STATE_CLOSED);
}

// Arming ends a shunt and disarming starts one, each only on an enabled input that is not already
// so. When nothing has to change the command still ends here and is not passed on to IOPoint.
void IOInputPoint::HandleCommand(const std::string &target, const NMessage &message) {
    if (!targetsThis(target))
        return;
    readInputRow();
    readRow();
    switch (message.code) {
    case STATE_ARMED:
    case PCMD_SHUNTOFF:
        if (shunted() && enabled())
            Shunt(false);
        break;
    case STATE_DISARMED:
    case PCMD_SHUNTON:
        if (!shunted() && enabled())
            Shunt(true);
        break;
    default: IOPoint::HandleCommand(target, message); break;
    }
}

void IOInputPoint::SetState(int address, int code, timedate::Seconds time) {
    if (address != this->address())
        return;
    CountDebugMessage("Input Point Message");
    const NMessage message(code, kInputKind, time, 0);
    // Other codes, or a missing point row, write nothing and raise no exception, but the notice at
    // the end still goes out.
    if ((code == STATE_CLOSED || code == STATE_OPEN) && readRow()) {
        writeFields({{"Current State", std::to_string(code)}});
        // Read after the state is written and before the exceptions and strings are used, so that
        // edits made since the last report count.
        readInputRow();
        // The input's time schedule marks when its alarms are not reported.
        if (!isTimeScheduleActive(row().Text("Time Schedule"), time) && !shunted()) {
            // The state is stored by now; an active schedule or a shunt holds back just the
            // exception and the module.
            const bool open = code == STATE_OPEN;
            postException(open ? input_.Text("Open Exception") : input_.Text("Closed Exception"), message);
            const std::string module = open ? input_.Text("Open String") : input_.Text("Closed String");
            RunPointModule({.module = module,
                            .cardText = {},
                            .runningCardText = module,
                            .code = code,
                            .network = networkName(),
                            .apm = apm().name(),
                            .point = name(),
                            .extra = message.text});
        }
    }
    postStateChange();
}

// --- output

IOOutputPoint::IOOutputPoint(IOApm &apm, const std::string &name, int address, bool)
    : IOPoint(apm, name, address, true) {
    getStates_ = ini::profileInt("IOServer", "GetInputPointStates", 1);
    if (readOutputRow() && readRow())
        setModelCode(InputOutputModelCode(apm.name(), networkName()));
}

bool IOOutputPoint::readOutputRow() {
    pxOutputPointRecord row;
    setKey(row, name(), apm().name(), networkName());
    if (!pxOutputPoint().Find(row))
        return false;
    output_ = row;
    return true;
}

void IOOutputPoint::changeState(int state) {
    if (!readRow() || currentState() == state)
        return;
    writeFields({{"Current State", std::to_string(state)}});
    postStateChange();
}

// With the setting at 0 RequestState asks nothing and the schedule sets the stored state. With any
// other value the schedule leaves it alone.
void IOOutputPoint::OnScheduleChange(bool active) {
    if (getStates_ == 0)
        changeState(active ? STATE_OPEN : STATE_CLOSED);
}

// Resets the stored state to closed, then sends the interlocks and, when the point has a schedule,
// its zones.
void IOOutputPoint::Initialize(bool) {
    if (!readRow())
        return;
    setScheduleName(row().Text("Time Schedule"));
    writeFields({{"Current State", "1"}, {"Initialized", "Y"}, {"Modified", "N"}});
    SendInterlocks();
    if (!scheduleName().empty())
        apm().SendScheduleZones(address(), scheduleName(), false);
    setLoaded(true);
}

// Unlike Initialize, this leaves the current state as it is, so editing an open output does not
// show it as closed.
void IOOutputPoint::Modified(bool) {
    if (!readRow())
        return;
    setScheduleName(row().Text("Time Schedule"));
    writeFields({{"Modified", "N"}});
    SendInterlocks();
    if (!scheduleName().empty())
        apm().SendScheduleZones(address(), scheduleName(), false);
    setLoaded(true);
}

void IOOutputPoint::RequestState() {
    if (getStates_ != 0 && queriesState(modelCode()))
        apm().QueryOutput(address());
}

// Changes the stored state and sends no command to the panel. A latched-off output counts as
// closed and a latched-on one as open; one already on the wanted side keeps its latch, and a
// pulsed state is left alone.
void IOOutputPoint::SetMode(bool active) {
    if (!readRow())
        return;
    const int state = currentState();
    if (active && (state == STATE_CLOSED || state == STATE_LATCHED_OFF))
        changeState(STATE_OPEN);
    else if (!active && (state == STATE_OPEN || state == STATE_LATCHED_ON))
        changeState(STATE_CLOSED);
}

void IOOutputPoint::runModule(pxOutputPointRecord::FieldName field, int code, const std::string &extra,
                              bool command) const {
    const std::string module = output_.Text(field);
    // A command runs its module only with both a module and a message text. Reports pass an empty
    // text on purpose, so the test must not apply to them.
    if (command && (module.empty() || extra.empty()))
        return;
    RunPointModule({.module = module,
                    .cardText = {},
                    .runningCardText = module,
                    .code = code,
                    .network = networkName(),
                    .apm = apm().name(),
                    .point = name(),
                    .extra = extra});
}

// A pulse is stored as closed but does not run the closed module, and a pulse report is stored as
// open without the open module. Latched codes are stored as they come. A code not listed writes
// nothing, yet is published like the others.
void IOOutputPoint::SetState(int address, int code, timedate::Seconds) {
    if (address != this->address() || !readRow())
        return;
    readOutputRow();
    switch (code) {
    case STATE_CLOSED:
    case STATE_PULSED:
        writeFields({{"Current State", "1"}});
        if (code == STATE_CLOSED && !shunted())
            runModule("Closed String", STATE_CLOSED, {}, false);
        break;
    case STATE_OPEN:
        writeFields({{"Current State", "2"}});
        if (!shunted())
            runModule("Open String", STATE_OPEN, {}, false);
        break;
    case STATE_LATCHED_ON:
    case STATE_LATCHED_OFF: writeFields({{"Current State", std::to_string(code)}}); break;
    case STATE_PULSE_REPORT: writeFields({{"Current State", "2"}}); break;
    default: break;
    }
    postStateChange();
}

void IOOutputPoint::HandleCommand(const std::string &target, const NMessage &message) {
    if (!targetsThis(target))
        return;
    // The exception, the pulse length and the command module all come from the output row, so
    // without it nothing is sent.
    if (!readOutputRow() || !readRow())
        return;
    // The copy carries the output kind for the exception; IOPoint gets the message unchanged.
    NMessage event = message;
    event.number = kOutputKind;
    // Sorts out the other codes first, so that they go to IOPoint without posting this output's
    // command exception.
    switch (message.code) {
    case STATE_CLOSED:
    case STATE_OPEN:
    case STATE_PULSED:
    case STATE_LATCHED_ON:
    case STATE_LATCHED_OFF: break;
    default: IOPoint::HandleCommand(target, message); return;
    }
    // A shunt silences the exception only; the command still goes to the panel and its module can
    // still run.
    if (!shunted())
        postException(output_.Text("Command Exception"), event);
    switch (message.code) {
    case STATE_CLOSED:
    case STATE_LATCHED_OFF: apm().SetOutput(address(), false); break;
    case STATE_OPEN:
    case STATE_LATCHED_ON: apm().SetOutput(address(), true); break;
    case STATE_PULSED:
        apm().PulseOutput(address(), static_cast<int>(FieldNumber(output_.Text("Pulse Length"))));
        // Only a pulse is stored and published here; the on and off commands leave the row
        // untouched.
        writeFields({{"Current State", std::to_string(STATE_PULSED)}});
        postStateChange();
        break;
    default: break;
    }
    runModule("Command String", message.code, message.text, true);
}

// Builds one line with all the interlocked inputs: for APM address 3, output number 5 and inputs
// at addresses 101 and 104 it is "O 03-I;05:1,4". Empty when the output has no interlock rows,
// which SendInterlocks takes as nothing to send.
std::string IOOutputPoint::InterlockLine() {
    pxPointInterlock table;
    pxPointInterlockRecord row;
    const pxConditions conditions{{pxPointInterlockRecord::Index("Name"), name()},
                                  {pxPointInterlockRecord::Index("APM"), apm().name()},
                                  {pxPointInterlockRecord::Index("Network"), networkName()},
                                  {pxPointInterlockRecord::Index("Type"), "0"}};
    std::vector<pxPointInterlockRecord> rows;
    for (bool found = table.SelectWhere(row, conditions); found; found = table.SelectNext(row, conditions))
        rows.push_back(row);
    table.SelectEnd();
    if (rows.empty())
        return {};
    std::string line = PanelLine("O %02d-I;%02d:", apm().address(), apm().OutputNumber(address()));
    std::string numbers;
    int left = 0;
    for (const pxPointInterlockRecord &interlock : rows) {
        pxPointRecord input;
        input.SetText("Name", interlock.Text("Input Name"));
        input.SetText("Network", interlock.Text("Input Network"));
        input.SetText("APM", interlock.Text("Input APM"));
        // An interlock whose input no longer exists is passed over and not counted as left out.
        if (!pxPoint().Find(input))
            continue;
        const std::string number = std::to_string(FieldNumber(input.Text("Address")) - 100);
        // The comma belongs to the length tested below, except before the first number.
        const std::string more = (numbers.empty() ? "" : ",") + number;
        // The panel takes no longer line: what does not fit is left out.
        if (line.size() + numbers.size() + more.size() > kInterlockLineLength) {
            ++left;
            // Goes on instead of stopping, as a shorter number may still fit: with two characters
            // left ",12" is too long but ",7" is not.
            continue;
        }
        numbers += more;
    }
    // The line is built again at each Initialize and Modified, so the flag keeps the log to one
    // entry for this point.
    if (left > 0 && !interlocksCutLogged_) {
        interlocksCutLogged_ = true;
        ServerNotices::Log(path() + ": " + std::to_string(left) +
                           " interlocked inputs do not fit the panel's interlock line and are left out");
    }
    return line + numbers;
}

void IOOutputPoint::SendInterlocks() {
    const std::string line = InterlockLine();
    if (!line.empty())
        apm().QueueCommand(line);
}

} // namespace orvessa
