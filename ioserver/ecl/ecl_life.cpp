// A module's life: its steps on the server's clock, the events delivered to it, its end.
#include "ioserver/ecl/ecl_monitor.h"
#include "ioserver/ecl/ecl_script.h"

namespace orvessa {

namespace {

void refreshMonitor(Script &module) {
    if (ScriptMonitoring *monitor = ScriptMonitoring::Current())
        monitor->TraceLine(module, nullptr);
}

std::string cutCardText(const std::string &text) { return text.substr(0, Script::kCardTextLength); }

} // namespace

ScriptState Script::Step() {
    if (suspended_) {
        refreshMonitor(*this);
        return state_;
    }
    if (trace_)
        refreshMonitor(*this);
    switch (state_) {
    case ScriptState::Start:
        LoadFile();
        return ScriptState::Start;
    case ScriptState::Initialize:
        RunPass();
        state_ = ended_ ? ScriptState::Destroy : ScriptState::Loop;
        return state_;
    case ScriptState::Loop: RunPass(); return ScriptState::Loop;
    case ScriptState::Closing: RunPass(); return ScriptState::Destroy;
    case ScriptState::Destroy: return ScriptState::Destroy;
    case ScriptState::Reentry:
    case ScriptState::None: return ScriptState::None;
    }
    return ScriptState::None;
}

void Script::Reenter(const ScriptEvent &event) {
    if (inPass_)
        return;
    event_.network = event.network;
    event_.apm = event.apm;
    event_.point = event.point;
    event_.extra = event.extra;
    event_.cardText = cutCardText(event.cardText);
    if (event.cardText.empty())
        event_.outputCardText.clear();
    runReentry(event.code);
}

void Script::ReenterCard(const std::string &cardText, int code) {
    if (inPass_)
        return;
    event_.cardText = cutCardText(cardText);
    event_.outputCardText = event_.cardText;
    runReentry(code);
}

void Script::ReenterCommand(const std::string &cardText, int code, const std::string &extra) {
    if (inPass_)
        return;
    if (!extra.empty())
        event_.extra = extra;
    event_.cardText = cutCardText(cardText);
    event_.outputCardText = event_.cardText;
    runReentry(code);
}

// A pass may run "stop" or "end"; Loop and Start come back all the same, so the module runs
// its loop (or loads) on the next tick and ends there.
void Script::runReentry(int code) {
    const ScriptState remembered = state_;
    depth_ = 0;
    event_.code = code;
    state_ = ScriptState::Reentry;
    RunPass();
    if (remembered == ScriptState::Loop || remembered == ScriptState::Start)
        state_ = remembered;
    if (ended_)
        state_ = ScriptState::Destroy;
}

void Script::End() {
    ended_ = true;
    resident_ = false;
    running_ = false;
    state_ = ScriptState::Destroy;
}

} // namespace orvessa
