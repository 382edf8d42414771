// The network's poll: one step of its start-up, shut-down or running sequence per call, so
// that every step waits for the answers the one before it asked for.
#include "ioserver/networks/network.h"
#include "ioserver/app/io_server_services.h"

namespace orvessa {

namespace {

// True for a protocol 0 network with flow control that has not yet been released: its panels are
// held back by flow control, and the start-up takes the line as good without a check.
bool flowByBytes(const NetworkRow &row, const NetworkSettings &settings, bool released) {
    return row.protocol == 0 && !released && settings.flowControl;
}

} // namespace

// Start-up goes before shut-down, and shut-down before running, when more than one flag is set.
// Nothing moves while a command or modem result is outstanding.
void IONetwork::Poll() {
    if (flags_.commandPending || (flags_.dialup && awaitingResult()))
        return;
    if (flags_.starting)
        pollStarting();
    else if (flags_.stopping)
        pollStopping();
    else if (flags_.enabled)
        pollRunning();
}

// There is no step number: each block tests the state its own step brings about, and the first one
// not yet reached runs and returns. The order of the blocks is therefore the order of the
// start-up, and a lost state, such as the port closing, sends it back to that block.
void IONetwork::pollStarting() {
    if (!IOPort::isActive()) {
        Open();
        return;
    }
    if (flags_.dialup && !online()) {
        pollModem();
        return;
    }
    if (flags_.dialup && online() && !connectSeen()) {
        pollStartupHangUp();
        return;
    }
    if (!linkUp()) {
        SetStatus(row_.name, "CONNECTING");
        setLinkUp(true);
        retryBufferCount_ = 0;
        return;
    }
    if (flags_.bufferRequest) {
        if (retryBufferCount_ >= kBufferAttempts) {
            ServerServices().Beep();
            SetStatus(row_.name, "NO RESPONSE");
            row_.name.clear();
            flags_.starting = false;
            // Giving up runs the normal shut-down; the restart request makes pollShutdownModem
            // escape to the modem before it hangs up.
            setRequests(RestartWanted);
            flags_.stopping = true;
            return;
        }
        StartBuffering();
        // Tested before the count goes up, so the first request is quiet and the beep starts with
        // the second.
        if (retryBufferCount_ > 0) {
            SetStatus(row_.name, "RETRY BUFFER");
            ServerServices().Beep();
        }
        // Cleared after StartBuffering, which reads it to decide on the password. OnBufferResult
        // sets it again on a time-out.
        flags_.bufferRequest = false;
        bufferCommandSent_ = true;
        ++retryBufferCount_;
        return;
    }
    // Holds the start-up until OnBufferResult has seen an answer other than a time-out.
    if (bufferCommandSent_)
        return;
    if (!flags_.enabled) {
        Enable();
        if (flags_.dialup)
            portFree_ = false;
        return;
    }
    if (loopState_ != LOOP_OK) {
        if (flowByBytes(row_, settings_, flags_.flowReleased))
            loopState_ = LOOP_OK;
        else
            CheckLoop();
        return;
    }
    if (!flags_.active) {
        Activate();
        flags_.eventsHeld = true;
        if (flowByBytes(row_, settings_, flags_.flowReleased)) {
            SetFlow(false);
            // From here on flowByBytes is false for this network until the shut-down stops the
            // flow again, so the flow is released once.
            flags_.flowReleased = true;
        }
        return;
    }
    // Events stay held until the APMs have settled, so they do not reach points that are still
    // being set up.
    if (!ApmsSettled())
        return;
    if (flags_.eventsHeld) {
        if (!ServerServices().ProgressText().empty())
            return;
        if (row_.protocol == 3)
            QueryApmBuffers();
        else if (!settings().stagedUnbuffering)
            StartUnbuffering();
        else
            return; // the unbuffer timer releases them step by step
        bufferingAttempts_ = 0;
        flags_.eventsHeld = false;
        return;
    }
    if (!flags_.running) {
        SetStatus(row_.name);
        flags_.running = true;
        return;
    }
    // Cleared before the check, because OnCheckResult restarts the check timer only when the
    // network is neither starting nor stopping.
    flags_.starting = false;
    CheckLoop();
}

// Undoes the start-up in reverse, one step per poll: hold the events, deactivate, disable, hang
// up, release the port. Holding comes first so that the panels keep their events while no APM is
// there to take them.
void IONetwork::pollStopping() {
    checkTimer_.Start(0);
    clockTimer_.Start(0);
    if (flags_.running) {
        flags_.running = false;
        return;
    }
    // Skipped when events are still held or buffering was begun and not released, as after a
    // start-up that was broken off.
    if (!flags_.eventsHeld && bufferingAttempts_ == 0) {
        if (row_.protocol == 0 && settings_.flowControl) {
            SetFlow(true);
            flags_.flowReleased = false;
        } else {
            StartBuffering();
        }
        flags_.eventsHeld = true;
        flags_.bufferRequest = true;
        return;
    }
    if (flags_.eventsHeld && !bufferAcknowledged())
        return;
    if (flags_.active) {
        Deactivate();
        return;
    }
    if (flags_.enabled) {
        // Destroys the APMs and clears the network's name, which is why the steps after it show
        // the port name.
        Disable();
        return;
    }
    if (flags_.dialup && justConnected()) {
        pollShutdownModem();
        return;
    }
    if (linkUp()) {
        SetStatus(portName());
        setLinkUp(false);
        portFree_ = true;
        setConnectSeen(false);
        ClearQueues();
        list_.Clear();
        return;
    }
    flags_.stopping = false;
    setAcceptInput(false);
    ClearQueues();
}

// Makes the active state follow the loop state, which the link checks change between polls.
// Deactivate also clears running, so after a recovery the network is activated in one poll and
// marked running in a later one.
void IONetwork::pollRunning() {
    if (!flags_.active && loopState_ != LOOP_FAILED) {
        Activate();
        SetStatus(row_.name, "LOOP OK");
    } else if (flags_.active && loopState_ != LOOP_OK) {
        Deactivate();
        SetStatus(row_.name, "LOOP FAIL");
    } else if (flags_.active && !flags_.running) {
        SetStatus(row_.name);
        flags_.running = true;
    }
}

} // namespace orvessa
