#pragma once
// A door of an APM: card reader, strike relay, contact switch and egress input. It mirrors the
// door's state in "Current State", turns the panel's reports for its own, strike and contact
// addresses into states, events and module runs by its row of table "accesspt", carries out
// the door commands, and downloads the door's settings. The card loading steps are named here;
// the card and interval download itself comes with the door card tables' loader.
#include "ioserver/io_point.h"
#include "tables/door_cards.h"

#include <string>

namespace orvessa {

class IOAccessPoint : public IOPoint {
public:
    // Seconds between the card checks by default ([IOServer] "Access Point Check").
    static constexpr int kDefaultCheckSeconds = 900;
    // The state is asked for this long after a strike pulse (4420p and later).
    static constexpr std::uint32_t kStateRequestDelay = 10000;
    // Card loading and interval downloads wait while this many lines wait for the line.
    static constexpr std::size_t kBusyQueue = 300;
    // The table check runs on every sixth pass.
    static constexpr int kPassesPerTableCheck = 5;
    static constexpr int kMaxGrantPulse = 9;

    // startLoading: the door's card loading starts at once (it counts in the network's
    // loading count until it ends).
    IOAccessPoint(IOApm &apm, const std::string &name, int address, bool startLoading);
    ~IOAccessPoint() override;

    void CheckSchedule() override;
    void OnScheduleChange(bool active) override;
    void Initialize(bool download) override;
    void Modified(bool download) override;
    void Release() override;
    void RequestState() override;
    void SetMode(bool active) override;
    void HandleCommand(const std::string &target, const NMessage &message) override;
    void SetState(int address, int code, timedate::Seconds time) override;
    void CardEvent(int address, int code, const std::string &card, const std::string &text,
                   timedate::Seconds time) override;

    // Card operations: each returns the card's zone mask.
    virtual int DownloadCard(const std::string &card);
    virtual int RedownloadCard(const pxDoorCardRecord &row);
    virtual int AddCard(const std::string &card);
    virtual int RemoveCard(const std::string &card);
    // Sends the door's access intervals as zones of its APM.
    virtual void LoadIntervals();
    virtual void SendLocked();

    void LoadCardLoadingInfo();
    void LoadCardsStep();
    void CheckTables();
    // The door's card rows marked loaded ("I") are marked to load ("F") again.
    void ResetCardFlags();

    int strikePoint() const { return strike_; }
    int switchPoint() const { return switch_; }
    int egressPoint() const { return egress_; }
    bool cardsLoaded() const { return cardsLoaded_; }
    bool intervalsLoaded() const { return intervalsLoaded_; }
    bool counted() const { return counted_; }
    bool hasDoorRow() const { return hasDoorRow_; }
    const IOTimer &stateRequestTimer() const { return stateRequestTimer_; }
    const IOTimer &cardCheckTimer() const { return cardCheckTimer_; }
    const std::string &lastReloadedCard() const { return lastReloadedCard_; }
    int accessIntervalDownloads() const { return intervalDownloads_; }

private:
    bool readDoorRow();
    bool postable() const;
    // Posts with the response named by the door-row field.
    void post(pxAccessPointRecord::FieldName response, const NMessage &message) const;
    // With Forced Open Exception, or Door Ajar Exception when that is empty.
    void postForced(const NMessage &message) const;
    void runModule(pxAccessPointRecord::FieldName module, int code, const std::string &cardText) const;
    // The command's event and module, when the door is postable.
    void commandEvent(const NMessage &message, const NMessage &event) const;
    void runCommandModule(const NMessage &message) const;
    void setDoorState(int state);
    void writeLocked(bool locked);
    // A strike, switch or egress address in the point map.
    int enterAddress(const char *field, const char *what);
    void leaveAddress(int address);
    void startCounting();
    void stopCounting();
    void restartCardLoading();
    bool lineBusy() const;
    void SendDoorTimes();
    void SendMemoryStrike();
    void SendRedGreenLed();
    int doorIndex() const;

    pxAccessPointRecord door_;
    IOTimer stateRequestTimer_;
    IOTimer cardCheckTimer_;
    std::uint32_t checkInterval_ = 0;
    std::string hashNumber_;
    std::string doorName_;
    std::string lastReloadedCard_;
    int strike_ = 0;
    int switch_ = 0;
    int egress_ = 0;
    int checkPasses_ = 0;
    int getPointStates_ = 1;
    int intervalDownloads_ = 0;
    bool hasDoorRow_ = false;
    bool cardsLoaded_ = true;
    bool reloadCards_ = true;
    bool egressFlag_ = false;
    bool intervalsLoaded_ = true;
    bool counted_ = false;
};

} // namespace orvessa
