// The door's card loading: it works off the pending rows of its card table ("A" add, "F" load,
// "D" remove) a few a pass, sends each card with the zones it is valid in at this door (its
// access groups, direct and through card groups, their schedules at this door and the zones of
// those schedules' intervals) and rewrites the row as loaded ("I", with the zone mask). Until
// the panel has settled a row's lines, the row is noted as in flight (card_rows_in_flight.h).
#include "common/pxclass_whole_run.h"
#include "common/pxmanager.h"
#include "common/timedate.h"
#include "ioserver/points/card_rights.h"
#include "ioserver/points/door_check_rows.h"
#include "ioserver/points/access_point.h"
#include "ioserver/panels/apm.h"
#include "ioserver/networks/network.h"
#include "ioserver/app/io_server_services.h"
#include "ioserver/panels/panel_rows.h"
#include "ioserver/publishing/notices.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace orvessa {

namespace {

constexpr const char *kLoadingCards = "Loading Cards";
constexpr int kOutsideDates = -1;
std::string rowKey(const pxDoorCardRecord &row) { return std::string(row.Text("Flags")) + row.Text("Card"); }

bool flagIs(const pxDoorCardRecord &row, const char *flag) { return std::strcmp(row.Text("Flags"), flag) == 0; }

bool statusIs(const pxCardRecord &card, char letter) {
    return std::toupper(static_cast<unsigned char>(card.Text("Status")[0])) == letter;
}

void addOnce(std::vector<std::string> &list, const std::string &text) {
    if (std::find(list.begin(), list.end(), text) == list.end())
        list.push_back(text);
}

} // namespace

int IOAccessPoint::ZoneBit(char letter) {
    if (letter >= 'A' && letter <= 'H')
        return letter - 'A';
    if (letter >= 'L' && letter <= 'S')
        return letter - 'D';
    return -1;
}

char IOAccessPoint::ZoneLetter(int bit) { return static_cast<char>(bit <= 7 ? 'A' + bit : 'L' + (bit - 8)); }

int IOAccessPoint::zoneBitOf(char letter) {
    const int bit = ZoneBit(letter);
    if (bit < 0 && !badZoneLogged_) {
        // The mask has no room for it: sent, it would be stored as another zone.
        badZoneLogged_ = true;
        ServerNotices::Log(path() + ": access interval zone \"" + std::string(1, letter) +
                           "\" is no card zone (A-H, L-S); cards are not given it");
    }
    return bit;
}

void IOAccessPoint::KeepCardRows() {
    if (!doorCards_ || !window_.Waiting())
        return;
    const CardGroupPass groupRows; // the rights the rows were worked with, to check
    keepRewrites();
}

void IOAccessPoint::openDoorCards() {
    const long hash = FieldNumber(hashNumber_.c_str());
    KeepCardRows();
    window_.Clear();
    tableHeld_ = false; // the table held goes with its object
    doorCards_ = std::make_unique<pxDoorCard>(static_cast<int>(hash));
    // A door without rows yet has no table: made now, so the configuration programs find it.
    if (!doorCards_->CreateWhenMissing())
        ServerNotices::Log(path() + ": card table " + doorCards_->TableName() + " cannot be made");
    inFlight_ = std::make_unique<CardRowsInFlight>(*doorCards_, path());
    inFlight_->Restore(*doorCards_);
}

void IOAccessPoint::LoadCardLoadingInfo() { loadCardLoadingInfo(nullptr); }

void IOAccessPoint::loadCardLoadingInfo(const DoorCheckRows *shared) {
    ServerServices().DebugOutput("Load The Card Loading Info Start\r\n");
    schedules_.clear();
    intervals_.clear();
    scheduleIntervals_.clear();
    zoneLetters_.clear();
    groupSchedules_.Clear();
    if (doorName_.empty())
        return;
    if (shared) {
        schedules_ = shared->Schedules(doorName_);
        if (schedules_.empty())
            return;
        intervals_ = shared->Intervals(doorName_);
        ServerServices().DebugOutput("Load The Card Loading Info Done\r\n");
        return;
    }
    {
        pxAccessSchedule table;
        pxAccessScheduleRecord row;
        const pxConditions door{{pxAccessScheduleRecord::Index("Door"), doorName_}};
        for (bool found = table.SelectWhere(row, door); found; found = table.SelectNext(row, door))
            schedules_.push_back(row);
        table.SelectEnd();
    }
    if (schedules_.empty())
        return;
    pxAccessInterval table;
    pxAccessIntervalRecord row;
    const pxConditions door{{pxAccessIntervalRecord::Index("Door"), doorName_}};
    for (bool found = table.SelectWhere(row, door); found; found = table.SelectNext(row, door))
        intervals_.push_back(row);
    table.SelectEnd();
    ServerServices().DebugOutput("Load The Card Loading Info Done\r\n");
}

std::vector<std::string> IOAccessPoint::groupIntervals(const std::vector<std::string> &groups) {
    if (!groups.empty() && schedules_.empty())
        LoadCardLoadingInfo();
    std::vector<std::string> intervals;
    for (const std::string &schedule : groupSchedules_.Of(groups, schedules_)) {
        auto known = scheduleIntervals_.find(schedule);
        if (known == scheduleIntervals_.end())
            known = scheduleIntervals_.emplace(schedule, ScheduleIntervalNames(schedule)).first;
        for (const std::string &interval : known->second)
            addOnce(intervals, interval);
    }
    return intervals;
}

// Cards of the same access groups have the same letters: worked out once for each list of
// groups, while the door's schedules and intervals stay as read. Without schedules nothing is
// kept, so that each card looks for them again.
std::string IOAccessPoint::zoneLetters(const std::string &card) {
    const std::vector<std::string> groups = cardGroups_.Of(card);
    std::string key;
    for (const std::string &group : groups) {
        key += group;
        key += '\0'; // no text field holds one
    }
    if (auto known = zoneLetters_.find(key); known != zoneLetters_.end())
        return known->second;
    std::string letters;
    for (const std::string &interval : groupIntervals(groups))
        for (const pxAccessIntervalRecord &zone : intervals_)
            if (interval == zone.Text("Time Interval"))
                letters += zone.Text("APM Zone")[0];
    if (!schedules_.empty())
        zoneLetters_.emplace(std::move(key), letters);
    return letters;
}

int IOAccessPoint::sendZones(const std::string &card, const std::string &letters, const pxCardRecord &row) {
    int mask = 0;
    std::string kept;
    for (const char letter : letters) {
        const int bit = zoneBitOf(letter);
        if (bit < 0 || (mask & (1 << bit)))
            continue;
        mask |= 1 << bit;
        if (modelCode() < APM_4420E)
            apm().DownloadCardOf(address(), card, row, letter);
        else
            kept += letter;
    }
    if (modelCode() >= APM_4420E && !kept.empty())
        apm().SendCardIntervalsOf(address(), card, row, IsMasterCard(row) ? "S" : kept);
    return mask;
}

void IOAccessPoint::deleteFromPanel(const std::string &card) { apm().RemoveCard(address(), card); }

int IOAccessPoint::DownloadCard(const std::string &card) {
    pxCardRecord row;
    switch (ReadCardStanding(card, row)) {
    case CardStanding::Unknown: return 0; // neither sent nor removed
    case CardStanding::Barred: deleteFromPanel(card); return 0;
    case CardStanding::OutsideDates: deleteFromPanel(card); return kOutsideDates;
    case CardStanding::Valid: break;
    }
    return sendZones(card, zoneLetters(card), row);
}

int IOAccessPoint::RedownloadCard(const pxDoorCardRecord &stored) {
    const std::string card = stored.Text("Card");
    pxCardRecord row;
    if (!FindCardRow(card, row))
        return 0;
    if (statusIs(row, 'L') || statusIs(row, 'S') ||
        ((!*row.Text("Start Date") || !*row.Text("End Date")) && statusIs(row, 'E'))) {
        deleteFromPanel(card);
        return 0;
    }
    const int mask = static_cast<int>(stored.Number("Intervals"));
    if (mask <= 0)
        return DownloadCard(card);
    std::string letters;
    for (int bit = 0; bit < 16; ++bit)
        if (mask & (1 << bit))
            letters += ZoneLetter(bit);
    sendZones(card, letters, row);
    return mask;
}

int IOAccessPoint::AddCard(const std::string &card) {
    if (modelCode() == APM_4420)
        deleteFromPanel(card); // its zones add up: the old ones go first
    return DownloadCard(card);
}

int IOAccessPoint::RemoveCard(const std::string &card) {
    deleteFromPanel(card);
    // A card still given zones here through another group goes back with them.
    return DownloadCard(card);
}

int IOAccessPoint::LoadingBatch() const {
    const int loading = network() ? network()->downloadsRunning() : 0;
    return loading == 1 ? kBatchAlone : loading == 2 ? kBatchOfTwo : 1;
}

void IOAccessPoint::workRow(const pxDoorCardRecord &row) {
    const std::string card = row.Text("Card");
    int mask = 0;
    const bool adds = flagIs(row, "A") || flagIs(row, "F");
    if (adds || flagIs(row, "D")) {
        inFlight_->BeginRow(network());
        mask = adds ? AddCard(card) : RemoveCard(card);
        inFlight_->EndRow(row, mask);
    } else {
        ServerNotices::Log(path() + ": card row \"" + row.Text("Flags") + "\" " + card + " asks for nothing; removed");
    }
    window_.Add(row, mask);
}

bool IOAccessPoint::rewriteInRun(pxDoorCardRecord &pending, pxDoorCardRecord &loaded, int mask) {
    pxDoorCardRecord there(pending);
    if (!doorCards_->Delete(pending) && doorCards_->Find(there))
        return false;
    if (mask == 0)
        return true;
    // An earlier loaded row of the card is out of date: it makes way first, as a refused
    // insert would spoil the pass's run.
    pxDoorCardRecord earlier(loaded);
    doorCards_->Delete(earlier);
    return doorCards_->Insert(loaded);
}

bool IOAccessPoint::endPass() {
    if (!grouped_)
        return !passFailed_;
    grouped_ = false;
    if (!passFailed_)
        inFlight_->Save(); // noted before the rewrites are kept
    if (!passFailed_ && doorCards_->EndChanges())
        return true;
    if (passFailed_) {
        doorCards_->CancelChanges();
    } else {
        ServerNotices::Log(path() + ": card rows of this pass not kept; tried again later");
        for (const pxDoorCardRecord &row : passRows_)
            setAside_.insert(rowKey(row));
    }
    return false; // the pass's other rows are pending again, read with the window

}

// Under the run's write lock no other program changes the rows any more: what they were worked
// from is checked there. False (no run left open, the window read again) when it no longer stands.
bool IOAccessPoint::beginCheckedRun(const std::vector<CardRowsWindow::Worked> &rows, std::vector<bool> &asRead,
                                   bool rowsToo) {
    grouped_ = BeginWholeChanges(*doorCards_);
    if (grouped_ && window_.Check(*doorCards_, rows, asRead, rowsToo))
        return true;
    if (grouped_)
        doorCards_->CancelChanges();
    grouped_ = false;
    window_.Clear();
    return false;
}

bool IOAccessPoint::keepRewrites() {
    if (!window_.Waiting())
        return true;
    const std::vector<CardRowsWindow::Worked> rows = window_.Take();
    inFlight_->Save(); // noted before the rewrites are kept
    std::vector<bool> asRead;
    if (UsingSql) {
        // The rewrites are one statement, whole or not at all: no run is held open around it.
        if (!window_.Check(*doorCards_, rows, asRead, false))
            return false;
        if (RewriteTogether(*doorCards_, rows, asRead))
            return true;
    } else {
        if (!beginCheckedRun(rows, asRead, false))
            return false;
        if (RewriteTogether(*doorCards_, rows, asRead)) {
            grouped_ = false;
            inFlight_->Save();
            if (doorCards_->EndChanges())
                return true;
            ServerNotices::Log(path() + ": card rows of this pass not kept; tried again later");
            window_.Clear();
            return false;
        }
        doorCards_->CancelChanges();
    }
    // Row by row, so that a row refused alone is set aside; checked again in the new run.
    if (!beginCheckedRun(rows, asRead))
        return false;
    passFailed_ = false;
    passRows_.clear();
    for (std::size_t i = 0; i < rows.size() && !passFailed_; ++i) {
        if (!asRead[i])
            continue; // as another program left it
        passRows_.push_back(rows[i].row);
        if (!finishRow(rows[i].row, rows[i].value))
            setAside_.insert(rowKey(rows[i].row));
    }
    if (endPass())
        return true;
    window_.Clear(); // the rows not kept are pending: read again
    return false;
}

// The pending row and its loaded form change in one transaction, the keep's run: a failed
// write leaves the row pending for the next pass (a loaded card whose row were lost could never
// be removed).
bool IOAccessPoint::finishRow(const pxDoorCardRecord &row, int mask) {
    pxDoorCardRecord pending(row);
    pxDoorCardRecord loaded;
    loaded.SetText("Flags", "I");
    loaded.SetText("Card", row.Text("Card"));
    loaded.SetNumber("Intervals", mask);
    if (rewriteInRun(pending, loaded, mask))
        return true;
    passFailed_ = true;
    ServerNotices::Log(path() + ": card row of " + row.Text("Card") + " not marked loaded; tried again later");
    return false;
}

void IOAccessPoint::endLoading() {
    stopCounting();
    cardsLoaded_ = true;
    setLoaded(true);
    setAside_.clear();
    scheduleIntervals_.clear();
    zoneLetters_.clear();
}

void IOAccessPoint::LoadCardsStep() {
    const CardGroupPass groupRows;
    const int batch = LoadingBatch();
    int handled = 0;
    bool foundNothing = !doorCards_;
    passFailed_ = false;
    passRows_.clear();
    // Held open from pass to pass while the door loads: a pass's run of changes then neither
    // opens the table nor takes its lock again.
    if (doorCards_ && !tableHeld_ && !cardsLoaded_ && !(tableHeld_ = doorCards_->OpenAndLock()))
        doorCards_->UnlockAndClose(); // each pass opens it for itself, as the run's own
    if (doorCards_) {
        while (handled < batch && !cardsLoaded_ && !ServerServices().Closing()) {
            if (window_.Empty()) {
                keepRewrites(); // the table as it is now, for the next rows
                if (!window_.Read(*doorCards_, tableHeld_, batch,
                                  [&](const pxDoorCardRecord &r) { return setAside_.count(rowKey(r)) != 0; })) {
                    foundNothing = true;
                    break;
                }
            }
            window_.UseCards();
            const pxDoorCardRecord row = window_.Front();
            window_.Pop();
            ServerServices().SetProgressText(kLoadingCards);
            if (flagIs(row, "I")) {
                endLoading(); // the pending rows come first: none is left
                break;
            }
            workRow(row);
            ++handled;
        }
        if (window_.KeepDue(cardsLoaded_ || ServerServices().Closing()))
            keepRewrites();
    }
    const bool closing = ServerServices().Closing();
    if ((foundNothing && counted_) || closing)
        stopCounting();
    if ((foundNothing && !cardsLoaded_) || closing) {
        cardsLoaded_ = true;
        setLoaded(true);
    }
    if (cardsLoaded_) {
        window_.Clear();
        setAside_.clear(); // tried again when loading starts again
        scheduleIntervals_.clear();
        zoneLetters_.clear();
        if (tableHeld_) {
            tableHeld_ = false;
            doorCards_->UnlockAndClose();
        }
    }
}

void IOAccessPoint::CheckTables() {
    const DoorCheckRows *shared = DoorCheckRows::ForCheck();
    bool found = false;
    if (const pxPointRecord *point = shared ? shared->Point(name(), networkName(), apm().name()) : nullptr) {
        keepRow(*point);
        found = true;
    } else {
        found = readRow(); // the shared rows are doors' rows only: a row of another type, or none
    }
    if (found) {
        if (std::toupper(static_cast<unsigned char>(row().Text("Initialized")[0])) == 'N') {
            Initialize(true);
            LoadCardLoadingInfo();
            return;
        }
        if (std::toupper(static_cast<unsigned char>(row().Text("Modified")[0])) == 'Y') {
            Modified(true);
            LoadCardLoadingInfo();
            return;
        }
    }
    if (schedules_.empty() || intervals_.empty())
        loadCardLoadingInfo(shared);
}

} // namespace orvessa
