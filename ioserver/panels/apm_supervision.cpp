// How an APM is supervised: the poll on its check timer, what the poll's answers do to the
// APM's communication state, activation, the lines it queues and the commands it takes.
#include "common/objectpath.h"
#include "ioserver/panels/apm.h"
#include "ioserver/networks/network.h"
#include "ioserver/publishing/services.h"
#include "ioserver/panels/panel_rows.h"

#include <cstdio>
#include <random>

namespace orvessa {

namespace {

// One generator serves the jitter of all panels. It starts from a random seed, and SeedPollJitter
// makes its sequence repeatable.
std::minstd_rand &jitterSource() {
    static std::minstd_rand source(std::random_device{}());
    return source;
}

// Gives 0 to range - 1, so 5 gives 0 to 4. The range must be at least 1, since 0 - 1 wraps to the
// largest unsigned value.
std::uint32_t jitter(std::uint32_t range) {
    return std::uniform_int_distribution<std::uint32_t>(0, range - 1)(jitterSource());
}

// A line as an exception shows it: control bytes by name.
std::string shownLine(const std::string &text) {
    static const char *const kNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                           "BS",  "TAB", "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                           "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                           "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    std::string shown;
    for (char c : text) {
        // Where char is signed, a byte from 0x80 up would be negative, pass the test below and
        // index kNames out of bounds; the cast prevents that.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20)
            shown += std::string("<") + kNames[byte] + ">";
        else
            shown += c;
    }
    return shown;
}

// Uses the same limit as shownLine, so a byte that gets a line refused is also one that the
// exception shows by name.
bool holdsControlByte(const std::string &text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20)
            return true;
    return false;
}

} // namespace

void SeedPollJitter(std::uint32_t seed) { jitterSource().seed(seed); }

void IOApm::Tick() {
    if (!enabled_)
        return;
    // After Activate the panel counts as settled once each of its points is loaded; without points
    // that is on the next tick. It then stays settled until Activate clears the flag.
    if (!settled_) {
        bool ready = true;
        for (IOPoint *point : ownedInOrder_)
            ready = ready && point->loaded();
        settled_ = ready;
    }
    if (active_)
        TickPoints();
    if (checkTimer_.Expired(true) && network_->isRunning())
        Poll();
}

// The panel travels as the callback's argument and the reply method as a member pointer, so one
// function serves both doors. Address 7 with door 1 sends "Y 08".
void IOApm::pollDoor(int door, void (IOApm::*reply)(int)) {
    char text[16];
    std::snprintf(text, sizeof text, "Y %02d", address_ + door);
    QueueCommand(text, [reply](const PacketAnswer &, int state, void *argument) {
        (static_cast<IOApm *>(argument)->*reply)(state);
    }, this);
}

void IOApm::Poll() {
    if (network_->commandPending()) {
        // Nothing else would ever start the check timer of an APM not yet polled: the poll is
        // asked again on a later round that finds the network free.
        if (!checkTimer_.running()) {
            checkTimer_.Start(kDeferredPoll);
            pollDeferred_ = true;
        }
        return;
    }
    if (pollDeferred_) {
        pollDeferred_ = false;
        checkTimer_.Start(0); // the answer sets the next poll
    }
    // Each door has an address of its own, so a panel with two doors is polled twice, with a
    // separate reply method for each.
    if (doors_ == 1) {
        pollDoor(0, &IOApm::PollReply);
    } else {
        pollDoor(0, &IOApm::PollReplyDoor1);
        pollDoor(1, &IOApm::PollReplyDoor2);
    }
    // Loops over a copy, so that a change to ownedInOrder_ during RequestState cannot invalidate
    // the iteration.
    for (IOPoint *point : std::vector<IOPoint *>(ownedInOrder_))
        point->RequestState();
}

namespace {

// A rejection and a time-out still show that the line to the panel works.
bool answered(int result) {
    return result == PACKET_ACCEPTED || result == PACKET_REJECTED || result == PACKET_TIMED_OUT;
}

} // namespace

// Reduces the packet results to the two that SetCommResult tells apart: PACKET_TIMED_OUT becomes
// PACKET_ACCEPTED, while PACKET_LOST becomes PACKET_REJECTED and leads to CommFailed.
void IOApm::PollReply(int result) { SetCommResult(answered(result) ? PACKET_ACCEPTED : PACKET_REJECTED); }

// PACKET_MARK_L counts as an answer for this door and also starts NetworkLogin, before the
// communication state is updated. The second door's reply has no such case.
void IOApm::PollReplyDoor1(int result) {
    door1Answered_ = answered(result) || result == PACKET_MARK_L;
    if (result == PACKET_MARK_L)
        NetworkLogin();
    SetCommResult(door1Answered_ ? PACKET_ACCEPTED : PACKET_REJECTED);
}

void IOApm::PollReplyDoor2(int result) {
    door2Answered_ = answered(result);
    SetCommResult(door2Answered_ ? PACKET_ACCEPTED : PACKET_REJECTED);
}

void IOApm::SetCommResult(int result) {
    if (result == PACKET_ACCEPTED)
        CommRestored();
    else
        CommFailed();
}

// The jitter only lengthens the wait: interval 1000 with range 100 gives 1000 to 1099. Panels with
// equal intervals thus tend to come due at different moments.
void IOApm::startCheck(std::uint32_t interval, std::uint32_t range) { checkTimer_.Start(interval + jitter(range)); }

void IOApm::RestartCheckTimer() { checkTimer_.Restart(); }

// Runs on each good poll, but only a change of state does more than clear the status and restart
// the timer. The restored exception is posted only after COMM_FAILED, so a panel's first answer
// brings it up without one.
void IOApm::CommRestored() {
    if (commState_ != COMM_ANSWERING) {
        if (commState_ == COMM_FAILED) {
            postApmException(kApmRestored, "<Default>");
            PostStateChange(networkName(), name_);
        }
        setIcon(iconBase_);
        // Set before Activate, so that whatever Activate starts already finds the panel answering.
        commState_ = COMM_ANSWERING;
        Activate();
    }
    SetStatus(name_, {});
    startCheck(checkInterval_, kCheckJitter);
}

// A failure is announced once, on the change of state; further failed polls only start the timer
// again with the recheck interval. RefreshPoints(false) has the points release instead of reload.
void IOApm::CommFailed() {
    if (commState_ != COMM_FAILED) {
        commState_ = COMM_FAILED;
        Deactivate();
        SetStatus(name_, "APMFAIL");
        setIcon(iconBase_ + "O");
        postApmException(kApmFailed, "<Default>");
        PostStateChange(networkName(), name_);
        RefreshPoints(false);
    }
    startCheck(recheckInterval_, kRecheckJitter);
}

// At most one follow-up is chosen, and the download comes first. When it succeeds, InitReply sets
// the flags to "Y" and "N" and calls Activate again, which then passes both earlier branches and
// reloads the points of an enabled panel.
void IOApm::Activate() {
    SetStatus(name_, "ACTIVE");
    active_ = true;
    pxAPMRecord row;
    if (!FindApmRow(name_, networkName(), row))
        return;
    // Makes Tick wait for the points to load again; a panel without a row returned above and keeps
    // its old value.
    settled_ = false;
    const std::string initialized = row.Text("Initialized");
    if (initialized == "N" || initialized == "P")
        Initialize();
    else if (std::string(row.Text("Modified")) != "N")
        Modified();
    else if (std::string(row.Text("Enabled")) == "Y")
        RefreshPoints(true);
}

// An inactive panel has no loading to wait for, so it counts as settled at once.
void IOApm::Deactivate() {
    SetStatus(name_, "INACTIVE");
    active_ = false;
    settled_ = true;
}

// Returns 0 when nothing was queued, for want of a network or because of a control byte. The
// callback is then not called, so a caller cannot count on it for clean-up.
std::uint32_t IOApm::QueueCommand(const std::string &text, PacketCallback callback, void *argument, int timeout,
                                  int kind) {
    if (!network_)
        return 0;
    if (holdsControlByte(text)) {
        // A stored CR or ETX would end the frame early and let the rest pass as a command.
        postApmException(kInvalidCommand, "<System>", shownLine(text));
        return 0;
    }
    network_->ResetTimers();
    // Replaces whatever kind the caller asked for.
    if (model_ == APM_4410 && syncCommunications_)
        kind = PACKET_ALONE;
    PacketCallback guarded;
    // The callback carries its own copy of self_, which it can test without touching the panel.
    // Callbacks that capture this, such as the one that runs InitReply, depend on that test. An
    // empty callback stays empty instead of being wrapped.
    if (callback)
        guarded = [self = self_, callback = std::move(callback)](const PacketAnswer &answer, int state, void *arg) {
            if (*self) // the APM may be gone by the time its line is settled
                callback(answer, state, arg);
        };
    return network_->Queue(text, std::move(guarded), argument, timeout, kind);
}

// A target that names another panel is ignored, and one without a panel part is taken by any panel
// that receives it. With a point part the command goes to that point alone, or is answered with an
// exception if the panel has no such point; without one it is for the panel itself.
void IOApm::HandleCommand(const std::string &target, const NMessage &message) {
    char apmPart[kAtFieldSize] = {};
    char pointPart[kAtFieldSize] = {};
    if (ParseAtField2(apmPart, target.c_str()) && name_ != apmPart)
        return;
    if (ParseAtField3(pointPart, target.c_str())) {
        if (IOPoint *point = FindPoint(pointPart)) {
            point->HandleCommand(target, message);
            return;
        }
        NMessage invalid(kInvalidCommand, message.code, message.time, 0);
        invalid.text = target;
        PostException("<Default>", invalid, networkName(), name_);
        return;
    }
    switch (message.code) {
    case CMD_INITIALIZE: Initialize(); break;
    case CMD_MODIFIED: Modified(); break;
    case CMD_UPDATE:
        CreatePoints(true);
        RefreshPoints(true);
        break;
    case CMD_EVERY_POINT:
        // Other models leave this command without effect.
        if (model_ == APM_4410 || model_ == APM_4420)
            for (IOPoint *point : std::vector<IOPoint *>(ownedInOrder_))
                point->HandleCommand(target, message);
        break;
    case CMD_CREATEPOINT: ReloadPoints(true); break;
    case CMD_DESTROYPOINT: RemoveStalePoints(); break;
    case CMD_ENABLE: Enable(); break;
    case CMD_DISABLE: Disable(); break;
    default: break;
    }
}

void IOApm::CardReportLine(int panelAddress, const std::string &, timedate::Seconds) {
    // A line from the APM's own address or beyond: the panel is alive.
    if (panelAddress >= address_)
        RestartCheckTimer();
}

// The qualified name selects this class's CardReportLine, not an override in a derived class.
void IOApm::ProcessEvent(int panelAddress, const std::string &text, timedate::Seconds time) {
    IOApm::CardReportLine(panelAddress, text, time);
}

} // namespace orvessa
