#include "commander/commander_events.h"

#include "client/archive/archive_dialog.h"
#include "client/events/day_of_event.h"
#include "client/events/ev_list_box.h"
#include "commander/commander_window.h"
#include "common/archiving_pause.h"
#include "common/names.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "common/pxtables/pxtables.h"
#include "platform/dbengine/dbengine.h"
#include "platform/ini/ini.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace orvessa::commander {

using client::EvEvent;
using client::pxEvAlertRecord;

namespace {

const char *section() { return ProgramTable[PT_TitleClient]; }
constexpr const char *HandleKey = "EventHandle";
// At most this many of the reload's cleared rows wait for one commit, and not for longer than
// this (an archiving run waits for the history runs).
constexpr int ClearingRunLength = 500;
constexpr std::chrono::milliseconds ClearingRunAge{1000};

timedate::Seconds dayOf(timedate::Seconds seconds) { return timedate(seconds).StartOfDay(); }

std::int32_t handleNumber(const char *text) { return static_cast<std::int32_t>(std::strtol(text, nullptr, 10)); }

std::string hexFlags(std::uint32_t flags) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", flags);
    return text;
}

void stampAcknowledge(pxEvHistoryRecord &row, const std::string &userId) {
    timedate now;
    row.SetText("hisOpAck", userId);
    row.SetText("hisTimeStampAck", std::to_string(now.GetSeconds()));
    row.SetText("hisDateTimeAck", pxDateTimeText(now.GetSeconds()));
}

// A table file's commit is on the disk only once its -wal is synced; an alert row changed or
// deleted on the strength of the history's acknowledgement must not reach the disk before it.
// The SQL server's commits are durable already. A failed sync is told; the commit stands.
void syncHistory(const pxEvHistory &table) {
    if (table.UsesSql() || dbengine::syncTable(table.FullPath()) == dbengine::kOk)
        return;
    std::fprintf(stderr, "commander: the history of %s is not on the disk: %s\n", table.FullPath().c_str(),
                 dbengine::lastError().message.c_str());
}

} // namespace

std::int32_t HighestStoredHandle(pxEvAlert *alerts, std::initializer_list<pxEvHistory *> days) {
    std::int32_t highest = 0;
    if (alerts) {
        pxAlertRecord row;
        for (bool more = alerts->SelectWhere(row); more; more = alerts->SelectNext(row))
            highest = std::max(highest, handleNumber(row.Text("EHandle")));
        alerts->SelectEnd();
    }
    for (pxEvHistory *day : days) {
        if (!day)
            continue;
        pxEvHistoryRecord row;
        for (bool more = day->SelectWhere(row); more; more = day->SelectNext(row))
            highest = std::max(highest, handleNumber(row.Text("hisEHandle")));
        day->SelectEnd();
    }
    return highest;
}

// ---- the handle counter ----

EvHandleSrc::EvHandleSrc(std::int32_t highestStored, pxEvAlert *alerts) : alerts_(alerts) {
    counter_ = ini::profileInt(section(), HandleKey, 0);
    if (counter_ <= highestStored)
        counter_ = highestStored + 1;
    if (counter_ < 0 || counter_ > MaxHandle)
        counter_ = 1;
    reserved_ = counter_;
}

EvHandleSrc::~EvHandleSrc() { Write(counter_); }

void EvHandleSrc::Write(std::int32_t value) { ini::writeProfileString(section(), HandleKey, std::to_string(value)); }

bool EvHandleSrc::Stored(std::int32_t handle) const {
    if (!alerts_)
        return false;
    char text[16];
    std::snprintf(text, sizeof text, "%07ld", static_cast<long>(handle));
    pxAlertRecord row;
    row.SetText("EHandle", text);
    return alerts_->Find(row);
}

// Eight characters hold the handle: past the greatest it starts at 1 again, over the handles
// of the alerts still stored.
std::int32_t EvHandleSrc::Next() {
    if (counter_ > MaxHandle || counter_ <= 0) {
        counter_ = 1;
        reserved_ = 0;
        while (Stored(counter_) && counter_ < MaxHandle)
            ++counter_;
    }
    const std::int32_t handle = counter_++;
    if (client::HistoryDebugSwitch())
        Write(counter_);
    else if (counter_ > reserved_) {
        reserved_ = counter_ + Block;
        Write(reserved_);
    }
    return handle;
}

// ---- the rows ----

CommanderEvents::CommanderEvents(ZandrelWindow &window)
    : window_(window),
      today_(std::strtoll(ini::profileString(section(), IniVocabulary[IV_Today], "0").c_str(), nullptr, 10)),
      handles_(HighestStoredHandle(window.Alerts(), {window.DayTable(0), window.DayTable(1), window.DayTable(2)}),
               window.Alerts()) {
    if (today_ == 0)
        today_ = timedate().StartOfDay();
    window_.respondMessage(client::MsgArchiving, [this](std::uint64_t finished, std::int64_t) {
        ArchivingTold(finished != 0);
        return 0;
    });
    if (const char *point = std::getenv("ORVESSA_TEST_KILL_AT"))
        killPoint_ = point;
    if (const char *file = std::getenv("ORVESSA_TEST_EVENT_FILE"); file && *file) {
        testEventFile_ = file;
        window_.respondMessage(TestEventsMessage, [this](std::uint64_t, std::int64_t) {
            TakeTestEvents();
            return 0;
        });
        window_.respondMessage(TestAcknowledgeMessage, [this](std::uint64_t, std::int64_t) {
            AcknowledgeListedForTest();
            return 0;
        });
    }
}

// The file is taken whole and removed, so a restarted station does not take it again.
void CommanderEvents::TakeTestEvents() {
    std::vector<std::string> texts;
    {
        std::ifstream in(testEventFile_, std::ios::binary);
        for (std::string text; std::getline(in, text);)
            texts.push_back(text);
    }
    std::remove(testEventFile_.c_str());
    testEventsTaken_ = true;
    for (const std::string &text : texts)
        window_.ReceiveEventText(text);
}

// An event the acknowledgement leaves unacknowledged ends the walk, so a refusal cannot loop.
void CommanderEvents::AcknowledgeListedForTest() {
    const auto began = std::chrono::steady_clock::now();
    client::EvClientListBox *list = window_.EventListControl();
    for (int turns = list ? list->Count() : 0; turns > 0; --turns) {
        int row = 0;
        while (row < list->Count() && list->EventAt(row).IsAcknowledged())
            ++row;
        if (row == list->Count())
            break;
        const std::string handle = list->EventAt(row).Handle();
        list->SelectRow(row);
        window_.CmAcknowledge();
        if (row < list->Count() && list->EventAt(row).Handle() == handle && !list->EventAt(row).IsAcknowledged()) {
            std::fprintf(stderr, "commander: %s stayed unacknowledged\n", handle.c_str());
            return;
        }
        std::fprintf(stderr, "commander: acknowledged %s\n", handle.c_str());
    }
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
    std::fprintf(stderr, "commander: every listed event acknowledged in %lld us\n", static_cast<long long>(took.count()));
}

// The points of an event's writes count once test events came: the station's own logon line,
// written at start, comes before them. The reload's point is reached before any.
void CommanderEvents::KillPointReached(const char *point) const {
    if (killPoint_ == point && (testEventsTaken_ || killPoint_ == "cleared" || killPoint_ == "clearing")) {
        std::fprintf(stderr, "commander: killed at %s\n", point);
        std::raise(SIGKILL);
    }
}

CommanderEvents::~CommanderEvents() {
    EndClearingRun();
    CloseReloadDays();
    for (std::uint32_t message : {client::MsgArchiving, TestEventsMessage, TestAcknowledgeMessage})
        window_.respondMessage(message, [](std::uint64_t, std::int64_t) { return 0; });
}

// A run of this station or of another program: the rows of its events wait, and no table the
// run deletes stays open here.
void CommanderEvents::ArchivingTold(bool finished) {
    if (!finished) {
        EndClearingRun();
        daysClosed_ = true;
        reloadDays_.clear(); // they go
        historyAhead_.clear();
        window_.CloseDayTables();
        return;
    }
    // The run made the day tables around the clock's day when the station's was earlier (the
    // night's run, before an event of the new day rolled it) and deleted the days it archived:
    // the station goes on from the clock's day, and makes none of those again.
    if (const timedate::Seconds clockDay = timedate().StartOfDay(); clockDay > today_) {
        today_ = clockDay;
        ini::writeProfileString(section(), IniVocabulary[IV_Today], std::to_string(today_));
    }
    window_.ReopenDayTables(today_);
    daysClosed_ = false;
    FlushWaiting();
}

void CommanderEvents::FlushWaiting() {
    if (!daysClosed_ && daily_.Due()) {
        EndClearingRun();
        daily_.Flush();
    }
}

template <typename Write>
bool CommanderEvents::WriteDaily(DailyKind kind, const pxEvHistoryRecord &row, const std::string &comment,
                                 Write write) {
    const bool held = daily_.Holds(row.Text("hisTimeStampTrig"), row.Text("hisEHandle"));
    if (!daysClosed_ && daily_.Waiting() == 0 && !held) {
        const DailyWritePermit permit; // a run starting now waits for this write
        if (!permit.ArchivingRuns())
            return write();
    }
    return daily_.Keep(kind, DailyWriter::RowOf(row, comment));
}

std::string CommanderEvents::NewHandle() {
    char text[16];
    std::snprintf(text, sizeof text, "%07ld", static_cast<long>(handles_.Next()));
    KillPointReached("handle");
    return text;
}

std::string CommanderEvents::OperatorId() const { return window_.RememberedUserId(); }

pxEvHistory *CommanderEvents::OpenDayTable(timedate::Seconds day) const {
    for (std::size_t i = 0; i < 3; ++i)
        if (day == today_ + (static_cast<timedate::Seconds>(i) - 1) * timedate::kSecondsPerDay)
            return window_.DayTable(i);
    return nullptr;
}

void CommanderEvents::Created(EvEvent &event) {
    if (event.Flags() & EvEvent::PrintAtCreation)
        event.Print(false);
    creating_ = true;
    if (event.Flags() & EvEvent::HistoryAtCreation)
        WriteTriggerHistory(event);
    if (historyRuns_.empty())
        KillPointReached("history");
}

void CommanderEvents::CreationEnded() {
    creating_ = false;
    EndClearingRun();
}

// The SQL server, other days' tables and the spool keep their own writes.
bool CommanderEvents::CreationRuns() const {
    const pxEvAlert *alerts = window_.Alerts();
    const client::EvClientListBox *list = client::EvEventList();
    return creating_ && alerts && !alerts->UsesSql() && !daysClosed_ && daily_.Waiting() == 0 &&
           !(list && (list->IsLoading() || list->IsReloadTaking()));
}

// The day after's table takes the event; once the clock has passed midnight the tables move on.
void CommanderEvents::WriteTriggerHistory(EvEvent &event) {
    EndClearingRun();
    auto row = std::make_unique<pxEvHistoryRecord>(client::EvHistoryRow(event));
    row->SetText("hisComment", "N");
    const timedate::Seconds day = dayOf(event.TriggerTime().GetSeconds());
    // With the list full, the event's history row waits in its day table's run for the
    // acknowledgement of the event cleared to make room (the newcomer itself when it is the
    // least urgent); that commit comes before the list shows the newcomer and before any alert
    // row changes. A day that rolls is written on its own.
    pxEvHistory *open = OpenDayTable(day);
    const client::EvClientListBox *list = client::EvEventList();
    const bool full = list && list->Count() >= EventListLimit;
    const bool rolls = day == today_ + timedate::kSecondsPerDay;
    if (full && CreationRuns() && open && !open->UsesSql() && !open->InChanges() && !rolls) {
        clearingPermit_.emplace();
        if (clearingPermit_->ArchivingRuns())
            clearingPermit_.reset();
        else if (open->BeginChanges()) {
            historyRuns_.push_back(open);
            creationRun_ = true;
            client::DayOfEvent(*open, *row, 0);
            event.SetHistoryRow(std::move(row));
            KillPointReached("creating");
            return;
        } else
            clearingPermit_.reset();
    }
    WriteDaily(DailyKind::History, *row, {}, [&] {
        if (pxEvHistory *table = OpenDayTable(day)) {
            const bool written = client::DayOfEvent(*table, *row, 0);
            if (day == today_ + timedate::kSecondsPerDay && timedate().StartOfDay() == day) {
                today_ = day;
                std::erase(reloadDays_, window_.DayTable(0)); // it goes
                window_.RollDays(today_);
            }
            return written;
        }
        pxEvHistory other(day);
        other.CreateWhenMissing();
        return client::DayOfEvent(other, *row, 0);
    });
    event.SetHistoryRow(std::move(row));
}

void CommanderEvents::Listed(EvEvent &event) {
    auto row = std::make_unique<pxEvAlertRecord>(client::EvAlertRow(event));
    EndClearingRun(CreationRuns());
    if (pxEvAlert *alerts = window_.Alerts()) {
        alerts->Insert(*row);
        if (alerts->InChanges())
            alerts->EndChanges();
    }
    event.SetAlertRow(std::move(row));
}

void CommanderEvents::Reloaded(EvEvent &event) {
    if (!(event.Flags() & EvEvent::HistoryAtCreation))
        return;
    auto row = std::make_unique<pxEvHistoryRecord>();
    row->SetText("hisTimeStampTrig", std::to_string(event.TriggerTime().GetSeconds()));
    row->SetText("hisEHandle", event.Handle());
    const timedate::Seconds day = dayOf(event.TriggerTime().GetSeconds());
    bool found = false;
    if (pxEvHistory *table = OpenDayTable(day)) {
        KeepOpenForReload(*table);
        const auto ahead = historyAhead_.find({row->Text("hisTimeStampTrig"), row->Text("hisEHandle")});
        if (ahead == historyAhead_.end()) {
            found = table->Find(*row);
        } else {
            if ((found = ahead->second.has_value()))
                *row = *ahead->second;
            historyAhead_.erase(ahead);
        }
    } else
        found = pxEvHistory(day).Find(*row);
    if (!found) {
        // A station stopped between the alert row and the history row: the history is written
        // from the alert now.
        EndClearingRun();
        row = std::make_unique<pxEvHistoryRecord>(client::EvHistoryRow(event));
        row->SetText("hisComment", event.Comment().empty() ? "N" : "Y");
        found = WriteDaily(DailyKind::History, *row, {}, [&] {
            if (pxEvHistory *table = OpenDayTable(day))
                return client::DayOfEvent(*table, *row, 0);
            pxEvHistory other(day);
            other.CreateWhenMissing();
            return client::DayOfEvent(other, *row, 0);
        });
    }
    if (found)
        event.SetHistoryRow(std::move(row));
}

bool CommanderEvents::ReplaceHistory(const pxEvHistoryRecord &old, pxEvHistoryRecord &row,
                                     timedate::Seconds trigger) {
    pxEvHistoryRecord existing(old);
    const timedate::Seconds day = dayOf(trigger);
    if (pxEvHistory *table = OpenDayTable(day))
        return client::WriteHistoryRow(*table, existing, row);
    pxEvHistory other(day);
    return client::WriteHistoryRow(other, existing, row);
}

// The history's acknowledgement is stored before the alert row changes, so that it is never
// lost with a station stopped between the two.
bool CommanderEvents::Acknowledged(EvEvent &event) {
    if (!(event.Flags() & EvEvent::HistoryAtAcknowledge) || !event.HistoryRow())
        return true;
    auto row = std::make_unique<pxEvHistoryRecord>(*event.HistoryRow());
    stampAcknowledge(*row, OperatorId());
    if (const std::optional<bool> inRun = AcknowledgeInClearingRun(event, *row)) {
        if (*inRun)
            event.SetHistoryRow(std::move(row));
        return *inRun;
    }
    // The event a full list clears for a new one: its acknowledgement commits with the new
    // event's history row, before its alert row goes.
    pxEvHistory *table = OpenDayTable(dayOf(event.TriggerTime().GetSeconds()));
    if (CreationRuns() && table && std::find(historyRuns_.begin(), historyRuns_.end(), table) != historyRuns_.end()) {
        pxEvHistoryRecord existing(*event.HistoryRow());
        const bool written = client::WriteHistoryRow(*table, existing, *row);
        if (!CommitHistoryRuns() || !written)
            return false;
        event.SetHistoryRow(std::move(row));
        KillPointReached("acknowledged");
        return true;
    }
    EndClearingRun();
    if (!WriteDaily(DailyKind::Acknowledged, *row, {}, [&] {
            const timedate::Seconds trigger = event.TriggerTime().GetSeconds();
            if (!ReplaceHistory(*event.HistoryRow(), *row, trigger))
                return false;
            if (pxEvHistory *open = OpenDayTable(dayOf(trigger)))
                syncHistory(*open);
            else
                syncHistory(pxEvHistory(dayOf(trigger)));
            return true;
        }))
        return false;
    event.SetHistoryRow(std::move(row));
    KillPointReached("acknowledged");
    return true;
}

// Only what the reload clears itself waits: nobody saw those events acknowledged, so a station
// stopped before the run's commit finds them as they were stored and clears them again; the
// operator's acknowledgements and anything printed are stored on their own.
std::optional<bool> CommanderEvents::AcknowledgeInClearingRun(EvEvent &event, pxEvHistoryRecord &row) {
    const client::EvClientListBox *list = client::EvEventList();
    const pxEvAlert *alerts = window_.Alerts();
    pxEvHistory *table = OpenDayTable(dayOf(event.TriggerTime().GetSeconds()));
    if (!list || !list->IsReloadTaking() || !alerts || alerts->UsesSql() || !table || table->UsesSql() ||
        (event.Flags() & EvEvent::PrintAtAcknowledge) || daysClosed_ || daily_.Waiting() > 0 ||
        daily_.Holds(row.Text("hisTimeStampTrig"), row.Text("hisEHandle")))
        return std::nullopt;
    const bool ours = std::find(historyRuns_.begin(), historyRuns_.end(), table) != historyRuns_.end();
    if (!ours && table->InChanges())
        return std::nullopt;
    if (!clearingPermit_) {
        clearingPermit_.emplace();
        clearingSince_ = std::chrono::steady_clock::now();
        if (clearingPermit_->ArchivingRuns()) {
            clearingPermit_.reset();
            return std::nullopt;
        }
    }
    if (!ours) {
        if (!table->BeginChanges())
            return std::nullopt;
        historyRuns_.push_back(table);
    }
    pxEvHistoryRecord existing(*event.HistoryRow());
    if (!client::WriteHistoryRow(*table, existing, row))
        return false;
    KillPointReached("clearing");
    return true;
}

void CommanderEvents::ReplaceAlertRow(EvEvent &event, const pxEvAlertRecord &changed) {
    pxEvAlert *alerts = window_.Alerts();
    const pxEvAlertRecord *old = event.AlertRow();
    if (!alerts || !old)
        return;
    EndClearingRun();
    pxEvAlertRecord existing(*old), row(changed);
    if (alerts->Replace(existing, row))
        event.SetAlertRow(std::make_unique<pxEvAlertRecord>(row));
}

void CommanderEvents::Kept(EvEvent &event) {
    if (!event.AlertRow())
        return;
    pxEvAlertRecord row(*event.AlertRow());
    row.SetText("Flags", hexFlags(event.Flags()));
    // The alert keeps the acknowledgement too: an archiving run makes the event's history again
    // from its alert, and that row takes the archived one's place.
    if (const pxEvHistoryRecord *history = event.HistoryRow(); history && *history->Text("hisTimeStampAck")) {
        row.SetText("TimeStampAck", history->Text("hisTimeStampAck"));
        row.SetText("OpAck", history->Text("hisOpAck"));
    }
    ReplaceAlertRow(event, row);
}

void CommanderEvents::Cleared(const std::string &handle) {
    pxEvAlert *alerts = window_.Alerts();
    if (!alerts || handle.empty())
        return;
    pxAlertRecord row;
    row.SetText("EHandle", handle);
    // Only the reload's clearing waits for a commit: its history acknowledgement is stored
    // already, so a station stopped before the commit finishes the event from that row at
    // its next start. Any other row goes at once.
    const client::EvClientListBox *list = client::EvEventList();
    if (list && list->IsLoading() && !historyRuns_.empty()) {
        clearedAfterHistory_.push_back(handle);
        if (++clearedInRun_ >= ClearingRunLength || std::chrono::steady_clock::now() - clearingSince_ >= ClearingRunAge)
            EndClearingRun();
        return;
    }
    if (list && list->IsLoading() && !alerts->UsesSql() && (alerts->InChanges() || alerts->BeginChanges())) {
        alerts->Delete(row);
        KillPointReached("cleared");
        if (++clearedInRun_ >= ClearingRunLength)
            EndClearingRun();
        return;
    }
    // Cleared for a new event: the deletion commits with the new event's alert row, after the
    // acknowledgement's commit.
    if (CreationRuns()) {
        EndClearingRun(true);
        if (alerts->InChanges() || alerts->BeginChanges()) {
            alerts->Delete(row);
            KillPointReached("dropping");
            return;
        }
    }
    EndClearingRun();
    alerts->Delete(row);
}

// The history rows of the next stored alerts, read at once from each open day table file. They
// stay as read until their alerts are taken: no one else writes a stored alert's history row.
void CommanderEvents::ReloadComing(const std::vector<const pxAlertRecord *> &alerts) {
    historyAhead_.clear();
    std::map<pxEvHistory *, std::vector<pxEvHistoryRecord>> byTable;
    for (const pxAlertRecord *alert : alerts) {
        const std::string_view time = alert->Text("TimeStampTrig");
        timedate::Seconds trigger = 0;
        std::from_chars(time.data(), time.data() + time.size(), trigger);
        pxEvHistory *table = OpenDayTable(dayOf(trigger));
        if (!table || table->UsesSql()) // the server's rows are read as they are at the time
            continue;
        pxEvHistoryRecord row;
        row.SetText("hisTimeStampTrig", std::to_string(trigger));
        row.SetText("hisEHandle", std::string(alert->Text("EHandle")).substr(0, EvEvent::HandleLength));
        if (historyAhead_.emplace(std::pair{row.Text("hisTimeStampTrig"), row.Text("hisEHandle")}, std::nullopt).second)
            byTable[table].push_back(row);
    }
    for (auto &[table, rows] : byTable) {
        KeepOpenForReload(*table);
        std::vector<pxRecord *> records;
        for (pxEvHistoryRecord &row : rows)
            records.push_back(&row);
        std::vector<bool> found;
        const bool read = table->FindEach(records, found);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto key = std::pair<std::string, std::string>{rows[i].Text("hisTimeStampTrig"), rows[i].Text("hisEHandle")};
            if (!read)
                historyAhead_.erase(key); // looked up on its own
            else if (found[i])
                historyAhead_[key] = rows[i];
        }
    }
}

void CommanderEvents::ReloadEnded() {
    historyAhead_.clear();
    EndClearingRun();
    CloseReloadDays();
}

// Opened once for the reload instead of once for every row it finds; a table in a run stays
// as the run has it.
void CommanderEvents::KeepOpenForReload(pxEvHistory &table) {
    const client::EvClientListBox *list = client::EvEventList();
    if (!list || !(list->IsLoading() || list->IsReloadTaking()) || table.UsesSql() || table.IsOpen() ||
        std::find(reloadDays_.begin(), reloadDays_.end(), &table) != reloadDays_.end())
        return;
    reloadDays_.push_back(&table);
    if (!table.OpenAndLock())
        table.UnlockAndClose(); // each row then opens it, as it would anyway
}

// Only the station's day tables of now are closed: one the archiving or midnight replaced is
// gone, and its place may hold another object by now.
void CommanderEvents::CloseReloadDays() {
    const std::vector<pxEvHistory *> kept = std::move(reloadDays_);
    reloadDays_.clear();
    for (std::size_t i = 0; i < 3; ++i)
        if (pxEvHistory *table = window_.DayTable(i);
            table && !table->InChanges() && std::find(kept.begin(), kept.end(), table) != kept.end())
            table->UnlockAndClose();
}

// A run that cannot commit keeps none of its deletions: the rows come back at the next start
// and are cleared again from their acknowledged history. A history run that cannot commit
// keeps the alert rows of its events for the next start.
bool CommanderEvents::CommitHistoryRuns() {
    const bool any = !historyRuns_.empty();
    bool committed = true;
    // A run of the reload's clearing is synced before its alert rows go, one sync a run. A
    // creation's run is not: a sync an event would cost the event road most of its speed, and
    // what a power cut can lose there is the acknowledgement the list itself gave the event it
    // let go for a newcomer, never an operator's.
    for (pxEvHistory *table : historyRuns_) {
        const bool ended = table->EndChanges();
        if (ended && !creationRun_)
            syncHistory(*table);
        committed = ended && committed;
    }
    historyRuns_.clear();
    creationRun_ = false;
    clearingPermit_.reset();
    if (any && creating_)
        KillPointReached("history");
    return committed;
}

void CommanderEvents::EndClearingRun(bool keepAlertRun) {
    clearedInRun_ = 0;
    const bool acknowledged = CommitHistoryRuns();
    const std::vector<std::string> cleared = std::move(clearedAfterHistory_);
    clearedAfterHistory_.clear();
    pxEvAlert *alerts = window_.Alerts();
    if (!alerts)
        return;
    if (acknowledged && !cleared.empty()) {
        const bool inRun = alerts->InChanges() || alerts->BeginChanges();
        for (const std::string &handle : cleared) {
            pxAlertRecord row;
            row.SetText("EHandle", handle);
            alerts->Delete(row);
            if (inRun)
                KillPointReached("cleared");
        }
    }
    if (!keepAlertRun && alerts->InChanges())
        alerts->EndChanges();
}

// A second comment replaces the event's comment row (the row's key is the trigger time and
// the handle).
void CommanderEvents::Commented(EvEvent &event) {
    EndClearingRun();
    if (event.AlertRow()) {
        pxEvAlertRecord row(*event.AlertRow());
        row.SetText("CommentText", event.Comment());
        ReplaceAlertRow(event, row);
    }
    if (!(event.Flags() & EvEvent::HistoryAtCreation) || !event.HistoryRow())
        return;
    const timedate::Seconds trigger = event.TriggerTime().GetSeconds();
    auto history = std::make_unique<pxEvHistoryRecord>(*event.HistoryRow());
    history->SetText("hisComment", "Y");
    const bool written = WriteDaily(DailyKind::Commented, *history, event.Comment(), [&] {
        if (!ReplaceHistory(*event.HistoryRow(), *history, trigger))
            return false;
        pxEvComment comments(trigger);
        comments.CreateWhenMissing();
        pxEvCommentRecord row;
        row.SetText("commTimeStampTrig", std::to_string(trigger));
        row.SetText("commEHandle", event.Handle());
        row.SetText("commCommentText", event.Comment());
        comments.Delete(row);
        return comments.Insert(row);
    });
    if (written)
        event.SetHistoryRow(std::move(history));
}

} // namespace orvessa::commander
