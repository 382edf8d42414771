#pragma once
// A Hayes-command modem in front of the panels. In command mode it takes "AT" lines (echo,
// verbose or numeric results, quiet, result-code level, reset, dial, hang-up, back online) and
// answers with result codes; a dial connects after a delay (or fails as the number is set up
// to), at a line rate of its own, and the modem then passes data between the host and the
// panels. Data only passes intact while the host's line runs at the connect rate, as on a real
// line. "+++" framed by the guard time returns to command mode; the far end hanging up gives
// NO CARRIER. A call can also come in: the modem rings ("RING", 2) until the host answers
// with "ATA" or the caller gives up, and then connects with the code the call was set up with.
#include "tools/panelsim/sim/panel_model.h"

#include <QElapsedTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace panelsim {

class HayesModem : public PanelModel {
public:
    enum Mode { Command, Dialing, Answering, Online };

    explicit HayesModem(std::unique_ptr<PanelModel> panels);

    void onReceive(std::string_view bytes, const Reply &reply) override;
    void onTick(const Reply &reply) override;
    void setNotice(Notice notice) override;

    // A number whose dial ends in this result (BUSY 7, NO ANSWER 8, NO DIALTONE 6, NO CARRIER 3,
    // or a connect code); numbers not set up connect at the connect rate.
    void setDialResult(const std::string &number, int resultCode);
    void setConnectRate(int rate) { connectRate_ = rate; }
    void setDialDelay(int ms) { dialDelayMs_ = ms; }
    void setGuardTime(int ms) { guardMs_ = ms; }
    // Reads the rate the host's line runs at; without it the rate is not checked.
    void setRateProbe(std::function<int()> probe) { rateProbe_ = std::move(probe); }
    // Sends no result codes at all, as a dead or unpowered modem.
    void setDead(bool dead) { dead_ = dead; }
    // The far end hangs up: NO CARRIER and back to command mode on the next tick.
    void hangUpRemote() { remoteHungUp_ = true; }
    // A call comes in: RING now and every ring interval, at most maxRings times; "ATA" connects
    // it at the line rate with the connect code (1 is CONNECT). False while a call is up or
    // rings already.
    bool ring(int lineRate, int connectCode = 1);
    void setRingInterval(int ms) { ringIntervalMs_ = ms; }
    void setMaxRings(int rings) { maxRings_ = rings; }
    // From "ATA" to the connect; a call answered while nothing rings ends in NO CARRIER then.
    void setAnswerDelay(int ms) { answerDelayMs_ = ms; }
    // "ATA" is answered OK without a connect, as a modem whose caller went away answers.
    void setAnswerWithOk(bool ok) { answerWithOk_ = ok; }
    // "ATA" gets no answer at all.
    void setAnswerSilently(bool silent) { answerSilently_ = silent; }
    bool ringing() const { return ringsLeft_ > 0; }
    int ringsSent() const { return ringsSent_; }
    int callsAnswered() const { return callsAnswered_; }

    Mode mode() const { return mode_; }
    bool carrier() const { return carrier_; }
    int lineRate() const { return lineRate_; }
    bool echo() const { return echo_; }
    bool verbose() const { return verbose_; }
    // The command lines taken, without their CR: the last kMaxCommandLines of them.
    static constexpr std::size_t kMaxCommandLines = 1000;
    const std::vector<std::string> &commandLines() const { return commandLines_; }
    std::string lastDialled() const { return lastDialled_; }

    // Numeric code and verbose text of a connect at a rate.
    static int ConnectCode(int rate);
    static std::string ResultWords(int code, int rate);

private:
    void commandByte(char c, const Reply &reply);
    void execute(const std::string &line, const Reply &reply);
    void dataBytes(std::string_view bytes, const Reply &reply);
    void finishDial(const Reply &reply);
    void answer();
    void finishAnswer(const Reply &reply);
    void ringOn(qint64 now, const Reply &reply);
    void dropCarrier();
    void sendResult(int code, const Reply &reply);
    int resultForLevel(int code) const;
    bool rateMatches() const;
    std::string garbled(std::string_view bytes) const;
    void resetSettings();

    std::unique_ptr<PanelModel> panels_;
    Mode mode_ = Command;
    bool carrier_ = false;
    int lineRate_ = 0;
    std::string line_;
    std::vector<std::string> commandLines_;
    std::map<std::string, int> dialResults_;
    std::string lastDialled_;
    int connectRate_ = 2400;
    int dialDelayMs_ = 200;
    int guardMs_ = 1000;
    bool echo_ = true;
    bool verbose_ = true;
    bool quiet_ = false;
    int resultLevel_ = 4;
    bool dead_ = false;
    bool remoteHungUp_ = false;
    std::function<int()> rateProbe_;

    QElapsedTimer clock_;
    qint64 dialDoneAt_ = 0;
    int ringIntervalMs_ = 2000;
    int maxRings_ = 8;
    int ringsLeft_ = 0;
    int ringsSent_ = 0;
    qint64 nextRingAt_ = 0;
    int callRate_ = 0;
    int callCode_ = 1;
    bool callWaiting_ = false; // rang and not yet answered or given up
    int answerDelayMs_ = 200;
    bool answerWithOk_ = false;
    bool answerSilently_ = false;
    qint64 answerDoneAt_ = 0;
    int callsAnswered_ = 0;
    qint64 lastDataAt_ = -1000000;
    int pluses_ = 0;
    qint64 thirdPlusAt_ = 0;
};

} // namespace panelsim
