// The line to the panels: the link check "Chk", and the panels' event buffering on start-up,
// release and shut-down.
#include "ioserver/networks/network.h"
#include "ioserver/app/io_server_services.h"
#include "ioserver/publishing/services.h"
#include "ioserver/panels/panel_rows.h"

namespace orvessa {

// Gives way to another command that is waiting for its answer, but a check that is itself pending
// may be sent again.
void IONetwork::CheckLoop() {
    if (flags_.commandPending && !flags_.checkPending)
        return;
    flags_.commandPending = flags_.checkPending = true;
    // Counted on sending, not on failure: the count is the number of checks since the last
    // accepted one, this one included. OnCheckResult sets it back to zero.
    ++checkFailures_;
    if (checkFailures_ >= kLoopFailuresInactive && !flags_.active) {
        ServerServices().Beep();
        LoopFail();
    }
    SendCheck();
}

void IONetwork::OnCheckResult(int result) {
    if (result == PACKET_ACCEPTED) {
        LoopOk();
        checkFailures_ = 0;
    } else if (checkFailures_ > kLoopFailures) {
        LoopFail();
    }
    flags_.commandPending = flags_.checkPending = false;
    // During start-up and shut-down the poll decides when to check, so the timer is left alone.
    if (!flags_.starting && !flags_.stopping)
        checkTimer_.Start(settings_.loopCheckInterval);
}

// Reports on the change from failed to good alone. A line going from unknown to good, as at
// start-up, raises no "restored" event.
void IONetwork::LoopOk() {
    if (loopState_ == LOOP_FAILED) {
        postNetworkException(kLoopRestored, "<Default>");
        PostStateChange(row_.name);
    }
    loopState_ = LOOP_OK;
}

// The event is posted once per failure, however many checks fail after it; LoopOk arms it again.
void IONetwork::LoopFail() {
    if (loopState_ != LOOP_FAILED) {
        postNetworkException(kLoopFailed, "<Default>");
        PostStateChange(row_.name);
    }
    loopState_ = LOOP_FAILED;
}

void IONetwork::StartBuffering() {
    flags_.commandPending = true;
    SetStatus(row_.name, "BUFFERING");
    pxNetworkRecord row;
    // The protocol is read afresh on each attempt, so a change of the row takes effect without a
    // restart. If the row is not found the last known value stays.
    if (FindNetworkRow(row_.name, row))
        row_.protocol = NetworkProtocolOf(row.Text("Protocol"));
    ++bufferingAttempts_;
    // The password goes along for protocol 3 while bufferRequest is set. Callers must therefore
    // clear that flag after this call, as pollStarting does.
    if (row_.protocol == 3 && !row_.password.empty() && flags_.bufferRequest)
        SetBuffering(true, row_.password);
    else
        SetBuffering(true);
}

void IONetwork::settleAfter() {
    commandSettleTimer_.Start(flags_.eventsHeld ? kSettleWhileHeld : kSettle);
}

// Takes the panel's answer to the buffer command. A time-out during start-up sets bufferRequest
// again, which makes pollStarting send another; a different result clears bufferCommandSent_ and
// lets the start-up go on. Both count as acknowledged, so a shut-down does not wait for silent
// panels.
void IONetwork::OnBufferResult(int state) {
    setBufferAcknowledged(true);
    if (state == PACKET_TIMED_OUT) {
        if (bufferCommandSent_)
            flags_.bufferRequest = true;
        flags_.bufferTimedOut = true;
    } else {
        bufferCommandSent_ = false;
        flags_.bufferTimedOut = false;
    }
    settleAfter();
}

void IONetwork::StartUnbuffering() {
    flags_.commandPending = true;
    ++unbufferSteps_;
    SetStatus(row_.name, "UNBUFFERING");
    SetBuffering(false);
}

void IONetwork::UnbufferNext() {
    flags_.commandPending = true;
    ++unbufferSteps_;
    SetStatus(row_.name, "UNBUFFERING");
    // The step is counted before the test: with unbufferingMessages at 3 and the count starting
    // from 0, calls one to three release a step each and the fourth releases everything.
    if (unbufferSteps_ > settings_.unbufferingMessages) {
        SetBuffering(false);
        SetStatus(row_.name);
        finishUnbuffering();
        return;
    }
    UnbufferStep();
    unbufferTimer_.Start(settings_.unbufferingInterval);
}

void IONetwork::finishUnbuffering() {
    // The last release of a staged start-up lets every held event go: the start-up goes on to
    // running as after a single release.
    if (flags_.eventsHeld) {
        flags_.eventsHeld = false;
        // Zero attempts with no events held is what pollStopping takes as "not buffering", so the
        // next shut-down starts buffering again.
        bufferingAttempts_ = 0;
    }
}

void IONetwork::OnUnbufferResult(int state) {
    flags_.bufferTimedOut = state == PACKET_TIMED_OUT;
    settleAfter();
}

void IONetwork::QueryApmBuffers() {
    ForEachApm([](IOApm &apm) { apm.RequestEventBuffer(); });
    SetStatus(row_.name);
}

} // namespace orvessa
