#pragma once
// One door-controller panel (APM) of a panel network: it owns the panel's points, polls the
// panel on its check timer and keeps track of whether it answers, keeps its row of the
// network's APM list current, routes commands to itself or to one of its points, and turns
// panel events into exceptions and state changes. It holds the download lines every model
// shares and the initialize sequence; the model classes add their options, lines and event
// grammars on top.
#include "common/timedate.h"
#include "ioserver/panels/apm_response.h"
#include "ioserver/lines/packet.h"
#include "ioserver/points/point.h"
#include "ioserver/app/timer.h"
#include "ioserver/commands/nmessage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvessa {

class IONetwork;

enum ApmModel {
    APM_4410 = 1,
    APM_4420 = 2,
    APM_4420E = 3,
    APM_4420P = 4,
    APM_4420K = 5,
    APM_ELEVATOR = 6,
};

enum CommState {
    COMM_UNKNOWN = 0,
    COMM_FAILED = 1,
    COMM_ANSWERING = 2,
};

// The model text of the list ("4410" ... "4420k", "Elevator").
const char *ApmModelText(int model);
// The model of a "Type" text; 0 for a type that is none of the five.
int ApmModelOfType(const std::string &type);

class IOApm {
public:
    // Point addresses are slots 0-399 of the point tables: 9 the tamper input, 20 and 21 the
    // doors, 101-199 the inputs, 301-399 the outputs.
    static constexpr int kPointSlots = 400;
    static constexpr int kFirstDoor = 20;
    static constexpr int kSecondDoor = 21;
    static constexpr int kDefaultCheckSeconds = 300;
    static constexpr int kDefaultRecheckSeconds = 180;
    // The next poll comes up to this much later than its interval, so the APMs of a network
    // do not all poll in the same round.
    static constexpr std::uint32_t kCheckJitter = 5000;
    static constexpr std::uint32_t kRecheckJitter = 4000;
    // A poll put off while the network waits for a command's answer is tried again this soon.
    static constexpr std::uint32_t kDeferredPoll = 1000;

    // Exceptions of an APM.
    static constexpr int kApmFailed = 258;
    static constexpr int kApmRestored = 259;
    static constexpr int kApmGeneralError = 269;
    static constexpr int kInvalidCommand = 279;
    static constexpr int kRejectedCommand = 281;

    // Audit codes of an initialize: sent, answered, timed out, failed otherwise.
    static constexpr unsigned kAuditInitializeSent = 48;
    static constexpr unsigned kAuditInitializeAnswered = 1080;
    static constexpr unsigned kAuditInitializeFailed = 1081;
    static constexpr unsigned kAuditInitializeTimedOut = 1082;

    // Point states an answered command sets.
    static constexpr int kStatePulsed = 7;
    static constexpr int kStateLatchedOn = 10;
    static constexpr int kStateLatchedOff = 11;
    static constexpr int kStateLocked = 16;
    static constexpr int kStateUnlocked = 17;

    // Command verb codes the APM acts on.
    enum Command {
        CMD_INITIALIZE = 22,
        CMD_MODIFIED = 23,
        CMD_UPDATE = 24,
        CMD_EVERY_POINT = 28,
        CMD_CREATEPOINT = 69,
        CMD_DESTROYPOINT = 70,
        CMD_ENABLE = 71,
        CMD_DISABLE = 72,
    };

    // Reads the APM's row of table "apm" (by name and the network's name), registers the APM
    // in the network's door table and sets its list status "OFFLINE".
    IOApm(IONetwork &network, const std::string &name, bool flag);
    virtual ~IOApm();
    IOApm(const IOApm &) = delete;
    IOApm &operator=(const IOApm &) = delete;

    virtual void CreatePoints(bool flag);
    // The point object of a row; the elevator makes floors of its outputs.
    virtual std::unique_ptr<IOPoint> MakePoint(PointType type, const std::string &name, int address, bool flag);
    virtual void RefreshPoints(bool reload);
    virtual IOPoint *FindPoint(const std::string &name) const;
    virtual void TickPoints();
    // The network's service round: settles, ticks the points and polls when the check timer is due.
    virtual void Tick();
    virtual void Poll();
    virtual void SetCommResult(int result);
    virtual void Activate();
    virtual void Deactivate();
    virtual void CommRestored();
    virtual void CommFailed();
    // Queues a line for the panel; the packet number, or 0 when nothing was queued (no
    // network, the port refused it, or the line holds a control byte, which is reported).
    virtual std::uint32_t QueueCommand(const std::string &text, PacketCallback callback = {},
                                       void *argument = nullptr, int timeout = -1, int kind = PACKET_NORMAL);
    virtual void RestartCheckTimer();
    // Rewrites the APM's row of the list; an empty status shows "Running".
    virtual void SetStatus(const std::string &name, const std::string &status);
    virtual void OnResponse(int pointAddress, int code, int result);

    virtual void Enable();
    virtual void Disable();
    // The panel address of a door point (20, 21); the APM's own address for any other.
    virtual int DoorAddress(int doorPoint) const;
    // The door point (20, 21) of a panel address; 20 for an address that is not a door of this APM.
    virtual int DoorIndex(int panelAddress) const;
    virtual int OutputNumber(int pointAddress) const { return pointAddress - 300; }
    virtual int OutputAddress(int outputNumber) const { return outputNumber + 300; }
    virtual int InputNumber(int pointAddress) const { return pointAddress - 100; }
    virtual int InputAddress(int inputNumber) const { return inputNumber + 100; }
    virtual void HandleCommand(const std::string &target, const NMessage &message);
    virtual void CardReportLine(int panelAddress, const std::string &text, timedate::Seconds time);
    virtual void ProcessEvent(int panelAddress, const std::string &text, timedate::Seconds time);
    virtual void EnableIfDisabled();
    virtual bool IsOnline() const { return enabled_; }
    virtual void DisableIfEnabled();

    // The download operations shared by every model; the model classes add theirs.
    // Marks the row "Initialized" "P" and sends "C nn-B,<site code><options>", whose reply
    // marks it initialized or failed.
    virtual void Initialize();
    // Passes a "Modified" row on to the points and reloads them.
    virtual void Modified();
    virtual void SendStatusNumber(int number);
    virtual void SendTime(timedate::Seconds time);
    virtual void SendDate(timedate::Seconds time);
    virtual void SendYear(timedate::Seconds time);
    // A zone of the first door from the interval's times, by [IOServer] "Holiday Active".
    virtual void SendZone(int doorPoint, char zone, const std::string &interval, bool skipEmpty);
    virtual void ClearZone(int doorPoint, char zone);
    // A card's line for one zone, and (4420e and later) for its zone letters, from the card's
    // row as read now. The Of forms take the row the caller has just read for the card.
    void DownloadCard(int doorPoint, const std::string &card, char letter);
    void SendCardIntervals(int doorPoint, const std::string &card, const std::string &letters);
    virtual void DownloadCardOf(int doorPoint, const std::string &card, const pxCardRecord &row, char letter);
    virtual void SendCardIntervalsOf(int doorPoint, const std::string &card, const pxCardRecord &row,
                                     const std::string &letters) {
        (void)doorPoint, (void)card, (void)row, (void)letters;
    }
    virtual void RemoveCard(int doorPoint, const std::string &card);
    virtual void PulseOutput(int pointAddress, int seconds);
    virtual void SetOutput(int pointAddress, bool on);
    virtual void SetReaderLock(int doorPoint, bool lock);
    virtual void SendOptions();
    virtual void SendRaw(const std::string &text);
    // The zones a point's time schedule fills in the panel.
    virtual void SendScheduleZones(int pointAddress, const std::string &schedule, bool skipEmpty) {
        (void)pointAddress, (void)schedule, (void)skipEmpty;
    }
    virtual void AppendOptions(std::string &options) { (void)options; }
    virtual void OpenStateDialog();
    virtual void ShuntInput(int pointAddress) { (void)pointAddress; }
    virtual void UnshuntInput(int pointAddress) { (void)pointAddress; }
    virtual void ReloadTimeSchedules() {}
    virtual void ReloadHolidays() {}
    virtual void ReloadCards() {}
    virtual void Reinitialize() {}
    virtual void ColdRestart() {}
    virtual void WarmRestart() {}
    virtual void QueryDoor(int doorPoint) { (void)doorPoint; }
    virtual void QueryInput(int pointAddress) { (void)pointAddress; }
    virtual void QueryOutput(int pointAddress) { (void)pointAddress; }
    // The event-buffer request of the models that keep one; asked by a network of protocol
    // generation 3 when it releases the events.
    virtual void RequestEventBuffer() {}
    // "G nn-L:<password>" with the network's password; sent when the first door's poll is
    // answered " L".
    virtual void NetworkLogin();

    // Command code 69: points for rows that have none yet, without boxes, then a reload.
    void ReloadPoints(bool flag);
    // Command code 70: points whose row is gone are deleted.
    void RemoveStalePoints();

    // The reply of the initialize line.
    void InitReply(int result);
    // A zone or card line the panel did not accept ("+") is reported with its text.
    void RejectCallback(const std::string &line, int result);
    // The reply of a line queued with a response record.
    static void ResponseCallback(std::uint32_t number, int result, const apmresponse &response);

    // The poll's reply callbacks.
    void PollReply(int result);
    void PollReplyDoor1(int result);
    void PollReplyDoor2(int result);

    // The points-by-address table, kept by the points themselves.
    void EnterPoint(int address, IOPoint *point);
    void LeavePoint(int address, IOPoint *point);
    IOPoint *PointAt(int address) const;
    IOPoint *OwnedPoint(int address) const;
    std::size_t OwnedPointCount() const { return ownedInOrder_.size(); }

    IONetwork *network() const { return network_; }
    const std::string &name() const { return name_; }
    const std::string &statusText() const { return statusText_; }
    const std::string &status() const { return status_; }
    // The icon by name: the icon base, + "D" while disabled, + "O" after a failure.
    const std::string &iconName() const { return iconName_; }
    const std::string &iconBase() const { return iconBase_; }
    int address() const { return address_; }
    int model() const { return model_; }
    int doors() const { return doors_; }
    bool antiPassback() const { return antiPassback_; }
    bool enabled() const { return enabled_; }
    bool active() const { return active_; }
    bool settled() const { return settled_; }
    bool door1Answered() const { return door1Answered_; }
    bool door2Answered() const { return door2Answered_; }
    bool disconnecting() const { return disconnecting_; }
    void setDisconnecting(bool on) { disconnecting_ = on; }
    int commState() const { return commState_; }
    const IOTimer &checkTimer() const { return checkTimer_; }
    std::uint32_t checkInterval() const { return checkInterval_; }
    std::uint32_t recheckInterval() const { return recheckInterval_; }
    bool syncCommunications() const { return syncCommunications_; }
    int listRow() const { return listRow_; }
    void setListRow(int row) { listRow_ = row; }
    // The row was found when the APM was made.
    bool hasRow() const { return hasRow_; }
    // Empty once the APM is destroyed: for whoever outlives it (an open state dialog).
    std::weak_ptr<IOApm *> Handle() const { return self_; }

protected:
    void setModel(int model) { model_ = model; }
    void setAntiPassback(bool on) { antiPassback_ = on; }
    // The network's name ("" when there is no network).
    std::string networkName() const;
    void postApmException(int code, const std::string &response, const std::string &text = {}, long number = 0,
                          timedate::Seconds time = 0);
    // Queues a line whose reply runs the response record's action.
    std::uint32_t QueueResponse(const std::string &text, int code, int value);
    // Queues a zone or card line whose rejection is reported.
    std::uint32_t QueueRejectable(const std::string &text);
    // "Z nn-<zone>;<start>-<stop>,<days>" for the door's panel address.
    std::string ZoneLine(int doorPoint, char zone, const std::string &start, const std::string &stop,
                         const std::string &days) const;
    // The output number of an output point, or 0 when the address has none the panel takes.
    int PanelOutputNumber(int pointAddress) const;

private:
    void readRow();
    void registerDoors();
    void unregisterDoors();
    void readSettings();
    void setIcon(const std::string &name) { iconName_ = name; }
    // The points of rows of table "point" for this APM; boxes (or silence) for rows that
    // make none.
    void buildPoints(bool flag, bool onlyNew, bool notices);
    void storeOwned(int address, std::unique_ptr<IOPoint> point);
    void deleteOwned(int address);
    void pollDoor(int door, void (IOApm::*reply)(int));
    void startCheck(std::uint32_t interval, std::uint32_t jitter);
    std::string modulesField(const char *field) const;

    IONetwork *network_;
    std::string name_;
    std::string statusText_;
    std::string status_;
    std::string iconName_;
    std::string iconBase_;
    int address_ = 0;
    int model_ = APM_4410;
    int doors_ = 0;
    bool hasRow_ = false;
    bool antiPassback_ = false;
    bool enabled_ = false;
    bool active_ = false;
    bool settled_ = false;
    bool door1Answered_ = true;
    bool door2Answered_ = true;
    bool disconnecting_ = false;
    bool creatingPoints_ = false;
    bool pollDeferred_ = false;
    int commState_ = COMM_UNKNOWN;
    IOTimer checkTimer_;
    std::uint32_t checkInterval_ = kDefaultCheckSeconds * 1000;
    std::uint32_t recheckInterval_ = kDefaultRecheckSeconds * 1000;
    bool syncCommunications_ = false;
    int listRow_ = -1;
    std::array<std::unique_ptr<IOPoint>, kPointSlots> owned_;
    std::array<IOPoint *, kPointSlots> byAddress_{};
    // The owned points in address order, for the rounds that visit them all.
    std::vector<IOPoint *> ownedInOrder_;
    // Callbacks of lines still queued hold this: they find the APM gone once it is destroyed.
    std::shared_ptr<IOApm *> self_;
};

// The poll jitter's random numbers come from one generator; a test seeds it to repeat a run.
void SeedPollJitter(std::uint32_t seed);

} // namespace orvessa
