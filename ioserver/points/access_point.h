#pragma once
// A door of an APM: card reader, strike relay, contact switch and egress input. It mirrors the
// door's state in "Current State", turns the panel's reports for its own, strike and contact
// addresses into states, events and module runs by its row of table "accesspt", carries out
// the door commands, and downloads the door's settings. It keeps the panel's card memory in step
// with its card table ("dc" and its hash number): a few pending rows a pass, each card sent with
// the zones its access groups give it at this door (door_card_loader.cpp).
#include "common/pxtables/pxtables.h"
#include "ioserver/points/card_rights.h"
#include "ioserver/points/card_rows_in_flight.h"
#include "ioserver/points/card_rows_window.h"
#include "ioserver/points/point.h"
#include "tables/door_cards.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvessa {

class DoorCheckRows;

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
    // Rows a loading pass handles with one and with two loading doors on the network; any
    // other count gives one.
    static constexpr int kBatchAlone = 4;
    static constexpr int kBatchOfTwo = 5;

    // The bit of a zone letter in a zone mask: "A"-"H" bits 0-7, "L"-"S" bits 8-15; -1 for a
    // letter that is no card zone.
    static int ZoneBit(char letter);
    static char ZoneLetter(int bit);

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
    // Writes the rewrites of the rows worked so far that still wait (rewrites of fast passes
    // share one commit); what no longer stands stays pending, to be sent again.
    void KeepCardRows();
    void CheckTables();
    // The door's card rows marked loaded ("I") are marked to load ("F") again, and loading starts.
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
    const std::string &hashNumber() const { return hashNumber_; }
    std::size_t accessScheduleCount() const { return schedules_.size(); }
    std::size_t accessIntervalCount() const { return intervals_.size(); }
    // The rows a loading pass handles now.
    int LoadingBatch() const;

private:
    // LoadCardLoadingInfo, from the rows of the table check when it has them.
    void loadCardLoadingInfo(const DoorCheckRows *shared);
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
    // Card loading: the door card rows worked off, the card's zones at this door.
    void openDoorCards();
    // Downloads the row's card; its rewrite (gone when the result is 0, else "I" with the
    // mask) waits in the window. A row whose flag asks for nothing goes.
    void workRow(const pxDoorCardRecord &row);
    // In the keep's run: false when the row could not be rewritten: it stays pending, set
    // aside until loading starts again.
    bool finishRow(const pxDoorCardRecord &row, int mask);
    // Writes the rewrites of the rows worked since the last keep, in one run, unless what they
    // were worked from no longer stands (CardRowsWindow::Check): then the rows are worked again.
    // False when they were not all written.
    bool keepRewrites();
    bool beginCheckedRun(const std::vector<CardRowsWindow::Worked> &rows, std::vector<bool> &asRead,
                         bool rowsToo = true);
    bool rewriteInRun(pxDoorCardRecord &pending, pxDoorCardRecord &loaded, int mask);
    // Keeps the pass's run, or undoes it when a rewrite failed (its rows stay pending); false
    // when not kept.
    bool endPass();
    void endLoading();
    // The time intervals of a card of these access groups at this door, through their schedules.
    std::vector<std::string> groupIntervals(const std::vector<std::string> &groups);
    // The zone letters of a card's intervals at this door.
    std::string zoneLetters(const std::string &card);
    // The card's zone letters sent as the model wants; mask of letters.
    // The card's row as just read goes with the lines (its master and override marks).
    int sendZones(const std::string &card, const std::string &letters, const pxCardRecord &row);
    // The bit of a zone of this door, logging a letter that is none once.
    int zoneBitOf(char letter);
    void deleteFromPanel(const std::string &card);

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
    bool badZoneLogged_ = false;
    std::unique_ptr<pxDoorCard> doorCards_;
    std::unique_ptr<CardRowsInFlight> inFlight_; // with the table
    std::set<std::string> setAside_; // flag and card of rows whose rewrite failed this run
    // The keep's rewrites go as one run of changes: one commit for all of them.
    bool grouped_ = false;
    bool passFailed_ = false;
    bool tableHeld_ = false; // the card table open and locked while the door loads
    std::vector<pxDoorCardRecord> passRows_;
    CardRowsWindow window_{{"A", "F", "D"}}; // the rows read ahead and the rewrites waiting
    std::vector<pxAccessScheduleRecord> schedules_;
    std::vector<pxAccessIntervalRecord> intervals_;
    // The interval names of each schedule met, until the loading information is read again.
    std::map<std::string, std::vector<std::string>> scheduleIntervals_;
    // The zone letters of each list of access groups met, for as long as scheduleIntervals_.
    std::unordered_map<std::string, std::string> zoneLetters_;
    GroupSchedules groupSchedules_; // of schedules_
    CardAccessGroups cardGroups_;
};

} // namespace orvessa
