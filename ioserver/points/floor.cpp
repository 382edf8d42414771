/*
 * Keeps a floor's stored state in step with its time schedule and the panel's output reports, and
 * publishes it. The constructor settles the model code and the query setting that RequestState
 * tests later; what is not overridden here, such as commands and interlocks, runs in
 * IOOutputPoint.
 */
#include "ioserver/points/floor.h"

#include "ioserver/panels/apm.h"
#include "ioserver/panels/panel_rows.h"
#include "platform/ini/ini.h"

namespace orvessa {

namespace {

constexpr std::size_t kFloorStatesBuffer = 31;

bool onSetting(const std::string &value) { return !value.empty() && (value[0] == 'Y' || value[0] == 'y' || value[0] == '1'); }

} // namespace

IOFloor::IOFloor(IOApm &apm, const std::string &name, int address, bool flag) : IOOutputPoint(apm, name, address, flag) {
    // Without both rows the query setting is not read and stays off, so RequestState asks nothing.
    if (!OutputPointRowExists(name, apm.name(), networkName()) || !readRow())
        return;
    pxAPMRecord row;
    setModelCode(FindApmRow(apm.name(), networkName(), row) && std::string(row.Text("Type")) == "4420k" ? APM_4420K
                                                                                                      : APM_4410);
    queryStates_ = onSetting(ini::profileString("IOServer", "GetFloorStates", "Y", kFloorStatesBuffer));
}

// Unlike a plain output, a floor follows its schedule whatever the base class's state setting is.
void IOFloor::OnScheduleChange(bool active) {
    if (!readRow())
        return;
    const int state = active ? STATE_OPEN : STATE_CLOSED;
    if (currentState() == state)
        return;
    writeFields({{"Current State", std::to_string(state)}});
    postStateChange();
}

void IOFloor::RequestState() {
    if (queryStates_ && (modelCode() == APM_4420K || modelCode() == APM_ELEVATOR))
        apm().QueryOutput(address());
}

void IOFloor::SetState(int address, int code, timedate::Seconds) {
    if (address != this->address() || !readRow())
        return;
    switch (code) {
    case STATE_CLOSED:
    case STATE_PULSED:
    case STATE_LATCHED_OFF: writeFields({{"Current State", "1"}}); break;
    case STATE_OPEN: writeFields({{"Current State", "2"}}); break;
    case STATE_LATCHED_ON: writeFields({{"Current State", "10"}}); break;
    // Any other code leaves the row as it is but is still published.
    default: break;
    }
    postStateChange();
}

} // namespace orvessa
