// The dial-in line's modem and its calls: the answer states, what the modem and the caller
// send back, and the time-outs.
#include "ioserver/networks/answer.h"

#include "ioserver/publishing/services.h"
#include "ioserver/lines/line_format.h"
#include "platform/ini/ini.h"

namespace orvessa {

namespace {

// Hayes commands: Q0 turns result codes on, E0 turns echo off, V0 makes results numbers and X4
// adds the extended codes. Numeric results end in a bare CR, which is what receiveFromModem splits
// on.
constexpr const char *kDefaultInit = "ATQ0E0V0X4";
constexpr std::size_t kMaxInit = 60;
constexpr char kSoh = '\x01';
// Matched without the leading SOH, unlike the other echoes in expectedEcho.
constexpr std::string_view kInquiryReply = "J 00-I";

// With X4, codes above 9 report connects at higher speeds, such as 10 for 2400 baud; busy and no
// answer are below that.
bool isConnect(int code) { return code == MODEM_CONNECT || code == MODEM_CONNECT_1200 || code > 9; }

std::string initString() { return ini::profileString("IOServer", "Velcor Dialin", kDefaultInit, kMaxInit + 1); }

} // namespace

IOAnswer::IOAnswer(const std::string &portName, const std::optional<ComPortRow> &row)
    : IOAnswer(portName, row, nullptr) {}

IOAnswer::IOAnswer(const std::string &portName, const std::optional<ComPortRow> &row, std::unique_ptr<PortLine> line)
    : IONetwork(portName, row, std::move(line)) {
    setKind(PORT_DIALIN);
    setTalkingToPanels(false);
    setResponded(false);
    // Start(0) is how this class switches a timer off; neither runs until a command or a call
    // starts it.
    responseTimer_.Start(0);
    callTimer_.Start(0);
}

IOAnswer::~IOAnswer() = default;

bool IOAnswer::SelectNetwork(const std::string &, int, const std::string &) { return false; }

bool IOAnswer::Disconnect(const std::string &, int, const std::string &) { return false; }

// RetryStep chooses what to repeat from previousState_, so each call counts, even one that
// re-enters the same state. After SendAnswerInit the pair is INIT then WAITING, and a time-out
// there repeats the set-up.
void IOAnswer::setState(int state) {
    previousState_ = state_;
    state_ = state;
}

void IOAnswer::SetAnswerStatus(const std::string &text) {
    IONetwork::SetStatus((talkingToPanels() ? "Velcor : " : "Modem : ") + text);
}

void IOAnswer::writeRaw(const std::string &bytes) {
    // The login carries the password: the trace and the traffic window show it masked.
    const std::string shown = bytes.size() > 1 && bytes[0] == kSoh ? bytes.substr(1) : bytes;
    if (tracing())
        Trace("sent \"" + TraceText(shown.back() == '\r' ? shown.substr(0, shown.size() - 1) : shown) + "\"");
    // The line gets the bytes unmasked; only the copies for the trace and the traffic window are
    // changed.
    Write(bytes);
    PasswordMask mask;
    ShowTraffic(mask.Apply(bytes), !bytes.empty() && bytes.back() == '\r' ? 1 : 0);
}

void IOAnswer::SendAnswerInit() {
    OnClose(3);
    EscapeFunction(ESCAPE_CLRDTR);
    writeRaw(initString() + "\r");
    EscapeFunction(ESCAPE_SETDTR);
    // Waiting is entered before the modem has answered; responded() still tells the two cases
    // apart, and the response timer covers the silence.
    setState(ANSWER_WAITING);
    responseTimer_.Start(kInitTimeout);
}

void IOAnswer::Service() {
    // A box opened inside a round runs its own event loop; a tick that comes through it waits.
    if (inService_)
        return;
    inService_ = true;
    Modem::Service();
    runStates();
    if (responseTimer_.Expired())
        RetryStep();
    if (callTimer_.Expired()) {
        callTimer_.Start(0);
        if (tracing())
            Trace("call still going after " + std::to_string(kCallTime / 1000) + " s: ended");
        // The states have already run in this round, so the escape goes out on the next tick, and
        // escape() itself then leaves the modem's reply to the response timer.
        setState(ANSWER_ESCAPE);
    }
    inService_ = false;
}

void IOAnswer::runStates() {
    // In this order, so that a state an earlier step enters has its own step at once.
    if (state_ == ANSWER_INIT && !responded())
        SendAnswerInit();
    if (state_ == ANSWER_CONNECTED)
        sendInquiry();
    // The account step always moves on to the login step, so both happen in one pass; a refused
    // caller even reaches the escape in that same pass.
    if (state_ == ANSWER_ACCOUNT)
        takeAccount();
    if (state_ == ANSWER_LOGIN)
        sendLogin();
    if (state_ == ANSWER_REQUEST)
        requestEvent();
    if (state_ == ANSWER_EVENT)
        takeEventLine();
    if (state_ == ANSWER_DISCONNECT)
        sendDisconnect();
    if (state_ == ANSWER_LOGOFF)
        sendLogoff();
    if (state_ == ANSWER_ESCAPE)
        escape();
    if (state_ == ANSWER_HANGUP)
        hangUp();
}

// Only the set-up, the escape and the hang-up start the response timer. The panel steps start none
// and are bounded by callTimer_ alone.
void IOAnswer::RetryStep() {
    responseTimer_.Start(0);
    switch (previousState_) {
    case ANSWER_INIT:
        setState(ANSWER_INIT);
        SendInit();
        break;
    case ANSWER_ESCAPE:
        // A modem that never takes the escape is hung up all the same, so the line comes free.
        setState(retries() + 1 < kModemRetries ? ANSWER_ESCAPE : ANSWER_HANGUP);
        // Sends the chosen command now, which also restarts the response timer stopped above.
        runStates();
        break;
    case ANSWER_HANGUP:
        setState(ANSWER_HANGUP);
        hangUp();
        break;
    default: setRetries(kModemRetries); return;
    }
    setRetries(retries() + 1);
}

// --- what comes in -------------------------------------------------------------------------

void IOAnswer::Receive(std::string_view bytes) {
    if (talkingToPanels())
        receiveFromPanel(bytes);
    else
        receiveFromModem(bytes);
}

// Only the five states that await an echo collect text here; in other states the bytes go to the
// ordinary packet protocol.
void IOAnswer::receiveFromPanel(std::string_view bytes) {
    switch (state_) {
    case ANSWER_INQUIRY_SENT:
    case ANSWER_LOGIN_SENT:
    case ANSWER_REQUEST_SENT:
    case ANSWER_DISCONNECT_SENT:
    case ANSWER_LOGOFF_SENT: break;
    default: MIRPTransport::Receive(bytes); return;
    }
    if (trafficShown())
        ShowTraffic(passwordMask_.Apply(bytes), 0);
    answer_.append(bytes);
    if (answer_.size() > kMaxAnswer)
        answer_.erase(0, answer_.size() - kMaxAnswer);
    const std::string expected = expectedEcho();
    // The echo alone is not enough: the CR after it must have come too, so a reply split over
    // several reads is never acted on half read.
    const std::size_t at = answer_.find(expected);
    if (at == std::string::npos || answer_.find('\r', at + expected.size()) == std::string::npos)
        return;
    // Relies on the enum order: each awaiting state is directly followed by the step its answer
    // allows, as 4 (inquiry sent) by 5 (account). Keep these pairs adjacent when adding states.
    setState(state_ + 1);
    setRetries(0);
    responseTimer_.Start(0);
}

std::string IOAnswer::expectedEcho() const {
    switch (state_) {
    case ANSWER_INQUIRY_SENT: return std::string(kInquiryReply);
    // The address is padded to two digits exactly as in the command sent, so address 5 is awaited
    // as "G 05-L:".
    case ANSWER_LOGIN_SENT: return std::string(1, kSoh) + "G " + twoDigitAddress() + "-L:";
    case ANSWER_REQUEST_SENT: return std::string(1, kSoh) + "J " + twoDigitAddress() + "-M";
    case ANSWER_DISCONNECT_SENT: return std::string(1, kSoh) + "J 00-D";
    case ANSWER_LOGOFF_SENT: return std::string(1, kSoh) + "G " + twoDigitAddress() + "-F";
    default: return {};
    }
}

void IOAnswer::receiveFromModem(std::string_view bytes) {
    answer_.append(bytes);
    if (answer_.size() > kMaxAnswer)
        answer_.erase(0, answer_.size() - kMaxAnswer);
    while (answer_.find('\r') != std::string::npos) {
        if (!responded()) {
            // The modem may echo the set-up it answers.
            const std::string echo = initString() + "\r";
            // With "ATQ0E0V0X4" as set-up, "ATQ0E0V0X4\r0\r" loses its echo and the loop goes on
            // to read "0". An echo with nothing after it already counts as the modem's answer.
            if (answer_.starts_with(echo)) {
                answer_.erase(0, echo.size());
                if (answer_.empty()) {
                    modemAnswered();
                    return;
                }
                continue;
            }
        }
        const std::size_t end = answer_.find('\r');
        const int code = ModemResultBefore(answer_, end);
        const std::string line = answer_.substr(0, end + 1);
        // The line is removed before it is acted on, because the handlers may clear answer_
        // themselves.
        answer_.erase(0, end + 1);
        if (code >= 0)
            takeModemLine(code, line);
    }
}

void IOAnswer::takeModemLine(int code, const std::string &line) {
    ShowTraffic(line, 1);
    if (tracing())
        Trace("modem: result " + std::to_string(code) + " (" + ModemResultText(code) + ")");
    // Rings after the first find the state past waiting and are ignored; a further command during
    // the answer could abort it.
    if (code == MODEM_RING) {
        if (state_ == ANSWER_WAITING)
            answerRing();
    } else if (isConnect(code)) {
        // A connect counts only for a call being answered.
        if (state_ == ANSWER_WAITING || state_ == ANSWER_SENDING_ATA)
            connected();
    } else if (code == MODEM_NO_CARRIER) {
        // The carrier is gone and the modem is back in command mode, so the escape is skipped;
        // stopping the timer keeps a pending retry from firing.
        responseTimer_.Start(0);
        setState(ANSWER_HANGUP);
        setOnline(false);
        SetAnswerStatus("Received NoCarrier");
    } else if (code == MODEM_OK) {
        okResult();
    }
}

void IOAnswer::modemAnswered() {
    setResponded(true);
    // Re-entering the waiting state also pushes INIT out of previousState_, so the set-up is no
    // longer what a retry would repeat.
    setState(ANSWER_WAITING);
    responseTimer_.Start(0);
    SetAnswerStatus("Waiting...");
}

void IOAnswer::answerRing() {
    // Nothing of the last caller speaks for this one.
    accountName_.clear();
    panelAddress_.clear();
    accountReply_.clear();
    accountRead_ = false;
    callerKnown_ = false;
    writeRaw("ATA\r");
    setState(ANSWER_SENDING_ATA);
    SetAnswerStatus("Sending ATA");
    // Bounds the whole call from here, including the wait for the connect, which has no response
    // timer.
    callTimer_.Start(kCallTime);
    setRetries(0);
    responseTimer_.Start(0);
}

void IOAnswer::connected() {
    // Set first, because it picks the caption's prefix and sends later bytes to receiveFromPanel.
    setTalkingToPanels(true);
    SetBaudRate(kPanelBaudRate);
    SetAnswerStatus("Talking to Panels");
    setState(ANSWER_CONNECTED);
    SetAnswerStatus("Waiting for Account Record");
    setRetries(0);
    responseTimer_.Start(0);
    // A connect can arrive while still waiting, without answerRing having run; the call then gets
    // its time limit here.
    if (!callTimer_.running())
        callTimer_.Start(kCallTime);
}

void IOAnswer::okResult() {
    // The modem answered the command the line waits on.
    responseTimer_.Start(0);
    // During set-up this leaves the state at waiting, for which the switch below does nothing.
    if (!responded())
        modemAnswered();
    switch (state_) {
    case ANSWER_SENDING_ATA:
        setOnline(true);
        // An OK instead of a connect means no caller was reached. With callerKnown_ and
        // accountRead_ cleared at the ring, the login step sends no password, reports nothing and
        // goes on to the escape.
        setState(ANSWER_LOGIN);
        SetAnswerStatus("Receive Phone on Hook");
        break;
    case ANSWER_ESCAPE_SENT:
        setState(ANSWER_HANGUP);
        SetAnswerStatus("Into Command Mode");
        setOnline(false);
        break;
    case ANSWER_HANGUP_SENT:
        setState(ANSWER_WAITING);
        SetAnswerStatus("Waiting...");
        setTalkingToPanels(false);
        // Leftovers of the ended call must not be read as results for the next one; this also ends
        // the loop in receiveFromModem.
        answer_.clear();
        break;
    default: break;
    }
}

} // namespace orvessa
