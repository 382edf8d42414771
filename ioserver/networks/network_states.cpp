// The network's states as the poll moves it through them: enabled (its APMs exist), active
// (the line is good and the APMs work), and the failures of connecting and disconnecting.
#include "ioserver/networks/network.h"
#include "ioserver/publishing/services.h"
#include "ioserver/panels/panel_rows.h"

namespace orvessa {

bool IONetwork::setInUse(const char *from, const char *to) {
    return ChangeNetworkField(row_.name, "In Use", to, from);
}

void IONetwork::Enable() {
    SetStatus(row_.name, "ENABLED");
    // Forgets the last line state, so that pollStarting checks the line afresh before it
    // activates.
    loopState_ = LOOP_UNKNOWN;
    setInUse("N", "Y");
    CreateApms();
    flags_.enabled = true;
    // The connect is announced unless the last buffer command timed out on a network without flow
    // control, where nothing has shown yet that the panels answer.
    if (!(flags_.bufferTimedOut && !settings_.flowControl)) {
        postNetworkException(kConnected, "<Default>", startText_);
        PostStateChange(row_.name);
    }
}

void IONetwork::Disable() {
    SendNow();
    SetStatus(row_.name, "DISABLED");
    loopState_ = LOOP_UNKNOWN;
    setInUse("Y", "N");
    DestroyApms();
    flags_.enabled = false;
    postNetworkException(kDisconnected, "<Default>", startText_);
    PostStateChange(row_.name);
    // Must come last: the status, the "In Use" field, the event and the state change above all go
    // by this name.
    row_.name.clear();
}

void IONetwork::Activate() {
    SetStatus(row_.name, "ACTIVE");
    flags_.active = true;
    SendTimeDate(0, row_.timeOffset);
    clockTimer_.Start(kClockInterval);
    if (settings().stagedUnbuffering)
        unbufferTimer_.Start(settings_.unbufferingInterval);
    if (connectPriority_ != 0)
        scheduleTimer_.Start(kScheduleInterval);
    // Enabling an APM also polls it, so this follows the clock and timer set-up.
    ForEachApm([](IOApm &apm) { apm.EnableIfDisabled(); });
}

void IONetwork::Deactivate() {
    SetStatus(row_.name, "INACTIVE");
    // The APM objects stay and are only switched off, so Activate can bring them back when the
    // line recovers. Disable is what destroys them.
    flags_.active = flags_.running = false;
    clockTimer_.Start(0);
    scheduleTimer_.Start(0);
    unbufferTimer_.Start(0);
    ForEachApm([](IOApm &apm) { apm.DisableIfEnabled(); });
}

void IONetwork::ConnectFail() {
    SetStatus(portName(), "CONNECT FAIL");
    postNetworkException(kConnectFailure, "<System>", ResultText());
    PostStateChange(row_.name);
    row_.name.clear();
    // A command still marked pending would make Poll return at once, and the shut-down requested
    // below would not get going.
    flags_.commandPending = flags_.starting = false;
    flags_.stopping = true;
}

void IONetwork::DisconnectFail() {
    SetStatus(portName(), "DISCONNECT FAIL");
    postNetworkException(kDisconnectFailure, "<System>", ResultText());
    PostStateChange(row_.name);
    row_.name.clear();
    setLinkUp(false);
    // Ends the shut-down where it stands: with stopping cleared, the poll takes no further hang-up
    // steps.
    flags_.commandPending = flags_.stopping = false;
}

} // namespace orvessa
