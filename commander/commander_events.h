#pragma once
// The commander keeps its events itself: it gives each event its handle, writes its history
// row into the day table of its trigger day, keeps its alert row in table "alert", and rewrites
// those rows when the operator acknowledges, clears or comments the event.
#include "client/events/ev_event.h"
#include "common/archiving_pause.h"
#include "common/daily_writer.h"
#include "common/timedate.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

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
    void ReloadComing(const std::vector<const pxAlertRecord *> &alerts) override;
    void ReloadEnded() override;
    void CreationEnded() override;

    EvHandleSrc &Handles() { return handles_; }
    // An archiving run (WM_USER+104): 0 closes the day tables, whose writes then wait in the
    // spool; 1 reopens them and writes what waits.
    void ArchivingTold(bool finished);
    // What waits goes once no run holds the lock (the timer asks each second).
    void FlushWaiting();
    std::size_t Waiting() const { return daily_.Waiting(); }

    // Test tooling for a real station process. ORVESSA_TEST_EVENT_FILE names a file of event
    // texts, one a line, that the station takes (and removes) at each TestEventsMessage;
    // ORVESSA_TEST_KILL_AT names the point of the event writes where the process kills itself
    // (SIGKILL): "handle" (the counter written, nothing else), "history" (the history row, not the
    // alert row), "acknowledged" (the history's acknowledgement, not the alert row's), "cleared"
    // (a row the start-up reload cleared, deleted in its run, the run not committed), "clearing"
    // (the first acknowledgement of the reload's clearing written in its run, not committed),
    // "creating" (a new event's history row written in its run, not committed), "dropping" (the
    // alert row of the event a full list cleared for a new one deleted in the alert table's run,
    // the new event's alert row not yet written). With a run, "history" comes after its commit.
    // At TestAcknowledgeMessage the station acknowledges its listed unacknowledged events one
    // by one, as an operator would, and says "commander: acknowledged <handle>" on standard
    // error after each has returned, and at the end how long the walk took.
    static constexpr std::uint32_t TestEventsMessage = 0x0400 + 990;
    static constexpr std::uint32_t TestAcknowledgeMessage = 0x0400 + 991;
    // The station's current day ([Commander] "Today").
    timedate::Seconds Today() const { return today_; }

private:
    // The open day table of that day, or nullptr for another day.
    pxEvHistory *OpenDayTable(timedate::Seconds day) const;
    void WriteTriggerHistory(client::EvEvent &event);
    // The history row replaced in its day's table (a temporary table for another day).
    bool ReplaceHistory(const pxEvHistoryRecord &old, pxEvHistoryRecord &row, timedate::Seconds trigger);
    void ReplaceAlertRow(client::EvEvent &event, const client::pxEvAlertRecord &row);
    // The reload's cleared alert rows are deleted in runs of the alert table (one sync a run);
    // any other change of the table, and the reload's end, commits the run first. The reload's
    // own clearing also writes its history acknowledgements in runs of their day tables, which
    // commit before its alert rows go; any other write of those tables commits them first.
    // A new event's creation shares those runs too: its history row and the acknowledgement of
    // the event a full list clears for it commit together, then the cleared alert row's deletion
    // commits with the new alert row. keepAlertRun leaves the alert table's run open.
    void EndClearingRun(bool keepAlertRun = false);
    // The history runs committed; false when one could not commit.
    bool CommitHistoryRuns();
    // Whether the writes of a new event may wait in runs.
    bool CreationRuns() const;
    // The acknowledgement of an event the reload clears written in its day table's run: nullopt
    // when it cannot wait (it is then written on its own), else whether it was written.
    std::optional<bool> AcknowledgeInClearingRun(client::EvEvent &event, pxEvHistoryRecord &row);
    std::string OperatorId() const;
    // The write now (under the writers' permit), or the row kept in the spool while a run goes
    // on or earlier writes wait.
    template <typename Write>
    bool WriteDaily(DailyKind kind, const pxEvHistoryRecord &row, const std::string &comment, Write write);

    void TakeTestEvents();
    void AcknowledgeListedForTest();
    void KillPointReached(const char *point) const;

    ZandrelWindow &window_;
    std::string killPoint_;
    bool testEventsTaken_ = false;
    std::string testEventFile_;
    timedate::Seconds today_;
    EvHandleSrc handles_;
    DailyWriter daily_;
    bool daysClosed_ = false;
    int clearedInRun_ = 0;
    bool creating_ = false;
    // The clearing's history runs hold the writers' permit, so an archiving run waits for them.
    std::optional<DailyWritePermit> clearingPermit_;
    std::vector<pxEvHistory *> historyRuns_;
    bool creationRun_ = false; // the runs hold a new event's history row
    std::vector<std::string> clearedAfterHistory_;
    std::chrono::steady_clock::time_point clearingSince_;
    // The day tables the reload keeps open while it finds its events' history rows, and the
    // rows it read ahead there (by trigger time and handle; none when there is no such row).
    std::vector<pxEvHistory *> reloadDays_;
    std::map<std::pair<std::string, std::string>, std::optional<pxEvHistoryRecord>> historyAhead_;
    void KeepOpenForReload(pxEvHistory &table);
    void CloseReloadDays();
};

// The greatest handle in the alert table and the open day tables, 0 when none.
std::int32_t HighestStoredHandle(pxEvAlert *alerts, std::initializer_list<pxEvHistory *> days);

} // namespace orvessa::commander
