#pragma once
// A dial-in line for the alarm panels of the maker's two other families (a "Velcor" line). It
// answers a call, switches the line to the panels' format, reads the caller's account record,
// answers it with the security code, reads the violation the panel reports, tells the panel to
// hang up, takes its final acknowledgement, and hangs the modem up before it waits again. The
// records are bytes, written raw; there is no packet queue and there are no APMs.
#include "ioserver/lines/line_format.h"
#include "ioserver/lines/modem.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvessa {

// The five bytes that answer an account record. The panels' own derivation is not known here:
// the security source is sent as it came, which a site must confirm against its panels.
std::array<std::uint8_t, 5> SecurityCode(const std::array<std::uint8_t, 5> &source);

// The sum, modulo 256, of the bytes (each taken as a signed byte, which gives the same low
// byte as taking them unsigned).
std::uint8_t RecordSum(std::string_view bytes);

class VelcorPanel : public Modem {
public:
    enum State {
        VELCOR_INIT = 0,
        VELCOR_WAITING = 1,
        VELCOR_SENDING_ATA = 2,
        VELCOR_AWAIT_ACCOUNT = 4,
        VELCOR_ACCOUNT = 5,
        VELCOR_CODE_SENT = 6,
        VELCOR_VIOLATION = 7,
        VELCOR_HANGUP_SENT = 8,
        VELCOR_FINAL_OK = 9,
        VELCOR_HANGING_UP = 10,
    };
    // Where the modem's hang-up stands in state 10.
    enum HangUpStep {
        HANGUP_TO_SEND,     // "ATH0" goes at the next service (after NO CARRIER, or the escape's OK)
        HANGUP_ESCAPE_SENT, // "+++" is out: its OK, or the time, lets the hang-up go
        HANGUP_SENT,        // "ATH0" is out; unanswered, the escape and the hang-up go again
    };

    static constexpr std::size_t kRecordBuffer = 256;
    static constexpr std::uint32_t kInitTimeout = 10000;
    // From the answer: a call still going after this is ended.
    static constexpr std::uint32_t kCallTime = 60000;
    // The wait for the escape's OK, and between repeats of the hang-up.
    static constexpr std::uint32_t kHangUpInterval = 2000;
    static constexpr std::size_t kMaxModemAnswer = 1024;
    static constexpr LineFormat kPanelFormat{110, 8, LineSettings::EvenParity, LineSettings::TwoStopBits};
    static constexpr LineFormat kModemFormat{300, 7, LineSettings::EvenParity, LineSettings::OneStopBit};

    // Records: their lengths and the byte that closes each before its sum.
    static constexpr std::size_t kFirstFamilyAccount = 18;  // kind 60h-6Fh, 10h at 16
    static constexpr std::size_t kSecondFamilyAccount = 14; // kind 40h-4Fh, 0Ch at 12
    static constexpr std::size_t kShortViolation = 9;       // 07h at 7
    static constexpr std::size_t kLongViolation = 13;       // 0Bh at 11
    static constexpr std::size_t kShortRecord = 3;          // "X" and "E"
    static constexpr std::size_t kSecurityEcho = 5;         // "S", 03h at 3

    VelcorPanel(const std::string &name, const std::optional<ComPortRow> &row);
    VelcorPanel(const std::string &name, const std::optional<ComPortRow> &row, std::unique_ptr<PortLine> line);
    ~VelcorPanel() override;

    void Receive(std::string_view bytes) override;
    // The modem's service, the records that came, then the step of the state and the timers.
    void Service() override;

    // [IOServer] "Velcor Dialin" and a CR, with DTR dropped around the write.
    void SendInit();
    // 110 baud 8E2, record buffer emptied.
    void TalkToPanel();
    // 300 baud 7E1.
    void TalkToModem();
    // Takes the whole records at the head of the buffer (panel mode only).
    void ParseRecords();
    // The caption: "Velcor : " in panel mode, else "Modem : ", then the text.
    void SetCallStatus(const std::string &text);

    const std::string &caption() const { return caption_; }
    // Whoever shows the caption is told every new one; the number removes the listener again.
    int AddCaptionListener(std::function<void(const std::string &)> listener);
    void RemoveCaptionListener(int id);

    int state() const { return state_; }
    int previousState() const { return previousState_; }
    int hangUpStep() const { return hangUpStep_; }
    std::string_view records() const { return records_; }
    const std::string &modemAnswer() const { return modemAnswer_; }
    int accountKind() const { return accountKind_; }
    const std::array<std::uint8_t, 5> &accountFields() const { return accountFields_; }
    const std::array<std::uint8_t, 5> &securitySource() const { return securitySource_; }
    const std::vector<std::uint8_t> &violationFields() const { return violationFields_; }
    const IOTimer &callTimer() const { return callTimer_; }

private:
    enum class Take { Taken, Wait, Garbage };

    void setState(int state);
    void receiveFromModem(std::string_view bytes);
    void modemResult(int code);
    void modemOk();
    void modemAnswered();
    void runStates();
    void sendRecord(const std::string &bytes);
    void sendSecurityCode();
    void sendPanelHangUp();
    void escape();
    void continueHangUp();
    void callEnded();

    Take takeRecord();
    Take takeAccount();
    Take takeViolation();
    Take takeFinalOk();
    Take takeError();
    Take takeSecurityEcho();
    void dropGarbage();
    void removeRecord(std::size_t length);

    int state_ = VELCOR_INIT;
    int previousState_ = VELCOR_INIT;
    int hangUpStep_ = HANGUP_TO_SEND;
    std::string modemAnswer_;
    std::string records_;
    std::size_t droppedBytes_ = 0;
    int accountKind_ = 0;
    std::array<std::uint8_t, 5> accountFields_{};
    // From the last first-family account; zeros before any.
    std::array<std::uint8_t, 5> securitySource_{};
    std::vector<std::uint8_t> violationFields_;
    IOTimer responseTimer_;
    IOTimer callTimer_;
    IOTimer hangUpTimer_;
    bool formatRefusalShown_ = false;
    std::string caption_;
    std::vector<std::pair<int, std::function<void(const std::string &)>>> captionListeners_;
    int nextListenerId_ = 1;
};

} // namespace orvessa
