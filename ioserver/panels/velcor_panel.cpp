// The "Velcor" line's modem and its calls: set-up, ring and answer, the steps of a call, the
// hang-up, and the time that ends a call nobody finishes.
#include "ioserver/panels/velcor_panel.h"

#include "ioserver/lines/traffic_text.h"
#include "platform/ini/ini.h"

namespace orvessa {

namespace {

// Sent when the ini file has no "Velcor Dialin" entry.
constexpr const char *kDefaultInit = "ATQ0E0V0X4S7=120S9=1S10=25S37=3S109=0N0&D2";
constexpr std::size_t kMaxInit = 60;
constexpr int kInputQueueSize = 32000;
constexpr int kOutputQueueSize = 8192;

// Read again on each call: SendInit sends this text, and receiveFromModem compares the modem's
// echo with it.
std::string initString() { return ini::profileString("IOServer", "Velcor Dialin", kDefaultInit, kMaxInit + 1); }

} // namespace

VelcorPanel::VelcorPanel(const std::string &name, const std::optional<ComPortRow> &row)
    : VelcorPanel(name, row, nullptr) {}

// state_ starts as VELCOR_INIT and responded is false, which together make the first runStates
// send the set-up. The timers are started with 0, so none of them runs until a step gives it a
// time.
VelcorPanel::VelcorPanel(const std::string &name, const std::optional<ComPortRow> &row,
                         std::unique_ptr<PortLine> line)
    : Modem(name, row, kInputQueueSize, kOutputQueueSize, std::move(line)), caption_(portName()) {
    setKind(PORT_ANSWER);
    setTalkingToPanels(false);
    setResponded(false);
    responseTimer_.Start(0);
    callTimer_.Start(0);
    hangUpTimer_.Start(0);
}

VelcorPanel::~VelcorPanel() = default;

// takeError goes back through previousState_, so every change of state must pass here. Example:
// after state 5 the code is sent and state 6 entered, leaving 5 as the previous one; an "E" record
// returns to 5, and runStates sends the code again.
void VelcorPanel::setState(int state) {
    previousState_ = state_;
    state_ = state;
}

// The prefix follows the mode at the moment of the call, so callers switch between panel and modem
// before they set the text.
void VelcorPanel::SetCallStatus(const std::string &text) {
    caption_ = (talkingToPanels() ? "Velcor : " : "Modem : ") + text;
    if (tracing())
        Trace(caption_);
    // The loop runs over a copy, so a listener may add or remove listeners from inside its call.
    // One removed during the loop still gets this caption.
    for (const auto &listener : std::vector(captionListeners_))
        listener.second(caption_);
}

// Numbers count up from 1 and are not given out again, so removing with an old number cannot take
// away a later listener.
int VelcorPanel::AddCaptionListener(std::function<void(const std::string &)> listener) {
    captionListeners_.emplace_back(nextListenerId_, std::move(listener));
    return nextListenerId_++;
}

void VelcorPanel::RemoveCaptionListener(int id) {
    std::erase_if(captionListeners_, [id](const auto &listener) { return listener.first == id; });
}

void VelcorPanel::sendRecord(const std::string &bytes) {
    if (tracing())
        Trace("sent " + PrintableBytes(bytes));
    Write(bytes);
    ShowTraffic(bytes, !bytes.empty() && bytes.back() == '\r' ? 1 : 0);
}

// The state goes to waiting before the modem has answered; responded stays false, and that is what
// lets Service return to VELCOR_INIT when the 10 s pass in silence.
void VelcorPanel::SendInit() {
    OnClose(3);
    EscapeFunction(ESCAPE_CLRDTR);
    sendRecord(initString() + "\r");
    EscapeFunction(ESCAPE_SETDTR);
    setState(VELCOR_WAITING);
    responseTimer_.Start(kInitTimeout);
}

// The flag is set first because Receive sends bytes to the record buffer by it and the caption
// takes its prefix from it. Emptying the buffer keeps bytes of an earlier call from heading this
// one.
void VelcorPanel::TalkToPanel() {
    setTalkingToPanels(true);
    SetLineFormat(*this, kPanelFormat, formatRefusalShown_);
    SetCallStatus("Talking to Panel");
    records_.clear();
}

// records_ is left as it is: modemOk empties it when the hang-up is confirmed, and TalkToPanel at
// the next connect.
void VelcorPanel::TalkToModem() {
    setTalkingToPanels(false);
    SetLineFormat(*this, kModemFormat, formatRefusalShown_);
    SetCallStatus("Talking to Modem");
}

// Records are parsed before the states run, so an account completed by the latest bytes is
// answered with the security code in the same service.
void VelcorPanel::Service() {
    Modem::Service();
    ParseRecords();
    runStates();
    if (responseTimer_.Expired()) {
        responseTimer_.Start(0);
        // A modem that never answered its set-up is set up again, or no call is ever answered.
        if (!responded() && state_ == VELCOR_WAITING)
            setState(VELCOR_INIT);
    }
    // Stopped before the call is ended, so one expiry leads to one callEnded.
    if (callTimer_.Expired()) {
        callTimer_.Start(0);
        callEnded();
    }
}

void VelcorPanel::runStates() {
    // In this order: a state that a later step enters has its own step at the next service.
    if (state_ == VELCOR_INIT && !responded())
        SendInit();
    if (state_ == VELCOR_HANGING_UP)
        continueHangUp();
    // takeFinalOk has already put the line back to the modem's format, so the escape goes out
    // without another switch.
    if (state_ == VELCOR_FINAL_OK)
        escape();
    if (state_ == VELCOR_VIOLATION)
        sendPanelHangUp();
    if (state_ == VELCOR_ACCOUNT)
        sendSecurityCode();
}

// The record is eight bytes: "S", the five code bytes, 06h and the sum of the seven before it. For
// the code 01 02 03 04 05 the sum is 53h + 0Fh + 06h = 68h.
void VelcorPanel::sendSecurityCode() {
    std::string record = "S";
    for (std::uint8_t byte : SecurityCode(securitySource_))
        record += static_cast<char>(byte);
    record += '\x06';
    record += static_cast<char>(RecordSum(record));
    sendRecord(record);
    setState(VELCOR_CODE_SENT);
    SetCallStatus("Sending Security Code");
}

// The last byte is the record's sum: 48h for "H" plus 01h gives 49h. Changing either byte before
// it means changing the sum.
void VelcorPanel::sendPanelHangUp() {
    sendRecord(std::string("H\x01\x49", 3));
    setState(VELCOR_HANGUP_SENT);
    SetCallStatus("Sending Panel Hangup");
}

// The line must be in the modem's format before "+++" goes out. Stopping the call timer leaves the
// hang-up to its own timer, which repeats it until the modem answers.
void VelcorPanel::escape() {
    if (talkingToPanels())
        TalkToModem();
    sendRecord("+++");
    setState(VELCOR_HANGING_UP);
    SetCallStatus("Sending +++");
    hangUpStep_ = HANGUP_ESCAPE_SENT;
    hangUpTimer_.Start(kHangUpInterval);
    callTimer_.Start(0);
}

void VelcorPanel::continueHangUp() {
    // "ATH0" only once the modem listens to commands: after the escape's OK or its time. A
    // hang-up the modem does not answer means it is still online (the escape came inside its
    // guard time and went as data): after a quiet interval the escape goes again.
    if (hangUpStep_ != HANGUP_TO_SEND && !hangUpTimer_.Expired())
        return;
    // With a silent modem the steps are "+++" at 0 s, "ATH0" at 2 s, "+++" again at 4 s, and so on
    // until an OK or NO CARRIER comes.
    if (hangUpStep_ == HANGUP_SENT) {
        escape();
        return;
    }
    sendRecord("ATH0\r");
    SetCallStatus("Sending ATH0");
    hangUpStep_ = HANGUP_SENT;
    hangUpTimer_.Start(kHangUpInterval);
}

// In these states there is no call to end or its hang-up is already repeating; a new escape would
// start that sequence over.
void VelcorPanel::callEnded() {
    if (state_ == VELCOR_HANGING_UP || state_ == VELCOR_WAITING || state_ == VELCOR_INIT)
        return;
    if (tracing())
        Trace("call still going after " + std::to_string(kCallTime / 1000) + " s: ended");
    escape();
}

// --- what comes in -------------------------------------------------------------------------

void VelcorPanel::Receive(std::string_view bytes) {
    if (!talkingToPanels()) {
        receiveFromModem(bytes);
        return;
    }
    if (tracing())
        Trace("received " + PrintableBytes(bytes));
    ShowTraffic(bytes, 0);
    // records_ grows only here and never past kRecordBuffer, so the subtraction cannot wrap. With
    // 250 bytes held and 10 arriving, 6 are kept and 4 dropped.
    const std::size_t room = kRecordBuffer - records_.size();
    records_.append(bytes.substr(0, room));
    if (bytes.size() > room) {
        droppedBytes_ += bytes.size() - room;
        if (tracing())
            Trace("record buffer full: " + std::to_string(bytes.size() - room) + " bytes dropped");
    }
}

void VelcorPanel::receiveFromModem(std::string_view bytes) {
    modemAnswer_.append(bytes);
    // Only the newest 1024 bytes stay, so a stream without a CR cannot grow the text without end.
    if (modemAnswer_.size() > kMaxModemAnswer)
        modemAnswer_.erase(0, modemAnswer_.size() - kMaxModemAnswer);
    while (modemAnswer_.find('\r') != std::string::npos) {
        if (!responded()) {
            // The modem may echo the set-up it answers.
            const std::string echo = initString() + "\r";
            if (modemAnswer_.starts_with(echo)) {
                modemAnswer_.erase(0, echo.size());
                // An echo with nothing behind it already proves that the modem is there, so it
                // counts as the answer.
                if (modemAnswer_.empty()) {
                    modemAnswered();
                    return;
                }
                continue;
            }
        }
        const std::size_t end = modemAnswer_.find('\r');
        const int code = ModemResultBefore(modemAnswer_, end);
        ShowTraffic(std::string_view(modemAnswer_).substr(0, end + 1), 1);
        // The line is removed before its result is acted on, because modemOk may clear the whole
        // text; erasing afterwards would work on changed contents.
        modemAnswer_.erase(0, end + 1);
        if (code >= 0)
            modemResult(code);
    }
}

// Stopping the response timer keeps Service from setting up a modem that has answered.
void VelcorPanel::modemAnswered() {
    setResponded(true);
    setState(VELCOR_WAITING);
    responseTimer_.Start(0);
    SetCallStatus("Waiting...");
}

void VelcorPanel::modemResult(int code) {
    if (tracing())
        Trace("modem: result " + std::to_string(code) + " (" + ModemResultText(code) + ")");
    switch (code) {
    // Further rings of a call already being answered do nothing. The 60 s run from "ATA" and cover
    // the whole call.
    case MODEM_RING:
        if (state_ != VELCOR_WAITING)
            return;
        sendRecord("ATA\r");
        setState(VELCOR_SENDING_ATA);
        SetCallStatus("Sending ATA");
        callTimer_.Start(kCallTime);
        return;
    case MODEM_CONNECT:
        // A connect counts only for a call being answered; other connect codes are not answered.
        if (state_ != VELCOR_WAITING && state_ != VELCOR_SENDING_ATA)
            return;
        TalkToPanel();
        setState(VELCOR_AWAIT_ACCOUNT);
        SetCallStatus("Waiting for Account Record");
        // After a ring the timer already runs and keeps its start. It is started here for a
        // connect that came while waiting, without an "ATA".
        if (!callTimer_.running())
            callTimer_.Start(kCallTime);
        return;
    // The carrier is gone, so no escape is needed: HANGUP_TO_SEND lets "ATH0" go at the next run
    // of the states.
    case MODEM_NO_CARRIER:
        setState(VELCOR_HANGING_UP);
        SetCallStatus("Received NoCarrier");
        setOnline(false);
        hangUpStep_ = HANGUP_TO_SEND;
        callTimer_.Start(0);
        return;
    case MODEM_OK: modemOk(); return;
    default: return;
    }
}

// An OK carries no hint of what it answers, so its meaning comes from the state and the hang-up
// step.
void VelcorPanel::modemOk() {
    if (!responded())
        modemAnswered();
    if (state_ == VELCOR_SENDING_ATA) {
        setOnline(true);
        setState(VELCOR_AWAIT_ACCOUNT);
        SetCallStatus("Receive Phone on Hook");
        return;
    }
    if (state_ != VELCOR_HANGING_UP)
        return;
    if (hangUpStep_ == HANGUP_ESCAPE_SENT) {
        // The escape's OK: the modem is in command mode, still off-hook.
        setOnline(false);
        SetCallStatus("Into Command Mode");
        hangUpStep_ = HANGUP_TO_SEND;
        return;
    }
    // The hang-up is confirmed. Both buffers are emptied so the next call starts with nothing left
    // over; clearing modemAnswer_ also ends the loop in receiveFromModem.
    if (hangUpStep_ == HANGUP_SENT) {
        setState(VELCOR_WAITING);
        setTalkingToPanels(false);
        records_.clear();
        modemAnswer_.clear();
        hangUpTimer_.Start(0);
        SetCallStatus("Waiting...");
    }
}

} // namespace orvessa
