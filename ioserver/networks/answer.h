#pragma once
// A dial-in line: a modem on which panel networks call the I/O server. It waits for a ring,
// answers, asks the caller who it is, logs in to the caller's APM with the network's password,
// fetches the event that made the panel call, hands that line to the network's panel lines,
// logs off and hangs up. It is a network for its tables, APMs and line routing, but its poll
// and packet queue never run: everything on this line is written raw, step by step, by its own
// answer states.
//
// The password leaves only for a caller whose account names a network with a 4420p APM row at
// the address the caller gave; any other caller is hung up on without it.
#include "ioserver/networks/network.h"
#include "ioserver/lines/traffic_text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orvessa {

class IOAnswer : public IONetwork {
public:
    enum State {
        ANSWER_INIT = 0,
        ANSWER_WAITING = 1,
        ANSWER_SENDING_ATA = 2,
        ANSWER_CONNECTED = 3,
        ANSWER_INQUIRY_SENT = 4,
        ANSWER_ACCOUNT = 5,
        ANSWER_LOGIN = 6,
        ANSWER_LOGIN_SENT = 7,
        ANSWER_REQUEST = 8,
        ANSWER_REQUEST_SENT = 9,
        ANSWER_EVENT = 10,
        ANSWER_DISCONNECT = 11,
        ANSWER_DISCONNECT_SENT = 12,
        ANSWER_LOGOFF = 13,
        ANSWER_LOGOFF_SENT = 14,
        ANSWER_ESCAPE = 15,
        ANSWER_ESCAPE_SENT = 16,
        ANSWER_HANGUP = 17,
        ANSWER_HANGUP_SENT = 18,
    };

    static constexpr std::uint32_t kInitTimeout = 10000;
    static constexpr std::uint32_t kEscapeTimeout = 4000;
    // From the answer command: a call still going after this is ended.
    static constexpr std::uint32_t kCallTime = 30000;
    static constexpr int kPanelBaudRate = 2400;
    // The priority a caller's network takes for the call.
    static constexpr int kCallPriority = 3;
    // Received text kept while an answer is awaited; beyond it the oldest goes.
    static constexpr std::size_t kMaxAnswer = 4096;

    IOAnswer(const std::string &portName, const std::optional<ComPortRow> &row);
    IOAnswer(const std::string &portName, const std::optional<ComPortRow> &row, std::unique_ptr<PortLine> line);
    ~IOAnswer() override;

    void Receive(std::string_view bytes) override;
    // The modem's service, then the action of the state, then the two timers.
    void Service() override;
    // Only callers select a network on this line: a connect or disconnect asked for elsewhere
    // would reset the modem in the middle of a call.
    bool SelectNetwork(const std::string &name, int priority, const std::string &text) override;
    bool Disconnect(const std::string &name, int checkSchedule, const std::string &text) override;

    // Takes the account's network row for the call and, when table "apm" has a 4420p at the
    // address on it, makes that APM and enables it; false when no network has that name.
    virtual bool SelectDialInNetwork(const std::string &account, const std::string &address);

    // [IOServer] "Velcor Dialin" and a CR, with DTR dropped around the write.
    void SendAnswerInit();
    // The response time ran out: the set-up, the escape or the hang-up again.
    void RetryStep();
    // The caption: "Velcor : " while talking to panels, else "Modem : ", then the text.
    void SetAnswerStatus(const std::string &text);

    int state() const { return state_; }
    int previousState() const { return previousState_; }
    const std::string &answerBuffer() const { return answer_; }
    const std::string &accountName() const { return accountName_; }
    const std::string &panelAddress() const { return panelAddress_; }
    // The caller's account named a network with a 4420p at its address.
    bool callerKnown() const { return callerKnown_; }
    const IOTimer &responseTimer() const { return responseTimer_; }
    const IOTimer &callTimer() const { return callTimer_; }

private:
    void setState(int state);
    void runStates();
    void receiveFromPanel(std::string_view bytes);
    void receiveFromModem(std::string_view bytes);
    void takeModemLine(int code, const std::string &line);
    void modemAnswered();
    void answerRing();
    void connected();
    void okResult();
    // The text this state waits for, before a CR.
    std::string expectedEcho() const;
    void writeRaw(const std::string &bytes);

    void sendInquiry();
    void takeAccount();
    void sendLogin();
    void refuseCaller();
    void requestEvent();
    void takeEventLine();
    void sendDisconnect();
    void sendLogoff();
    void escape();
    void hangUp();
    bool placeCallerApm(const std::string &address);
    std::string twoDigitAddress() const;

    int state_ = ANSWER_INIT;
    int previousState_ = ANSWER_INIT;
    std::string answer_;
    std::string panelAddress_;
    std::string accountName_;
    // What the caller answered the inquiry with, kept to report a refused caller.
    std::string accountReply_;
    bool accountRead_ = false;
    bool callerKnown_ = false;
    // The line's refusal of the modem's settings was said once.
    bool formatRefusalShown_ = false;
    IOTimer responseTimer_;
    IOTimer callTimer_;
    // The traffic window never shows the password a caller echoes.
    PasswordMask passwordMask_;
};

} // namespace orvessa
