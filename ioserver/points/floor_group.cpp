#include "ioserver/points/floor_group.h"

#include "common/pxclass_whole_run.h"
#include "common/pxmanager.h"
#include "ioserver/points/elevator.h"
#include "ioserver/networks/network.h"
#include "ioserver/app/io_server_services.h"
#include "ioserver/panels/panel_line.h"
#include "ioserver/panels/panel_rows.h"
#include "ioserver/publishing/notices.h"

#include <cstring>

namespace orvessa {

namespace {

constexpr const char *kLoadingCards = "Loading Cards";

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
        KeepCardRows(); // no step comes meanwhile: nothing waits for one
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
    return false; // the rows are pending again, read with the window

}

void FloorGroup::LoadCardsStep() {
    const CardGroupPass groupRows;
    const int batch = LoadingBatch();
    int taken = 0;
    bool nothingLeft = false;
    // Held open from step to step while the group loads: a keep's run of changes then neither
    // opens the table nor takes its lock again.
    if (!tableHeld_ && !loaded_ && !(tableHeld_ = doorCards_->OpenAndLock()))
        doorCards_->UnlockAndClose(); // the keep opens it for itself, as the run's own
    // The rewrites wait for a keep (keepRewrites): steps back to back share one commit.
    while (taken < batch && !loaded_ && !ServerServices().Closing()) {
        if (window_.Empty()) {
            keepRewrites(); // the table as it is now, for the next rows
            if (!window_.Read(*doorCards_, tableHeld_, batch, {})) {
                nothingLeft = true;
                break;
            }
        }
        window_.UseCards();
        const pxDoorCardRecord row = window_.Front();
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
        if (!workRow(row))
            break; // another group is loading: this row comes first next step
        window_.Pop();
    }
    if (window_.KeepDue(loaded_ || ServerServices().Closing()))
        keepRewrites();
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
    window_.Clear();
    tableHeld_ = false;
    doorCards_->UnlockAndClose();
}

bool FloorGroup::workRow(const pxDoorCardRecord &row) {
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
            return false;
        inFlight_->BeginRow(elevator_.network());
        value = EvaluateCard(card);
        inFlight_->EndRow(row, value);
    } else {
        // In key order before the loaded rows, it would hold the group up for good.
        ServerNotices::Log(elevator_.name() + ": card row \"" + row.Text("Flags") + "\" " + card +
                           " of floor group \"" + name_ + "\" asks for nothing; removed");
    }
    window_.Add(row, value);
    return true;
}

void FloorGroup::KeepCardRows() {
    if (!window_.Waiting())
        return;
    const CardGroupPass groupRows; // the rights the rows were worked with, to check
    keepRewrites();
}

bool FloorGroup::keepRewrites() {
    if (!window_.Waiting())
        return true;
    const std::vector<CardRowsWindow::Worked> rows = window_.Take();
    inFlight_->Save(); // noted before the rewrites are kept
    // Under the run's write lock no other program changes the rows any more. On the SQL server
    // the rewrites are one statement, whole or not at all: no run is held open around it.
    inRun_ = !UsingSql && BeginWholeChanges(*doorCards_);
    std::vector<bool> asRead;
    if ((!inRun_ && !UsingSql) || !window_.Check(*doorCards_, rows, asRead, false)) {
        endRun(false);
        window_.Clear();
        return false;
    }
    bool done = RewriteTogether(*doorCards_, rows, asRead);
    if (!done) {
        // Row by row in a new run, checked again, so that the refusal is logged for its card.
        endRun(false);
        if (!(inRun_ = BeginWholeChanges(*doorCards_)) || !window_.Check(*doorCards_, rows, asRead)) {
            endRun(false);
            window_.Clear();
            return false;
        }
        done = true;
        for (std::size_t i = 0; i < rows.size() && done; ++i)
            if (asRead[i])
                done = rewrite(rows[i].row, rows[i].value);
    }
    if (endRun(done))
        return true;
    window_.Clear(); // the rows not kept are pending: read again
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
    groupSchedules_.Clear();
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
    for (const std::string &schedule : groupSchedules_.Of(rights.groups, schedules_))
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
    window_.Clear();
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
