#pragma once
// The commander keeps its events itself: it gives each event its handle, writes its history
// row into the day table of its trigger day, keeps its alert row in table "alert", and rewrites
// those rows when the operator acknowledges, clears or comments the event.
#include "client/ev_event.h"
#include "common/timedate.h"

#include <cstdint>

class pxEvAlert;
class pxEvHistory;

namespace orvessa::commander {

class ZandrelWindow;

// The handle counter, [Commander] "EventHandle". It is written ahead of use, a block at a
// time, so that handles never repeat after a crash; the exact value at a clean end. It starts
// above every handle still stored.
class EvHandleSrc {
public:
    static constexpr std::int32_t MaxHandle = 99999999, Block = 100;
    // highestStored: the greatest handle in the stored rows; alerts: where handles still live.
    EvHandleSrc(std::int32_t highestStored, pxEvAlert *alerts);
    ~EvHandleSrc();
    EvHandleSrc(const EvHandleSrc &) = delete;
    EvHandleSrc &operator=(const EvHandleSrc &) = delete;
    std::int32_t Next();
    std::int32_t Counter() const { return counter_; }

private:
    void Write(std::int32_t value);
    bool Stored(std::int32_t handle) const;

    std::int32_t counter_ = 0;
    std::int32_t reserved_ = 0;
    pxEvAlert *alerts_;
};

class CommanderEvents : public client::EvEventKeeper {
public:
    explicit CommanderEvents(ZandrelWindow &window);
    ~CommanderEvents() override;

    std::string NewHandle() override;
    void Created(client::EvEvent &event) override;
    void Listed(client::EvEvent &event) override;
    void Reloaded(client::EvEvent &event) override;
    bool Acknowledged(client::EvEvent &event) override;
    void Kept(client::EvEvent &event) override;
    void Cleared(const std::string &handle) override;
    void Commented(client::EvEvent &event) override;

    EvHandleSrc &Handles() { return handles_; }
    // The station's current day ([Commander] "Today").
    timedate::Seconds Today() const { return today_; }

private:
    // The open day table of that day, or nullptr for another day.
    pxEvHistory *OpenDayTable(timedate::Seconds day) const;
    void WriteTriggerHistory(client::EvEvent &event);
    // The history row replaced in its day's table (a temporary table for another day).
    bool ReplaceHistory(const pxEvHistoryRecord &old, pxEvHistoryRecord &row, timedate::Seconds trigger);
    void ReplaceAlertRow(client::EvEvent &event, const client::pxEvAlertRecord &row);
    std::string OperatorId() const;

    ZandrelWindow &window_;
    timedate::Seconds today_;
    EvHandleSrc handles_;
};

// The greatest handle in the alert table and the open day tables, 0 when none.
std::int32_t HighestStoredHandle(pxEvAlert *alerts, std::initializer_list<pxEvHistory *> days);

} // namespace orvessa::commander
