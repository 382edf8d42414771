// DoorCardWork: the run's tables, the look-ups (access groups, doors, paths), the queue and
// the single-row operations on the door-card tables.
#include "dbshell/door_cards/door_card_work.h"

#include "common/objectpath.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/shell/long_name.h"
#include "tables/card_lists.h"
#include "tables/door_cards.h"

#include <cstdio>
#include <cstdlib>
#include <set>

namespace orvessa {

long AccessGroupNumber(const char *agHash) { return agHash ? std::strtol(agHash, nullptr, 10) : 0; }

DoorCardWork::DoorCardWork(DoorCardProgress &progress)
    : progress_(progress), doorCards_(std::make_unique<pxAPCard>()), row_(std::make_unique<pxAPCardRecord>()),
      points_(std::make_unique<pxPoint>()), floorGroups_(std::make_unique<pxPointGroupType>()),
      cards_(std::make_unique<pxCard>()), cardGroups_(std::make_unique<pxCardGroups>()),
      accessGroups_(std::make_unique<pxAccessGroup>()), groupLinks_(std::make_unique<pxAGCG>()),
      schedules_(std::make_unique<pxAccessSchedule>()), longName_(std::make_unique<TLongName>()) {
    doorCards_->GroupWritesByDoor();
}

// Closing the door-card tables keeps the last door's group.
DoorCardWork::~DoorCardWork() = default;

void DoorCardWork::KeepDoorChanges() {
    doorCards_->EndDoorChanges();
    known_.valid = false;
}

bool DoorCardWork::AllWritten() {
    KeepDoorChanges();
    return !refused_ && doorCards_->FailedDoors().empty();
}

void DoorCardWork::Refused(const pxAPCardRecord &row) {
    if (!refused_)
        std::fprintf(stderr, "orvessa: door cards: a write of card %s at door %s was refused\n", row.Card(), row.Door());
    refused_ = true;
}

void DoorCardWork::CheckDeleted(const pxAPCardRecord &row) {
    pxAPCardRecord stored = row;
    if (doorCards_->FindByKeys(stored, 3))
        Refused(row);
}

void DoorCardWork::LetMessagesThrough() {
    if (!pumping_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump_ < kPumpInterval)
        return;
    KeepDoorChanges();
    known_.valid = false; // other programs may write the door meanwhile
    // A quit asked meanwhile ends the pumping, not the work: the tables are brought up to
    // date with what the operator saved, and the loop quits after.
    pumping_ = progress_.PumpMessages();
    lastPump_ = std::chrono::steady_clock::now();
}

bool DoorCardWork::SendAllowed() {
    TDispatchQueue *queue = ProgramDispatchQueue();
    return queue && queue->SendAllowed();
}

// ---- look-ups ----

std::vector<DoorCardWork::AccessGroupRow> DoorCardWork::AccessGroupRows() {
    std::vector<AccessGroupRow> rows;
    pxAccessGroupRecord row;
    for (bool found = accessGroups_->SelectWhere(row); found; found = accessGroups_->SelectNext(row))
        rows.push_back({row.Text("Name"), row.Text("AGHash")});
    accessGroups_->SelectEnd();
    return rows;
}

int DoorCardWork::AccessGroupsOf(SortedStringSet &groups, const char *card, const char *cardGroup) {
    SortedStringSet cardGroupNames;
    if (card && *card) {
        StringList names;
        cardGroups_->FieldListWhere(names, pxCardGroupsRecord::Index("Name"), pxCardGroupsRecord::Index("Number"), card);
        for (const nstring &name : names)
            cardGroupNames.Add(name);
        // A group whose AGHash is 0 or less has no cards. Two rows of one AGHash: the first names it.
        std::set<std::string> hashesSeen;
        for (const AccessGroupRow &group : AccessGroupRows()) {
            const long number = AccessGroupNumber(group.hash.c_str());
            if (number <= 0 || !hashesSeen.insert(group.hash).second)
                continue;
            pxAGCard list(static_cast<int>(number));
            pxAGCardRecord member;
            member.SetText("Card", card);
            if (list.Find(member))
                groups.Add(nstring(group.name.c_str()));
        }
    }
    if (cardGroup && *cardGroup)
        cardGroupNames.Add(nstring(cardGroup));
    for (const nstring &name : cardGroupNames) {
        StringList linked;
        groupLinks_->FieldListWhere(linked, pxAGCGRecord::Index("AGName"), pxAGCGRecord::Index("CGName"), name.Text());
        for (const nstring &group : linked)
            groups.Add(group);
    }
    return static_cast<int>(groups.GetItemsInContainer());
}

int DoorCardWork::DoorsOf(SortedStringSet &doors, const CardTextList &groups) {
    for (const nstring &group : groups) {
        StringList hashes;
        schedules_->FieldListWhere(hashes, pxAccessScheduleRecord::Index("Hash Number"),
                                   pxAccessScheduleRecord::Index("Access Group"), group.Text());
        for (const nstring &hash : hashes)
            doors.Add(hash);
    }
    return static_cast<int>(doors.GetItemsInContainer());
}

const char *DoorCardWork::DoorPath(const char *door, nstring &path) {
    if (*longName_->FindDoorPath(path, door, TLongName::kDoorByHash))
        return path.Text();
    pxPointGroupTypeRecord group;
    if (door && *door &&
        floorGroups_->FindWhere(group, {{pxPointGroupTypeRecord::Index("Hash Number"), door}}))
        JoinAtFields(path, group.Text("Network"), group.Text("APM"), nullptr);
    return path.Text();
}

void DoorCardWork::QueueDoorDownloads(const CardTextList &doors, int opcode) {
    if (!SendAllowed())
        return;
    TDispatchQueue *queue = ProgramDispatchQueue();
    for (const nstring &door : doors) {
        nstring path;
        if (*DoorPath(door.Text(), path))
            queue->Add(path.Text(), kDoorKind, opcode);
    }
}

bool DoorCardWork::CardInTable(const char *card, pxCardRecord &row) {
    row.SetText("Number", card);
    return cards_->Find(row);
}

// ---- one door's rows ----

// The new row goes in before the one it replaces goes out (the flags are part of the key): a
// refused insert leaves the card's row at the door as it was, not none.
bool DoorCardWork::PlacedDoorRow(pxAPCardRecord &row, bool inserted) {
    if (inserted)
        return true;
    // Already there (an insert refused on the key): the row it replaces still goes.
    pxAPCardRecord stored = row;
    return doorCards_->FindByKeys(stored, 3);
}

void DoorCardWork::AddDoorCard(const char *card, const char *door) {
    if (!card || !*card || !door || !*door)
        return;
    pxAPCardRecord &row = *row_;
    row.SetDoor(door);
    row.SetCard(card);
    // A card to load carries no intervals of its own (not those of an earlier look-up).
    row.SetFlags("F");
    row.SetIntervals(0);
    if (!PlacedDoorRow(row, doorCards_->Insert(row)))
        return Refused(row);
    row.SetFlags("I");
    if (!doorCards_->Delete(row)) {
        row.SetFlags("D");
        doorCards_->Delete(row);
    }
}

void DoorCardWork::MarkDoorCard(const char *card, const char *door) {
    if (!card || !*card || !door || !*door)
        return;
    pxAPCardRecord &row = *row_;
    for (const char *flags : {"I", "F"}) {
        row.SetDoor(door);
        row.SetCard(card);
        row.SetFlags(flags);
        if (!doorCards_->FindByKeys(row, 3))
            continue;
        // The "D" row carries the intervals of the row it replaces.
        row.SetFlags("D");
        if (!PlacedDoorRow(row, doorCards_->Insert(row)))
            return Refused(row);
        row.SetFlags(flags);
        if (!doorCards_->Delete(row))
            CheckDeleted(row);
        return;
    }
}

void DoorCardWork::ChangeDoorFlags(const char *door, int mode) {
    const char *to = mode == 0 || mode == 2 ? "F" : mode == 1 ? "D" : nullptr;
    if (!to || !door || !*door)
        return;
    row_->SetDoor(door);
    if (doorCards_->ChangeFieldValue(*row_, 0, "I", to))
        return;
    // The panel keeps what the rows say it holds: the run has not written what it was asked.
    if (!refused_)
        std::fprintf(stderr, "orvessa: door cards: the loaded rows of door %s could not be flagged \"%s\"\n", door, to);
    refused_ = true;
}

} // namespace orvessa
