#pragma once
// A panel network on a port: the port's protocol stack grown into the I/O server's object for
// one network of table "network" at a time. It connects (or dials) the network, asks the panels
// to hold their events while it sets the APMs up, checks the line, keeps the panel clocks in
// step, creates and owns the APMs, routes panel lines and commands to them, and shuts the
// network down again. Its state shows in its caption, its APM list, exceptions and state
// changes; its window only shows that state.
#include "ioserver/networks/apm_list.h"
#include "ioserver/panels/apm.h"
#include "ioserver/lines/mirp_transport.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvessa {

class IOApm4420p;

// What the network takes from its row of table "network" when it is selected.
struct NetworkRow {
    std::string name;
    bool dialup = false;              // "Type" is "Dialup"
    timedate::Seconds timeOffset = 0; // "Time Area" hours, in seconds
    std::string phoneNumber;
    std::string connectSchedule;
    int baudRate = 0;
    std::string password;             // at most 12 characters
    int protocol = 3;                 // "4410/4420" 0, "4420" 1, "4420e" 2, anything else 3
};

// The protocol generation of a "Protocol" text.
int NetworkProtocolOf(const std::string &text);

// Settings of a network from [IOServer], read when the network is made.
struct NetworkSettings {
    static constexpr int kDefaultUnbufferingMessages = 10;
    static constexpr int kDefaultUnbufferingSeconds = 10;
    static constexpr int kDefaultLoopCheckSeconds = 5;

    bool flowControl = false; // "BBB"
    int unbufferingMessages = kDefaultUnbufferingMessages;
    std::uint32_t unbufferingInterval = kDefaultUnbufferingSeconds * 1000;
    std::uint32_t loopCheckInterval = kDefaultLoopCheckSeconds * 1000;

    static NetworkSettings Read();
};

class IONetwork : public MIRPTransport {
public:
    static constexpr int kApmSlots = 100;

    // Exceptions of a network.
    static constexpr int kConnected = 20;
    static constexpr int kDisconnected = 21;
    static constexpr int kLoopFailed = 256;
    static constexpr int kLoopRestored = 257;
    static constexpr int kUnrecognizedApm = 260;
    static constexpr int kConnectFailure = 270;
    static constexpr int kDisconnectFailure = 271;
    static constexpr int kInvalidCommand = 279;

    // Command verb codes the network acts on.
    enum Command {
        CMD_CONNECT = 20,
        CMD_DISCONNECT = 21,
        CMD_UPDATE = 24,
        CMD_EVERY_APM = 28,
        CMD_SETTIME = 50,
        CMD_CREATEAPM = 73,
        CMD_DESTROYAPM = 74,
    };

    // The window's commands: per-APM (menu 3) and view (menu 1009).
    enum WindowCommand {
        CM_RELOAD_CARDS = 1001,
        CM_RELOAD_TIME_SCHEDULES = 1002,
        CM_RELOAD_HOLIDAYS = 1003,
        CM_RELOAD_ALL = 1004,
        CM_INITIALIZE_APM = 1005,
        CM_COLD_RESTART = 1006,
        CM_WARM_RESTART = 1007,
        CM_PROPERTIES = 1008,
        CM_LARGE_ICONS = 1010,
        CM_SMALL_ICONS = 1011,
        CM_LIST = 1012,
        CM_DETAIL = 1013,
        CM_SORT_BY_NUMBER = 1014,
        CM_SORT_BY_NAME = 1015,
        CM_AUTO_ARRANGE = 1016,
    };
    // Bit 3 of the operator's privilege mask allows the per-APM commands.
    static constexpr unsigned kApmCommandPrivilege = 8;

    // Loop states.
    enum LoopState { LOOP_UNKNOWN = 0, LOOP_FAILED = 1, LOOP_OK = 2 };

    // Timing.
    static constexpr std::uint32_t kClockInterval = 3600000;
    static constexpr std::uint32_t kScheduleInterval = 90000;
    static constexpr std::uint32_t kSettleWhileHeld = 500;
    static constexpr std::uint32_t kSettle = 1000;
    // Unanswered modem commands re-sent before the connect fails.
    static constexpr int kModemRetries = 4;
    // Start-up buffering commands sent before the network counts as not answering.
    static constexpr int kBufferAttempts = 3;
    // More failed checks than this fail the loop; this many fail it while inactive.
    static constexpr int kLoopFailures = 10;
    static constexpr int kLoopFailuresInactive = 13;
    static constexpr int kDefaultDialupRetry = 8;

    // Puts every row of table "network" on this port that is "In Use" back to "N".
    IONetwork(const std::string &portName, const std::optional<ComPortRow> &row);
    IONetwork(const std::string &portName, const std::optional<ComPortRow> &row, std::unique_ptr<PortLine> line);
    ~IONetwork() override;

    void Receive(std::string_view bytes) override;
    void Service() override;
    void Open() override;
    void Close() override;
    void EventLine(int address, const std::string &text, timedate::Seconds time) override;
    void CardReportLine(int address, const std::string &text, timedate::Seconds time) override;
    void OnCheckResult(int result) override;
    void OnBufferResult(int state) override;
    void OnUnbufferResult(int state) override;

    // One step of the start-up, shut-down or running sequence per call.
    virtual void Poll();
    virtual void CreateApms();
    virtual void ReloadApms();
    virtual void DestroyApms();
    virtual void RemoveDeletedApms();
    virtual void ConnectFail();
    virtual void DisconnectFail();
    virtual void Enable();
    virtual void Disable();
    virtual void Activate();
    virtual void Deactivate();
    virtual void StartBuffering();
    virtual void UnbufferNext();
    virtual void StartUnbuffering();
    virtual void LoopOk();
    virtual void LoopFail();
    virtual void CheckLoop();
    virtual void EndNetworkCommand();
    // The caption: name, then " - " and the text when there is one.
    virtual void SetStatus(const std::string &name, const std::string &text = {});
    virtual void OnColumnClick(int column);
    // False while the network is up or busy; a shut-down is then under way.
    virtual bool CanClose();
    virtual void QueryApmBuffers();
    virtual bool DispatchCommand(const std::string &target, const NMessage &message);
    virtual bool SelectNetwork(const std::string &name, int priority, const std::string &text);
    virtual bool Disconnect(const std::string &name, int checkSchedule, const std::string &text);
    virtual void ResetTimers();

    // The window's commands, for the APM of the selected list row.
    bool CommandEnabled(int command) const;
    bool CommandChecked(int command) const;
    void RunCommand(int command);

    // The APMs: owned by address, and by door address for routing panel lines.
    IOApm *ApmAt(int address) const;
    IOApm *ApmAtDoor(int address) const;
    IOApm *FindApm(const std::string &name) const;
    void EnterDoor(int address, IOApm *apm);
    void LeaveDoor(int address, IOApm *apm);
    // Every APM once, by address.
    template <class F> void ForEachApm(F &&visit) const {
        for (const auto &apm : apms_)
            if (apm)
                visit(*apm);
    }
    // Every APM has finished its start-up.
    bool ApmsSettled() const;
    ApmList &apmList() { return list_; }
    const ApmList &apmList() const { return list_; }

    // Card downloads in progress, counted by the doors.
    void BeginDownload() { ++downloadsRunning_; }
    void EndDownload() {
        if (downloadsRunning_ > 0)
            --downloadsRunning_;
    }
    int downloadsRunning() const { return downloadsRunning_; }

    const std::string &caption() const { return caption_; }
    // Whoever shows the caption is told every new one; the number removes the listener again.
    int AddCaptionListener(std::function<void(const std::string &)> listener);
    void RemoveCaptionListener(int id);

    const std::string &networkName() const { return row_.name; }
    const NetworkRow &networkRow() const { return row_; }
    const NetworkSettings &networkSettings() const { return settings_; }
    const std::string &startText() const { return startText_; }
    int connectPriority() const { return connectPriority_; }
    int loopState() const { return loopState_; }
    int checkFailures() const { return checkFailures_; }
    int dialAttemptsLeft() const { return dialAttemptsLeft_; }
    bool portFree() const { return portFree_; }
    bool isDialup() const { return flags_.dialup; }
    bool networkEnabled() const { return flags_.enabled; }
    bool networkActive() const { return flags_.active; }
    bool commandPending() const { return flags_.commandPending; }
    bool isRunning() const { return flags_.running; }
    bool eventsHeld() const { return flags_.eventsHeld; }
    bool isStarting() const { return flags_.starting; }
    bool isStopping() const { return flags_.stopping; }
    bool checkPending() const { return flags_.checkPending; }

    // The event numbers a read's lines moved wait for its end (IOApm4420p::SaveLastMessage).
    void WaitNumber(IOApm4420p *apm);
    void ForgetNumber(IOApm4420p *apm);

protected:
    // A read's event numbers are written at its end while every point row written so far is
    // synced; otherwise they wait for the next tick, which syncs the point rows once and then
    // writes them: no stored number counts an event whose point row a power cut could lose,
    // and the event road pays one sync a tick, not one a read.
    void EndOfRead() override;

private:
    // A dial-in line takes its caller's network row and APM as a selection would.
    friend class IOAnswer;

    struct Flags {
        bool dialup = false;
        bool enabled = false;
        bool active = false;
        bool commandPending = false;
        bool running = false;
        bool eventsHeld = true;
        bool starting = false;
        bool stopping = false;
        bool bufferRequest = true;
        bool flowReleased = false;
        bool bufferTimedOut = false;
        bool checkPending = false;
    };

    // Syncs the point rows, then writes the waiting numbers; false when the sync failed and
    // they wait still.
    bool writeWaitingNumbers();
    void releaseInUseRows();
    bool setInUse(const char *from, const char *to);
    bool loadRow(const std::string &name);
    void reloadCaches();
    // The shut-down as a disconnect asks for it, without the disconnect's checks.
    void requestShutdown(const std::string &text);
    void serviceRound();
    void pollStarting();
    void pollModem();
    void pollStartupHangUp();
    void pollStopping();
    void pollShutdownModem();
    void pollRunning();
    void settleAfter();
    void finishUnbuffering();
    void checkConnectSchedule();
    void resendClock();
    void takeModemAnswer();
    bool dropEcho(const std::string &command, bool expected);
    void postNetworkException(int code, const std::string &response, const std::string &text = {}, long number = 0,
                              timedate::Seconds time = 0);
    void addListItem(IOApm &apm);
    void placeApm(std::unique_ptr<IOApm> apm);
    void destroyApm(int address);
    void runApmCommand(int command, IOApm &apm);
    IOApm *selectedApm() const;

    NetworkSettings settings_;
    NetworkRow row_;
    Flags flags_;
    std::string startText_;
    std::string modemAnswer_;
    std::vector<IOApm4420p *> numbersWaiting_;
    std::string caption_;
    std::vector<std::pair<int, std::function<void(const std::string &)>>> captionListeners_;
    int nextListenerId_ = 1;
    int connectPriority_ = 0;
    int dialAttemptsLeft_ = 0;
    int checkFailures_ = 0;
    int bufferingAttempts_ = 0;
    int unbufferSteps_ = 0;
    int retryBufferCount_ = 0;
    bool bufferCommandSent_ = false;
    int loopState_ = LOOP_UNKNOWN;
    int downloadsRunning_ = 0;
    bool portFree_ = true;
    bool secondTick_ = false;
    bool inService_ = false;
    IOTimer checkTimer_;
    IOTimer clockTimer_;
    IOTimer commandSettleTimer_;
    IOTimer scheduleTimer_;
    IOTimer unbufferTimer_;
    std::array<std::unique_ptr<IOApm>, kApmSlots> apms_;
    std::array<IOApm *, kApmSlots> doorApms_{};
    ApmList list_;
};

} // namespace orvessa
