/*
 * Drives a modem with AT commands and turns its numeric result codes into state flags for the
 * network that uses the line. Every command ends in awaitResult, which records the step and starts
 * the response timer. The wait then ends either in OnResult, which sorts the code into OK, failure
 * or connect, or in Service when the timer expires. Neither of them resends anything: RetryStep
 * repeats the recorded step when it is called. A new command overwrites the step and timer of the
 * one before, so commands have to go out one at a time.
 */
#include "ioserver/lines/modem.h"

#include "platform/ini/ini.h"

#include <cctype>

namespace orvessa {

namespace {

// V0 makes the modem answer with numbers instead of words, the only form ModemResultBefore can
// read; Q0 keeps the answers switched on and E0 stops the command echo. An ini entry replaces the
// whole string, so it needs the same settings.
constexpr const char *kDefaultInitString = "ATQ0E0V0X4";
constexpr const char *kDefaultDialString = "ATDT";

// A connect result that names its own line rate; 0 for the connects that take the caller's.
int connectRateOf(int code) {
    // A rate named here wins over the one passed to OnResult: MODEM_CONNECT_2400 gives 2400
    // whatever the caller's rate is.
    switch (code) {
    case MODEM_CONNECT: return 300;
    case MODEM_CONNECT_1200: return 1200;
    case MODEM_CONNECT_2400: return 2400;
    case MODEM_CONNECT_4800: return 4800;
    case MODEM_CONNECT_9600: return 9600;
    default: return 0;
    }
}

bool isFailure(int code) {
    switch (code) {
    case MODEM_NO_CARRIER:
    case MODEM_ERROR:
    case MODEM_NO_DIALTONE:
    case MODEM_BUSY:
    case MODEM_NO_ANSWER: return true;
    default: return false;
    }
}

// A command as the trace shows it: the CR that ends it by name.
std::string printable(std::string_view text) {
    std::string shown;
    for (char c : text)
        shown += c == '\r' ? std::string("<CR>") : std::string(1, c);
    return shown;
}

} // namespace

// Reads the result code that ends just before `end`, which must not exceed the text's length.
// Returns -1 when nothing but blanks and line feeds is there, or when anything other than one to
// three digits follows them. For "\n12\r" with end 3, the line feed is skipped and the result is
// 12.
int ModemResultBefore(std::string_view text, std::size_t end) {
    std::size_t at = 0;
    while (at < end && (text[at] == ' ' || text[at] == '\n'))
        ++at;
    // The three-character limit also keeps the sum below from overflowing.
    if (at == end || end - at > 3)
        return -1;
    int code = 0;
    for (; at < end; ++at) {
        if (!std::isdigit(static_cast<unsigned char>(text[at])))
            return -1;
        code = code * 10 + (text[at] - '0');
    }
    return code;
}

const char *ModemResultText(int code) {
    switch (code) {
    case MODEM_OK: return "Modem OK";
    case MODEM_CONNECT: return "Connect";
    case MODEM_NO_CARRIER: return "No Carrier";
    case MODEM_ERROR: return "Modem Error";
    case MODEM_CONNECT_1200: return "Connect 1200";
    case MODEM_NO_DIALTONE: return "No Dial Tone";
    case MODEM_BUSY: return "Busy";
    case MODEM_NO_ANSWER: return "No Answer";
    case MODEM_CONNECT_2400: return "Connect 2400";
    case MODEM_CONNECT_4800: return "Connect 4800";
    case MODEM_CONNECT_9600: return "Connect 9600";
    case MODEM_NOT_RESPONDING: return "Modem Not Responding";
    default: return "Connect With Error Detection"; // RING, 9 and the further connect codes
    }
}

Modem::Modem(const std::string &name, const std::optional<ComPortRow> &row, int inputQueueSize, int outputQueueSize)
    : Modem(name, row, inputQueueSize, outputQueueSize, nullptr) {}

Modem::Modem(const std::string &name, const std::optional<ComPortRow> &row, int inputQueueSize, int outputQueueSize,
             std::unique_ptr<PortLine> line)
    : IOPort(name, row, inputQueueSize, outputQueueSize, std::move(line)) {
    // An interval of 0 leaves a timer idle; OnResult uses the same call to end a wait.
    responseTimer_.Start(0);
    settleTimer_.Start(0);
}

Modem::~Modem() = default;

// On a timeout the step and the dialing and hanging-up flags stay as they were, so RetryStep can
// still repeat the command. noResponse_ also limits the trace to one line per timeout.
void Modem::Service() {
    IOPort::Service();
    if (responseTimer_.Expired()) {
        if (tracing() && !noResponse_)
            Trace("modem: no answer within " + std::to_string(responseTimer_.interval()) + " ms");
        noResponse_ = true;
        awaitingResult_ = false;
        resultCode_ = MODEM_NOT_RESPONDING;
    }
}

void Modem::Trace(const std::string &line) const {
    if (trace_)
        trace_(portName() + ": " + line);
}

// Without clearLineState an earlier timeout mark and the link state survive the command, as an
// escape on a live call needs.
void Modem::beginCommand(bool clearLineState) {
    if (clearLineState) {
        noResponse_ = false;
        setLinkUp(false);
    }
}

void Modem::writePiece(std::string_view text) {
    if (tracing() && !text.empty())
        Trace("modem: sent \"" + printable(text) + "\"");
    Write(text);
    // The second argument is 1 only for the piece that ends the command with CR, so "ATDT", the
    // number and "\r" give 0, 0, 1. The empty test guards back(), since a piece may be empty.
    ShowTraffic(text, !text.empty() && text.back() == '\r' ? 1 : 0);
}

// Called after the last byte is written, so the timeout does not include the writing. A settle
// time still running from an earlier connect is cancelled.
void Modem::awaitResult(int step, std::uint32_t timeout) {
    awaitingResult_ = true;
    step_ = step;
    responseTimer_.Start(timeout);
    settleTimer_.Start(0);
}

void Modem::sendCommand(std::initializer_list<std::string_view> pieces, int step, std::uint32_t timeout,
                        bool clearLineState) {
    beginCommand(clearLineState);
    for (std::string_view piece : pieces)
        writePiece(piece);
    awaitResult(step, timeout);
}

void Modem::sendWithDtrPulse(const std::string &text, int step, std::uint32_t timeout) {
    // Dropping DTR makes the modem leave any call and listen for commands afresh.
    beginCommand(true);
    OnClose(3);
    EscapeFunction(ESCAPE_CLRDTR);
    writePiece(text);
    EscapeFunction(ESCAPE_SETDTR);
    justConnected_ = false;
    dialing_ = false;
    hangingUp_ = false;
    awaitResult(step, timeout);
}

// Returns false when no first string is configured; nothing is sent then and no result will come.
// The step is already cleared by that point, so a later RetryStep sends nothing either.
bool Modem::SendFirstString() {
    step_ = MODEM_STEP_NONE;
    resultCode_ = MODEM_OK;
    const std::string first = ini::profileString("IOServer", "First Modem String", "", kMaxFirstString + 1);
    if (first.empty())
        return false;
    sendWithDtrPulse(first + "\r", MODEM_STEP_FIRST_STRING, kFirstStringTimeout);
    return true;
}

void Modem::SendInit() {
    const std::string init = ini::profileString("IOServer", "Modem", kDefaultInitString);
    sendWithDtrPulse(init + "\r", MODEM_STEP_INIT, kInitTimeout);
}

void Modem::Dial(const std::string &number) {
    const std::string dial = ini::profileString("IOServer", "Dial String", kDefaultDialString);
    // Has to be set before any answer arrives: OnResult tells a failed dial from a lost call by
    // this flag.
    dialing_ = true;
    sendCommand({dial, number, "\r"}, MODEM_STEP_DIAL, kDialTimeout);
}

void Modem::HangUp() {
    hangingUp_ = true;
    sendCommand({"ATH0\r"}, MODEM_STEP_HANGUP, kHangUpTimeout);
}

// With `full` set and the line neither online nor dialing, nothing is sent and no wait begins.
void Modem::Escape(bool full) {
    if (!full) {
        // The network's own escape on a live call: the line state stays as it is.
        sendCommand({"+++"}, MODEM_STEP_ESCAPE, kEscapeTimeout, false);
        return;
    }
    if (online_)
        sendCommand({"+++"}, MODEM_STEP_ESCAPE, kEscapeTimeout);
    else if (dialing_)
        sendCommand({"\r"}, MODEM_STEP_ESCAPE, kEscapeTimeout); // any character aborts a dial
}

void Modem::RetryStep(const std::string &number) {
    ++retries_;
    switch (step_) {
    case MODEM_STEP_ESCAPE: Escape(true); break;
    case MODEM_STEP_INIT: SendInit(); break;
    case MODEM_STEP_DIAL: Dial(number); break;
    case MODEM_STEP_HANGUP: HangUp(); break;
    case MODEM_STEP_FIRST_STRING: SendFirstString(); break;
    default: break;
    }
}

void Modem::ResetLine() {
    noResponse_ = responded_ = dialing_ = hangingUp_ = online_ = justConnected_ = awaitingResult_ = connectSeen_ = false;
    // A request for the first string outlives the reset; the other requests are dropped.
    networkRequests_ &= FirstStringWanted;
    retries_ = 0;
    step_ = MODEM_STEP_NONE;
    resultCode_ = MODEM_OK;
    responseTimer_.Start(0);
    settleTimer_.Start(0);
}

void Modem::OnResult(int code, int rate) {
    if (tracing())
        Trace("modem: result " + std::to_string(code) + " (" + ModemResultText(code) + ")");
    resultCode_ = code;
    responseTimer_.Start(0);
    if (code == MODEM_OK) {
        // An OK outside a dial or hang-up, such as the answer to an escape on a live call, leaves
        // justConnected_ alone.
        if (dialing_ || hangingUp_)
            justConnected_ = false;
        // The OK of the first string does not count as the modem's answer to the set-up.
        if (hasRequest(ResetOnOk | kFirstStringRequests))
            clearRequests(ResetOnOk | kFirstStringRequests);
        else
            responded_ = true;
        clearRequests(RestartWanted);
        online_ = dialing_ = hangingUp_ = awaitingResult_ = false;
        retries_ = 0;
        return;
    }
    if (isFailure(code)) {
        OnClose(3);
        // A failed dial keeps dialing set so the network gives up; a call lost while online
        // keeps online set so the network escapes and hangs up.
        if (dialing_) {
            online_ = false;
        } else {
            online_ = true;
            dialing_ = false;
        }
        awaitingResult_ = false;
        retries_ = 0;
        return;
    }
    connected(connectRateOf(code) != 0 ? connectRateOf(code) : static_cast<std::uint16_t>(rate));
}

// Sets the port to the connect rate before marking the line online, then starts the settle time.
// connectSeen_ outlasts the call: a later OK clears online_ but not this flag, which ResetLine
// clears.
void Modem::connected(int rate) {
    if (tracing())
        Trace("modem: online, line at " + std::to_string(rate) + " baud");
    SetBaudRate(rate);
    online_ = connectSeen_ = justConnected_ = true;
    dialing_ = false;
    retries_ = 0;
    settleTimer_.Start(kSettleTime);
}

} // namespace orvessa
