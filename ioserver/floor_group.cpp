#include "ioserver/floor_group.h"

#include "common/pxclass_whole_run.h"
#include "common/pxmanager.h"
#include "ioserver/io_elevator.h"
#include "ioserver/io_network.h"
#include "ioserver/io_server_services.h"
#include "ioserver/panel_line.h"
#include "ioserver/panel_rows.h"
#include "ioserver/server_notices.h"

#include <cstring>

namespace orvessa {

namespace {

constexpr const char *kLoadingCards = "Loading Cards";
// As the doors': rows read ahead at a time, and how many waiting rewrites, or for how long.
constexpr int kWindowRows = 64;
constexpr std::size_t kKeepRows = 64;
constexpr auto kKeepAfter = std::chrono::milliseconds(250);

bool flagIs(const pxDoorCardRecord &row, const char *flag) { return std::strcmp(row.Text("Flags"), flag) == 0; }

pxDoorCardRecord loadedRow(const std::string &card, std::int32_t value) {
    pxDoorCardRecord row;
    row.SetText("Flags", "I");
    row.SetText("Card", card);
    row.SetNumber("Intervals", value);
    return row;
}

} // namespace

FloorGroup::FloorGroup(IOElevator &elevator, std::string name, std::string hash, int panelAddress)
    : elevator_(elevator), name_(std::move(name)), hash_(std::move(hash)), panelAddress_(panelAddress) {
    if (hash_.empty()) {
        doorCards_ = std::make_unique<pxDoorCard>(static_cast<const char *>(nullptr));
    } else {
        doorCards_ = std::make_unique<pxDoorCard>(static_cast<int>(FieldNumber(hash_.c_str())));
        // Made now, so the configuration programs find it.
        if (!doorCards_->CreateWhenMissing())
            ServerNotices::Log(elevator_.name() + ": card table " + doorCards_->TableName() + " of floor group \"" +
                               name_ + "\" cannot be made");
    }
    inFlight_ = std::make_unique<CardRowsInFlight>(*doorCards_, elevator_.name() + ": floor group \"" + name_ + "\"");
    inFlight_->Restore(*doorCards_);
    if (IONetwork *network = elevator_.network()) {
        network->BeginDownload();
        counted_ = true;
    }
}

FloorGroup::~FloorGroup() {
    endRun(false);
    KeepCardRows();
    releaseTable();
    if (counted_ && elevator_.network())
        elevator_.network()->EndDownload();
}

int FloorGroup::LoadingBatch() const {
    const int loading = elevator_.network() ? elevator_.network()->downloadsRunning() : 0;
    return loading == 1 ? kBatchAlone : loading == 2 ? kBatchOfTwo : 1;
}

void FloorGroup::Service() {
    inFlight_->Save(); // rows whose lines were settled since leave the note
    const IONetwork *network = elevator_.network();
    if (loaded_ || elevator_.disconnecting() ||
        (network && (network->WaitingPackets() > kBusyQueue || network->isStarting()))) {
        if (!ServerServices().ProgressText().empty())
            ServerServices().SetProgressText({});
        return;
    }
    LoadCardsStep();
}

void FloorGroup::endFirstLoad() {
    firstLoad_ = false;
    if (counted_ && elevator_.network())
        elevator_.network()->EndDownload();
    counted_ = false;
}

void FloorGroup::fillPending() {
    pxDoorCardRecord row;
    for (const char *flag : {"D", "F", "A"}) {
        const pxConditions flagged{{pxDoorCardRecord::Index("Flags"), flag}};
        for (bool found = doorCards_->SelectWhere(row, flagged); found; found = doorCards_->SelectNext(row, flagged))
            pending_.push_back(row);
        doorCards_->SelectEnd();
    }
}

bool FloorGroup::endRun(bool keep) {
    if (!inRun_)
        return true;
    inRun_ = false;
    if (keep)
        inFlight_->Save(); // noted before the rewrites are kept
    if (keep && doorCards_->EndChanges())
        return true;
    if (keep)
        ServerNotices::Log(elevator_.name() + ": card rows of floor group \"" + name_ + "\" not kept; tried again later");
    else
        doorCards_->CancelChanges();
    // The step's rows are pending again, to be done first.
    if (UsingSql)
        for (auto row = stepRows_.rbegin(); row != stepRows_.rend(); ++row)
            pending_.push_front(*row);
    return false;
}

void FloorGroup::LoadCardsStep() {
    const CardGroupPass groupRows;
    const int batch = LoadingBatch();
    int taken = 0;
    bool nothingLeft = false;
    bool kept = true;
    stepRows_.clear();
    // Refilled before the run begins: read on another connection, the table would not show
    // the run's own changes yet.
    if (UsingSql && pending_.empty() && !loaded_)
        fillPending();
    // Held open from step to step while the group loads: each step's run of changes then
    // neither opens the table nor takes its lock again.
    if (!tableHeld_ && !loaded_ && !(tableHeld_ = doorCards_->OpenAndLock()))
        doorCards_->UnlockAndClose(); // the step opens it for itself, as the run's own
    // On the SQL server the step's rewrites go as one run of changes: one commit a step, not
    // one a row; on table files they wait for a keep (keepRewrites).
    inRun_ = UsingSql && !ServerServices().Closing() && BeginWholeChanges(*doorCards_);
    while (taken < batch && !loaded_ && !ServerServices().Closing()) {
        pxDoorCardRecord row;
        if (UsingSql) {
            if (pending_.empty()) {
                nothingLeft = taken == 0;
                break;
            }
            row = pending_.front();
            pending_.pop_front();
        } else {
            if (window_.empty()) {
                keepRewrites(); // the table as it is now, for the next rows
                if (!readWindow(batch)) {
                    nothingLeft = true;
                    break;
                }
            }
            UseCardRowsAhead(windowCards_);
            row = window_.front();
        }
        ServerServices().SetProgressText(kLoadingCards);
        ++taken;
        if (flagIs(row, "I")) {
            // The rows still to work off come first in key order: none is left.
            loaded_ = true;
            loading_ = false;
            keepRewrites();
            endFirstLoad();
            break;
        }
        const Outcome outcome = workRow(row);
        if (outcome != Outcome::Done) {
            if (UsingSql)
                pending_.push_front(row);
            // A failed rewrite undoes the step: its rows are done again, whole.
            kept = outcome == Outcome::Later;
            break;
        }
        if (!UsingSql)
            window_.pop_front();
        stepRows_.push_back(row);
    }
    if (!unkept_.empty() && (!windowChecked_ || loaded_ || ServerServices().Closing() ||
                             unkept_.size() >= kKeepRows ||
                             std::chrono::steady_clock::now() - firstUnkept_ >= kKeepAfter))
        keepRewrites();
    if (!endRun(kept))
        nothingLeft = false;
    const bool closing = ServerServices().Closing();
    if ((nothingLeft && firstLoad_) || closing) {
        endFirstLoad();
        loading_ = false;
        elevator_.CommitFloorSchedules();
    }
    if ((nothingLeft && !loaded_) || closing) {
        loaded_ = true;
        loading_ = false;
    }
    if (loaded_)
        releaseTable();
}

void FloorGroup::releaseTable() {
    if (!tableHeld_)
        return;
    KeepCardRows(); // checked on the connection held
    window_.clear();
    tableHeld_ = false;
    doorCards_->UnlockAndClose();
}

FloorGroup::Outcome FloorGroup::workRow(const pxDoorCardRecord &row) {
    const std::string card = row.Text("Card");
    std::int32_t value = 0;
    if (flagIs(row, "D")) {
        loading_ = true;
        inFlight_->BeginRow(elevator_.network());
        SendScheduleRemoval(card, static_cast<std::int32_t>(row.Number("Intervals")));
        value = EvaluateCard(card);
        inFlight_->EndRow(row, value);
    } else if (flagIs(row, "F") || flagIs(row, "A")) {
        // "A" as "F": nothing else would ever take it, and it would hold the group up.
        loading_ = false;
        if (elevator_.AnyFloorGroupLoading())
            return Outcome::Later;
        inFlight_->BeginRow(elevator_.network());
        value = EvaluateCard(card);
        inFlight_->EndRow(row, value);
    } else {
        // In key order before the loaded rows, it would hold the group up for good.
        ServerNotices::Log(elevator_.name() + ": card row \"" + row.Text("Flags") + "\" " + card +
                           " of floor group \"" + name_ + "\" asks for nothing; removed");
    }
    if (!UsingSql) {
        if (unkept_.empty())
            firstUnkept_ = std::chrono::steady_clock::now();
        unkept_.push_back({row, value});
        return Outcome::Done;
    }
    if (!inRun_)
        inFlight_->Save(); // noted before the rewrite is kept
    return rewrite(row, value) ? Outcome::Done : Outcome::Failed;
}

void FloorGroup::KeepCardRows() {
    if (unkept_.empty())
        return;
    const CardGroupPass groupRows; // the rights the rows were worked with, to check
    keepRewrites();
}

bool FloorGroup::readWindow(int batch) {
    window_.clear();
    windowCards_.clear();
    // Taken before the rows are read: a change made meanwhile counts as made after it.
    windowChecked_ = tableHeld_ && CardRightsVersions(windowRights_, true) && doorCards_->DataVersion(windowData_);
    const int limit = windowChecked_ ? kWindowRows : batch;
    pxDoorCardRecord row;
    std::vector<std::string> cards;
    doorCards_->ReadRowsWhere(row, {}, [&] {
        const bool loaded = flagIs(row, "I");
        window_.push_back(row);
        if (!loaded)
            cards.emplace_back(row.Text("Card"));
        return static_cast<int>(window_.size()) < limit && !loaded;
    });
    if (windowChecked_)
        windowChecked_ = ReadCardRows(cards, windowCards_);
    return !window_.empty();
}

bool FloorGroup::keepRewrites() {
    if (unkept_.empty())
        return true;
    const std::vector<Unkept> rows = std::move(unkept_);
    unkept_.clear();
    inFlight_->Save(); // noted before the rewrites are kept
    // Under the run's write lock no other program changes the rows any more.
    inRun_ = BeginWholeChanges(*doorCards_);
    std::vector<dbengine::FileVersion> rights;
    long data = 0;
    const bool rightsStand =
        inRun_ && (!windowChecked_ || (CardRightsVersions(rights, false) && rights == windowRights_));
    const bool rowsStand = rightsStand && windowChecked_ && doorCards_->DataVersion(data) && data == windowData_;
    if (!rightsStand) {
        // A card's rights changed since its row was worked: the rows are worked again.
        endRun(false);
        window_.clear();
        return false;
    }
    std::vector<pxDoorCardRecord> now;
    std::vector<bool> found;
    if (!rowsStand) {
        // Another program wrote the group's rows: only those still as read are rewritten.
        now.reserve(rows.size());
        std::vector<pxRecord *> keys;
        for (const Unkept &u : rows)
            keys.push_back(&now.emplace_back(u.row));
        doorCards_->FindEach(keys, found);
        window_.clear();
    }
    bool done = true;
    for (std::size_t i = 0; i < rows.size() && done; ++i)
        if (rowsStand || (found[i] && now[i].Number("Intervals") == rows[i].row.Number("Intervals")))
            done = rewrite(rows[i].row, rows[i].value);
    if (endRun(done))
        return true;
    window_.clear(); // the rows not kept are pending: read again
    return false;
}

bool FloorGroup::rewrite(const pxDoorCardRecord &row, std::int32_t value) {
    pxDoorCardRecord pending(row), there(row);
    bool done = doorCards_->Delete(pending) || !doorCards_->Find(there);
    if (done && value != 0) {
        // An earlier loaded row of the card is out of date: it makes way first, as a refused
        // insert would spoil the step's run.
        pxDoorCardRecord loaded = loadedRow(row.Text("Card"), value), earlier(loaded);
        doorCards_->Delete(earlier);
        done = doorCards_->Insert(loaded);
    }
    if (done) {
        failureLogged_ = false;
        return true;
    }
    if (!failureLogged_)
        ServerNotices::Log(elevator_.name() + ": card row of " + row.Text("Card") + " of floor group \"" + name_ +
                           "\" not rewritten; tried again later");
    failureLogged_ = true;
    return false;
}

void FloorGroup::LoadSchedules() {
    schedules_ = RowsWhere<pxAccessSchedule, pxAccessScheduleRecord>({{pxAccessScheduleRecord::Index("Door"), name_}});
    floorSchedules_.clear();
    if (!schedules_.empty())
        floorSchedules_ =
            RowsWhere<pxFloorSchedule, pxFloorScheduleRecord>({{pxFloorScheduleRecord::Index("APName"), name_}});
}

void FloorGroup::deleteFromPanel(const std::string &card) { elevator_.RemoveCard(IOApm::kFirstDoor, card); }

FloorGroup::Rights FloorGroup::readRights(const std::string &card) {
    Rights rights;
    pxCardRecord row;
    rights.standing = ReadCardStanding(card, row);
    if (rights.standing == CardStanding::Barred || rights.standing == CardStanding::OutsideDates)
        deleteFromPanel(card);
    if (rights.standing != CardStanding::Valid)
        return rights;
    rights.master = IsMasterCard(row);
    rights.groups = cardGroups_.Of(card);
    rights.row = row;
    return rights;
}

int FloorGroup::sendRights(const std::string &card, const Rights &rights) {
    if (rights.standing == CardStanding::OutsideDates)
        return kOutsideDates;
    if (rights.standing != CardStanding::Valid)
        return 0;
    if (schedules_.empty())
        LoadSchedules();
    std::uint32_t bits = 0;
    std::string letters;
    for (const std::string &schedule : ScheduleNamesOf(rights.groups, schedules_))
        for (const pxFloorScheduleRecord &floor : floorSchedules_) {
            if (schedule != floor.Text("Schedule") || name_ != floor.Text("APName"))
                continue;
            const long id = FieldNumber(floor.Text("ID"));
            const char letter = IOElevator::ScheduleLetter(static_cast<int>(id));
            if (!letter) {
                // Its bit has no room in the card row's intervals, so it could never be taken away.
                if (!badIdLogged_)
                    ServerNotices::Log(elevator_.name() + ": floor schedule \"" + schedule + "\" of \"" + name_ +
                                       "\" has ID " + std::to_string(id) + ", beyond the panel's 0-31; not given");
                badIdLogged_ = true;
                continue;
            }
            const std::uint32_t bit = 1u << id;
            if (bits & bit)
                continue;
            bits |= bit;
            letters += letter;
        }
    if (!letters.empty() && rights.row)
        elevator_.SendFloorCardOf(panelAddress_, card, *rights.row, rights.master ? "S" : "", letters);
    else if (!letters.empty())
        elevator_.SendFloorCard(panelAddress_, card, rights.master ? "S" : "", letters);
    return static_cast<std::int32_t>(bits);
}

int FloorGroup::EvaluateCard(const std::string &card) { return sendRights(card, readRights(card)); }

int FloorGroup::evaluateCached(const std::string &card) {
    IOElevator::EvaluatedCard &kept = elevator_.lastEvaluated();
    if (kept.card != card) {
        kept = {};
        const Rights rights = readRights(card);
        if (rights.standing != CardStanding::Valid)
            return sendRights(card, rights); // an early result: nothing kept
        kept.card = card;
        kept.master = rights.master;
        kept.groups = rights.groups;
    }
    if (schedules_.empty())
        LoadSchedules();
    if (schedules_.empty())
        return 0;
    return sendRights(card, {.standing = CardStanding::Valid, .master = kept.master, .groups = kept.groups, .row = {}});
}

int FloorGroup::ReloadCard(const std::string &card) {
    KeepCardRows(); // the card's own row may be among them
    window_.clear();
    const std::int32_t value = evaluateCached(card);
    if (value == 0)
        return 0;
    for (const char *flag : {"I", "F", "D"}) {
        pxDoorCardRecord row;
        row.SetText("Flags", flag);
        row.SetText("Card", card);
        if (doorCards_->Find(row)) {
            doorCards_->Delete(row);
            break;
        }
    }
    pxDoorCardRecord loaded = loadedRow(card, value);
    if (!doorCards_->Insert(loaded))
        ServerNotices::Log(elevator_.name() + ": card row of " + card + " of floor group \"" + name_ +
                           "\" not marked loaded");
    return value;
}

void FloorGroup::SendScheduleRemoval(const std::string &card, std::int32_t bits) {
    // Every bit the card row can hold has its letter, the same as when the card was sent.
    const std::uint32_t set = static_cast<std::uint32_t>(bits);
    std::string letters;
    for (int id = 0; id < IOElevator::kScheduleIds; ++id)
        if (set & (1u << id))
            letters += IOElevator::ScheduleLetter(id);
    if (!letters.empty())
        elevator_.QueueCommand(PanelLine("U %02d-%s:;OD;%s", panelAddress_, card.c_str(), letters.c_str()));
}

} // namespace orvessa
