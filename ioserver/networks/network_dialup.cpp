// A dial-up network's modem: the answers it collects while a modem command awaits its result,
// and the poll's steps that set the modem up, dial, and hang up again.
#include "ioserver/networks/network.h"
#include "ioserver/app/io_server_services.h"
#include "platform/ini/ini.h"

namespace orvessa {

namespace {

constexpr const char *kDefaultInitString = "ATQ0E0V0X4";

} // namespace

// Bytes on a dial-up line belong to the modem while a command awaits its result, and to the panel
// protocol otherwise. Whatever was collected but not used as an answer is passed on first, so the
// protocol sees the bytes in the order they came.
void IONetwork::Receive(std::string_view bytes) {
    if (!flags_.dialup) {
        MIRPTransport::Receive(bytes);
        return;
    }
    if (awaitingResult()) {
        modemAnswer_.append(bytes);
        takeModemAnswer();
        return;
    }
    if (!modemAnswer_.empty()) {
        std::string held;
        // The swap empties modemAnswer_ before the bytes are handed on, so the same bytes cannot
        // be delivered twice if handling them leads back here.
        held.swap(modemAnswer_);
        MIRPTransport::Receive(held);
    }
    MIRPTransport::Receive(bytes);
}

// Removes the command and its carriage return from the front of the answer when an echo is
// expected. The result tells whether anything is left to read, not whether an echo was found.
bool IONetwork::dropEcho(const std::string &command, bool expected) {
    const std::string echo = command + "\r";
    if (expected && !command.empty() && modemAnswer_.starts_with(echo))
        modemAnswer_.erase(0, echo.size());
    return !modemAnswer_.empty();
}

// Works through the collected bytes one line at a time until a result code turns up or no complete
// line remains. With the default string, "ATQ0E0V0X4\r0\r" loses its 11 echoed characters first,
// and "0\r" is left to be read as the result.
void IONetwork::takeModemAnswer() {
    while (modemAnswer_.find('\r') != std::string::npos) {
        // The modem may still echo the command it answers.
        if (!dropEcho(ini::profileString("IOServer", "First Modem String", "", kMaxFirstString + 1),
                      hasRequest(kFirstStringRequests)) ||
            !dropEcho(ini::profileString("IOServer", "Modem", kDefaultInitString), !responded()))
            return;
        // Searched again because dropping an echo may have removed the carriage return the loop
        // condition found; an unfinished line stays for the next Receive.
        const std::size_t end = modemAnswer_.find('\r');
        if (end == std::string::npos)
            return;
        if (const int code = ModemResultBefore(modemAnswer_, end); code >= 0) {
            ShowTraffic(modemAnswer_.substr(0, end + 1), 1);
            // Cleared before OnResult, so that a command started from there begins with an empty
            // answer. Bytes behind the result are dropped with it.
            modemAnswer_.clear();
            OnResult(code, row_.baudRate);
            return;
        }
        modemAnswer_.erase(0, end + 1);
    }
}

// Takes one step per poll, in this order: repeat or give up on an unanswered command, send the
// first string, send the init string, dial. When none applies the connection has failed.
void IONetwork::pollModem() {
    if (noResponse()) {
        if (retries() < kModemRetries) {
            SetStatus(portName(), "MODEM COMMAND RETRY");
            RetryStep(row_.phoneNumber);
        } else {
            ServerServices().Beep();
            ConnectFail();
            SetStatus(portName(), "CONNECT FAIL - MODEM NOT RESPONDING");
        }
        return;
    }
    if (hasRequest(kFirstStringRequests)) {
        SetStatus(portName(), "INITALIZING MODEM");
        // While the request stays set, takeModemAnswer also expects the echo of the first string.
        // If sending fails the request is cleared, and the next poll goes on to the init string.
        if (SendFirstString())
            setRequests(kFirstStringRequests | ResetOnOk);
        else
            clearRequests(kFirstStringRequests | ResetOnOk);
        return;
    }
    if (!responded()) {
        SetStatus(row_.name, "INITALIZING MODEM");
        SendInit();
        return;
    }
    if (!dialing() && dialAttemptsLeft_ > 0) {
        // The first dial is recognised by the count still being equal to the configured number of
        // attempts; it has to be read before the decrement below.
        const bool first = dialAttemptsLeft_ == ini::profileInt("Commander Prefs", "DialupRetry", kDefaultDialupRetry);
        SetStatus(portName(), first ? "DIALING" : "REDIALING");
        Dial(row_.phoneNumber);
        --dialAttemptsLeft_;
        return;
    }
    // A failed dial leaves dialing set: no redial after BUSY, NO CARRIER and the like.
    ServerServices().Beep();
    ConnectFail();
    SetStatus(portName(), "CONNECT FAIL - MODEM NOT CONNECTING");
}

void IONetwork::pollStartupHangUp() {
    // Online before any dial: a call left over from before is ended first.
    if (!hangingUp()) {
        setHangingUp(true);
        SetStatus(portName(), "DISCONNECTING");
        Escape(false);
    } else {
        SetStatus(portName(), "HANGING UP");
        HangUp();
        // Marking the connect as seen keeps pollStarting from coming back here, and taking the
        // link down makes it pass through "CONNECTING" again once the network is online.
        setConnectSeen(true);
        setLinkUp(false);
    }
}

void IONetwork::pollShutdownModem() {
    if (noResponse()) {
        if (retries() < kModemRetries) {
            RetryStep(row_.phoneNumber);
        } else {
            ServerServices().Beep();
            DisconnectFail();
        }
        return;
    }
    if (hasRequest(RestartWanted)) {
        SetStatus(portName(), "DISCONNECTING");
        // Cleared before the escape, so the next poll goes on to hanging up instead of escaping
        // again.
        clearRequests(RestartWanted);
        Escape(true);
        return;
    }
    if (!hangingUp()) {
        SendNow();
        SetStatus(portName(), "HANGING UP");
        HangUp();
        // The link is marked up on purpose: pollStopping does its last clean-up, freeing the port
        // and emptying the list, under linkUp().
        setLinkUp(true);
    }
}

} // namespace orvessa
