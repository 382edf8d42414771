#pragma once
// A port that drives a Hayes-command modem in numeric-result mode: it sends the optional first
// string, the initialisation string, the dial command, the escape and the hang-up, each with its
// own time-out, and turns numeric result codes into line-state flags and the line's baud rate.
// It does not read the modem's answers itself: the owner collects them, recognises a numeric
// result and passes it to OnResult. On a directly wired port no modem command is ever sent.
#include "ioserver/lines/port.h"
#include "ioserver/app/timer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orvessa {

// Numeric result codes of the modem (ATV0), and the one the driver sets itself.
enum ModemResult {
    MODEM_OK = 0,
    MODEM_CONNECT = 1,
    MODEM_RING = 2,
    MODEM_NO_CARRIER = 3,
    MODEM_ERROR = 4,
    MODEM_CONNECT_1200 = 5,
    MODEM_NO_DIALTONE = 6,
    MODEM_BUSY = 7,
    MODEM_NO_ANSWER = 8,
    MODEM_CONNECT_2400 = 10,
    MODEM_CONNECT_4800 = 11,
    MODEM_CONNECT_9600 = 12,
    MODEM_NOT_RESPONDING = 13, // set when the response timer runs out
};

// The last command sent.
enum ModemStep {
    MODEM_STEP_NONE = 0,
    MODEM_STEP_ESCAPE = 1,
    MODEM_STEP_INIT = 2,
    MODEM_STEP_DIAL = 3,
    MODEM_STEP_HANGUP = 4,
    MODEM_STEP_FIRST_STRING = 5,
};

// The text shown for a result code in exceptions and captions.
const char *ModemResultText(int code);

// The numeric result that the text before `end` (a CR) reads as, blanks and line feeds before
// it allowed; -1 when it is no number of at most three digits.
int ModemResultBefore(std::string_view text, std::size_t end);

class Modem : public IOPort {
public:
    static constexpr std::uint32_t kFirstStringTimeout = 4000;
    static constexpr std::uint32_t kInitTimeout = 60000;
    static constexpr std::uint32_t kDialTimeout = 60000;
    static constexpr std::uint32_t kHangUpTimeout = 2000;
    static constexpr std::uint32_t kEscapeTimeout = 2000;
    // After a connect the modem may still send text (a rate, a protocol) for this long.
    static constexpr std::uint32_t kSettleTime = 2000;
    static constexpr std::size_t kMaxFirstString = 60;

    // Requests the network keeps in the modem (bit numbers of the original flag word).
    enum NetworkRequest : std::uint8_t {
        RestartWanted = 1 << 0,
        FirstStringSent = 1 << 2,
        FirstStringWanted = 1 << 3,
        ResetOnOk = 1 << 4,
    };
    static constexpr std::uint8_t kFirstStringRequests = FirstStringSent | FirstStringWanted;

    Modem(const std::string &name, const std::optional<ComPortRow> &row, int inputQueueSize, int outputQueueSize);
    Modem(const std::string &name, const std::optional<ComPortRow> &row, int inputQueueSize, int outputQueueSize,
          std::unique_ptr<PortLine> line);
    ~Modem() override;

    void Service() override;

    // [IOServer] "First Modem String" and a CR, with DTR dropped around the write; false (and
    // nothing touched beyond step and result code) when the key is empty.
    bool SendFirstString();
    // [IOServer] "Modem" (default "ATQ0E0V0X4") and a CR, with DTR dropped around the write.
    void SendInit();
    // [IOServer] "Dial String" (default "ATDT"), the number and a CR.
    void Dial(const std::string &number);
    void HangUp();
    // full: "+++" while online, a bare CR while dialing (aborts the dial), else nothing at all.
    // Not full: "+++" whatever the state.
    void Escape(bool full);
    // Sends the current step's command again and counts a retry.
    void RetryStep(const std::string &number);
    // Back to the state of a new port: every flag but the network's first-string request
    // cleared, no retries, no step, no result, both timers stopped.
    void ResetLine();
    // A numeric result from the modem; rate is the network's configured baud rate.
    void OnResult(int code, int rate);
    const char *ResultText() const { return ModemResultText(resultCode_); }

    int resultCode() const { return resultCode_; }
    int step() const { return step_; }
    int retries() const { return retries_; }
    void setRetries(int count) { retries_ = count; }
    bool noResponse() const { return noResponse_; }
    bool responded() const { return responded_; }
    void setResponded(bool on) { responded_ = on; }
    bool dialing() const { return dialing_; }
    bool hangingUp() const { return hangingUp_; }
    void setHangingUp(bool on) { hangingUp_ = on; }
    bool online() const { return online_; }
    void setOnline(bool on) { online_ = on; }
    bool justConnected() const { return justConnected_; }
    bool awaitingResult() const { return awaitingResult_; }
    void setAwaitingResult(bool on) { awaitingResult_ = on; }
    bool connectSeen() const { return connectSeen_; }
    void setConnectSeen(bool on) { connectSeen_ = on; }
    // The network's requests: set, clear and test bits of NetworkRequest.
    bool hasRequest(std::uint8_t bits) const { return (networkRequests_ & bits) != 0; }
    void setRequests(std::uint8_t bits) { networkRequests_ |= bits; }
    void clearRequests(std::uint8_t bits) { networkRequests_ &= static_cast<std::uint8_t>(~bits); }
    // Runs out kSettleTime after a connect; the network then stops awaiting a result.
    IOTimer &settleTimer() { return settleTimer_; }
    IOTimer &responseTimer() { return responseTimer_; }

    // A readable trace of what the layers of this port do on the line, one line per event
    // (modem commands and results, packets, replies, report lines, garbage skipped).
    using TraceSink = std::function<void(const std::string &line)>;
    void setTrace(TraceSink sink) { trace_ = std::move(sink); }

protected:
    bool tracing() const { return static_cast<bool>(trace_); }
    void Trace(const std::string &line) const;

private:
    // Writes one command: clears no response and link up (unless told not to), writes the
    // pieces, shows them in the traffic window and starts waiting for the result.
    void sendCommand(std::initializer_list<std::string_view> pieces, int step, std::uint32_t timeout,
                     bool clearLineState = true);
    void beginCommand(bool clearLineState);
    void writePiece(std::string_view text);
    void awaitResult(int step, std::uint32_t timeout);
    void sendWithDtrPulse(const std::string &text, int step, std::uint32_t timeout);
    void connected(int rate);

    int resultCode_ = 0;
    int step_ = MODEM_STEP_NONE;
    IOTimer responseTimer_;
    IOTimer settleTimer_;
    bool noResponse_ = false;
    bool responded_ = false;
    bool dialing_ = false;
    bool hangingUp_ = false;
    bool online_ = false;
    bool justConnected_ = false;
    bool awaitingResult_ = false;
    bool connectSeen_ = false;
    std::uint8_t networkRequests_ = 0;
    int retries_ = 0;
    TraceSink trace_;
};

} // namespace orvessa
