#pragma once
// Panels that call the I/O server's dial-in lines, behind the simulated modem (which rings and
// connects them): a panel network calling in, and an alarm panel of the maker's two other
// families calling a "Velcor" line.
//
// The network answers the host's inquiry SOH "J 00-I" CR with "J 00-I<account>,<nn>" CR, takes
// the login SOH "G nn-L:<password>" CR (echoed when the password is right, unanswered when not),
// answers the event request SOH "J nn-M" CR with SOH "J nn-M", its numbered event line and "+"
// CR (only once logged in), and echoes every other line.
//
// The other-family panel sends its account record (18 bytes for the first family, 14 for the
// second), waits for the security code, reports its violation (9 or 13 bytes), waits for the
// hang-up record and sends its final OK. Its bytes leave one at a time at its pace (110 baud),
// and it can put the faults of a poor line in: error records, wrong sums, stray "F" bytes.
#include "tools/panelsim/sim/apm_panel.h"
#include "tools/panelsim/sim/panel_model.h"

#include <QElapsedTimer>

#include <array>
#include <cstdint>
#include <deque>
#include <random>
#include <string>

namespace panelsim {

class NetworkCaller : public PanelModel {
public:
    // Bytes held while a line is incomplete, at most.
    static constexpr std::size_t kMaxHeld = 4096;

    NetworkCaller(std::string account, int address, std::string password);

    void onReceive(std::string_view bytes, const Reply &reply) override;
    void onCarrier(bool up) override;

    // The inquiry is answered with this text (and a CR) instead of the account, as a panel set
    // up wrongly answers ("J 00-IWAREHOUSE" without its address).
    void setAccountReply(std::string reply) { accountReply_ = std::move(reply); }
    // The text of the next call's event (after the reader field); without one the panel
    // reports "#001 ALARM".
    void queueEvent(const std::string &text) { events_.push_back(text); }
    // The request is answered without its event line, or not at all.
    void setSilent(bool silent) { silent_ = silent; }

    bool loggedIn() const { return loggedIn_; }
    int calls() const { return calls_; }
    int loginsTaken() const { return loginsTaken_; }
    int loginsRefused() const { return loginsRefused_; }
    int eventsReported() const { return eventsReported_; }
    // The lines the host sent (without SOH and CR), passwords included.
    const std::deque<std::string> &lines() const { return lines_; }
    // The panel's numbering of its event lines; the lines it sent stay in its ring.
    const ApmPanel &numbering() const { return numbering_; }

private:
    void takeLine(const std::string &line, const Reply &reply);
    std::string eventLine();

    std::string account_;
    int address_;
    std::string password_;
    std::string accountReply_;
    std::deque<std::string> events_;
    std::string held_;
    std::deque<std::string> lines_;
    ApmPanel numbering_{PanelKind::Apm4420p};
    bool silent_ = false;
    bool loggedIn_ = false;
    int calls_ = 0;
    int loginsTaken_ = 0;
    int loginsRefused_ = 0;
    int eventsReported_ = 0;
};

class OtherFamilyCaller : public PanelModel {
public:
    enum class Family { Commander, HolmvanePlus };
    // Chances (0-1) of a fault at each record the panel sends, drawn from its seed.
    struct Faults {
        double errorRecord = 0;   // an "E" record in place of the violation or of the final OK
        double badSum = 0;        // the record goes out with a wrong sum (and again, later)
        double strayF = 0;        // an "F" goes out ahead of the record
        double longViolation = 0; // the 13-byte violation instead of the 9-byte one
    };
    // A record not answered within this many ticks is sent again.
    static constexpr int kResendTicks = 25;
    // Ticks after the carrier before the first byte, while the host switches the line over.
    static constexpr int kStartTicks = 2;

    OtherFamilyCaller(Family family, std::array<std::uint8_t, 5> securitySource, std::uint32_t seed = 1);

    void onReceive(std::string_view bytes, const Reply &reply) override;
    void onTick(const Reply &reply) override;
    void onCarrier(bool up) override;

    void setFamily(Family family) { family_ = family; }
    void setFaults(const Faults &faults) { faults_ = faults; }
    // Bytes per tick (a 110-baud line carries about one in 100 ms); 0 sends each record whole.
    void setBytesPerTick(int bytes) { bytesPerTick_ = bytes; }
    // The violation goes out right after the account, without waiting for the security code.
    void setEarlyViolation(bool early) { earlyViolation_ = early; }

    // Records the panel sends: account, violation, final OK, error (sum included).
    static std::string AccountRecord(Family family, std::uint8_t kind, const std::array<std::uint8_t, 5> &source);
    static std::string ViolationRecord(bool longForm);
    static std::string FinalOk();
    static std::string ErrorRecord();
    static std::uint8_t Sum(std::string_view bytes);

    int calls() const { return calls_; }
    int codesReceived() const { return codesReceived_; }
    int wrongCodes() const { return wrongCodes_; }
    int hangUpsReceived() const { return hangUpsReceived_; }
    int finalOksSent() const { return finalOksSent_; }
    int faultsSent() const { return faultsSent_; }
    // The final OK went out.
    bool finished() const { return step_ == Step::FinalOk; }
    // The last security code taken (its five bytes).
    const std::string &lastCode() const { return lastCode_; }

private:
    enum class Step { Idle, Account, Violation, FinalOk };

    void sendRecord(const std::string &record);
    void sendAccount();
    void sendViolation();
    void takeHostRecords();
    bool chance(double p);

    Family family_;
    std::array<std::uint8_t, 5> source_;
    Faults faults_;
    std::mt19937 random_;
    int bytesPerTick_ = 1;
    bool earlyViolation_ = false;
    bool carrier_ = false;
    Step step_ = Step::Idle;
    int ticksWaiting_ = 0;
    int startTicks_ = 0;
    std::string out_;
    std::string in_;
    std::string lastCode_;
    int calls_ = 0;
    int codesReceived_ = 0;
    int wrongCodes_ = 0;
    int hangUpsReceived_ = 0;
    int finalOksSent_ = 0;
    int faultsSent_ = 0;
};

} // namespace panelsim
