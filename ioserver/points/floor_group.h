#pragma once
// One floor group of an elevator: a named set of its floors with its own card table (named by
// the group's hash number). In the service pass it works off the pending rows of that table a
// few at a time: each card goes to the panel with the letters of the floor schedules its
// rights give it on this group, or has the schedules it was sent taken away again. The groups
// of one elevator take turns by their loading marks: a group removing cards keeps the others
// from loading until it loads itself.
#include "common/pxtables/pxtables.h"
#include "ioserver/points/card_rights.h"
#include "ioserver/points/card_rows_in_flight.h"
#include "ioserver/points/card_rows_window.h"
#include "tables/door_cards.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvessa {

class IOElevator;

class FloorGroup {
public:
    // Rows a step takes with one and with two card loads running on the network; 1 with more.
    static constexpr int kBatchAlone = 4;
    static constexpr int kBatchOfTwo = 5;
    static constexpr std::size_t kBusyQueue = 300;
    static constexpr int kOutsideDates = -1;

    // Counts in the network's loading count until its first load has ended.
    FloorGroup(IOElevator &elevator, std::string name, std::string hash, int panelAddress);
    ~FloorGroup();
    FloorGroup(const FloorGroup &) = delete;
    FloorGroup &operator=(const FloorGroup &) = delete;

    // One step of card loading, unless the group is loaded or the line is busy.
    void Service();
    void LoadCardsStep();
    // The card evaluated again (the elevator's reader reported it): its row rewritten "I" with
    // what it was sent; 0 (the row untouched) when nothing was.
    int ReloadCard(const std::string &card);
    // The access schedules at this group and its floor schedules, read again.
    void LoadSchedules();
    // The card sent with its floor schedules here: the bit set of their IDs, -1 for a card
    // outside its dates, 0 when nothing was sent.
    int EvaluateCard(const std::string &card);
    // "U nn-<card>:;OD;<letters>" for the schedules of the bit set (-1: all of them).
    void SendScheduleRemoval(const std::string &card, std::int32_t bits);
    // Loading starts again on the next passes.
    void Reload() { loaded_ = false; }
    // Writes the rewrites of the rows worked so far that still wait (rewrites of fast steps
    // share one commit); what no longer stands stays pending, to be sent again.
    void KeepCardRows();

    const std::string &name() const { return name_; }
    const std::string &hash() const { return hash_; }
    bool loaded() const { return loaded_; }
    bool loading() const { return loading_; }
    bool firstLoad() const { return firstLoad_; }
    bool counted() const { return counted_; }
    int LoadingBatch() const;

private:
    // The rights of a card as the evaluation needs them.
    struct Rights {
        CardStanding standing = CardStanding::Unknown;
        bool master = false;
        std::vector<std::string> groups;
        std::optional<pxCardRecord> row; // as just read; none for the kept rights
    };
    Rights readRights(const std::string &card);
    // The card's rights with those kept by the elevator for the card it evaluated last.
    int evaluateCached(const std::string &card);
    int sendRights(const std::string &card, const Rights &rights);
    // Sends the row's card; its rewrite waits in the window. False while another group is
    // loading: the row is left for a later step.
    bool workRow(const pxDoorCardRecord &row);
    bool rewrite(const pxDoorCardRecord &row, std::int32_t value);
    void endFirstLoad();
    // Ends the keep's run of changes; false when none of it was kept.
    bool endRun(bool keep);
    void releaseTable();
    void deleteFromPanel(const std::string &card);
    // The rewrites of the rows worked since the last keep, in one run, as the doors keep
    // theirs (CardRowsWindow); false when they were not all written.
    bool keepRewrites();

    IOElevator &elevator_;
    std::string name_;
    std::string hash_;
    int panelAddress_;
    CardAccessGroups cardGroups_;
    std::unique_ptr<pxDoorCard> doorCards_;
    std::unique_ptr<CardRowsInFlight> inFlight_; // with the table
    std::vector<pxAccessScheduleRecord> schedules_;
    GroupSchedules groupSchedules_; // of schedules_
    std::vector<pxFloorScheduleRecord> floorSchedules_;
    bool loaded_ = false;
    bool firstLoad_ = true;
    bool loading_ = true;
    bool counted_ = false;
    bool inRun_ = false;
    bool tableHeld_ = false; // the card table open and locked while the group loads
    bool failureLogged_ = false;
    bool badIdLogged_ = false;
    CardRowsWindow window_{{"D", "F", "A"}}; // the rows read ahead and the rewrites waiting
};

} // namespace orvessa
