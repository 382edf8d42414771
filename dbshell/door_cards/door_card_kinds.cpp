// DoorCardWork: the work of each kind of update.
#include "common/pxtables/pxtables.h"
#include "common/pxunit.h"
#include "dbshell/door_cards/door_card_work.h"
#include "tables/door_cards.h"

#include <cstdint>
#include <cstdlib>

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace orvessa {

namespace {

bool isText(const char *text, const char *expected) { return std::strcmp(text, expected) == 0; }

} // namespace

// Doors form the outer loop so that the rows known for a door serve all its cards before the next
// door replaces them. With 3 cards and 2 doors the total is 6 and the step runs from 1 to 6 across
// both doors. An opcode of 0 changes the rows but queues no downloads.
void DoorCardWork::UpdateDoorCards(const CardTextList &cards, const CardTextList &doors, int opcode, bool add) {
    const int doorCount = static_cast<int>(doors.GetItemsInContainer());
    const long total = static_cast<long>(cards.GetItemsInContainer()) * doorCount;
    long step = 0;
    int k = 0;
    for (const nstring &door : doors) {
        progress_.SetCountText(add ? "ADDING CARDS\n\nDoor " : "REMOVING CARDS\n\nDoor ", ++k, doorCount);
        for (const nstring &card : cards) {
            progress_.SetProgress(++step, total);
            LetMessagesThrough();
            if (add)
                AddKnownDoorCard(card.Text(), door.Text());
            else
                MarkKnownDoorCard(card.Text(), door.Text());
        }
    }
    if (opcode != 0 && SendAllowed())
        QueueDoorDownloads(doors, opcode);
}

// ---- the rows of the door a long run works on ----

void DoorCardWork::KnowDoorRows(const char *door) {
    if (known_.valid && known_.door == door)
        return;
    // Marked not valid before anything is read, so each early return below leaves the callers on
    // plain AddDoorCard and MarkDoorCard.
    known_ = KnownRows{door, false, {}};
    if (!door || !*door)
        return;
    row_->SetDoor(door);
    pxDoorCard *table = doorCards_->DoorGroupOf(*row_);
    if (!table)
        return;
    if (pxUnit::OnServerOpen()) {
        // Within a unit's transaction on the SQL server, on its connection: a query connection
        // would not see the rows the unit wrote before.
        const int flags = pxDoorCardRecord::Index("Flags"), cardField = pxDoorCardRecord::Index("Card");
        // The order of the fields asked for fixes the texts: 0 is the flag, 1 the card, 2 the
        // intervals. An empty flag is kept as a space.
        table->GetFieldRowsWhere({flags, cardField, pxDoorCardRecord::Index("Intervals")}, {{cardField, "", true}},
                                 [this](const std::vector<std::string> &texts) {
                                     known_.byCard[texts[1]][texts[0].empty() ? ' ' : texts[0][0]] =
                                         static_cast<std::int32_t>(std::atof(texts[2].c_str()));
                                 });
        known_.valid = true;
        return;
    }
    pxDoorCardRecord row;
    // One card can have several rows here, one per flag, so the flag is the inner key and each
    // keeps its own intervals.
    for (bool found = table->SelectWhere(row); found; found = table->SelectNext(row))
        known_.byCard[row.Text("Card")][row.Text("Flags")[0]] = static_cast<std::int32_t>(row.Number("Intervals"));
    table->SelectEnd();
    known_.valid = true;
}

// Replaces the card's row flagged from by one flagged to (from 0: no row to replace) as
// AddDoorCard and MarkDoorCard would, keeping what is known of the door's rows.
bool DoorCardWork::ReplaceDoorRow(const char *card, const char *door, char from, char to, std::int32_t intervals) {
    // The new row goes in before the old one is deleted, so the card is not without a row in
    // between. For from 'I' and to 'F', the "F" row is inserted, then the "I" row goes. from must
    // differ from to, or the delete would take the row just placed.
    pxAPCardRecord &row = *row_;
    row.SetDoor(door);
    row.SetCard(card);
    row.SetIntervals(intervals);
    auto &flags = known_.byCard[card];
    row.SetFlags(std::string(1, to));
    const bool inserted = doorCards_->Insert(row);
    if (inserted)
        flags[to] = intervals;
    // An insert refused on the key finds the row there; any other refusal does not.
    if (!inserted && (from || !flags.count(to)) && !PlacedDoorRow(row, false)) {
        // Leaving here skips the delete, so the old row stays when the new one could not be
        // placed.
        Refused(row);
        return false;
    }
    if (from) {
        row.SetFlags(std::string(1, from));
        // The known flag is dropped only when the delete succeeded, which keeps known_ in step
        // with the table.
        if (doorCards_->Delete(row))
            flags.erase(from);
        else
            CheckDeleted(row);
    }
    // Tells whether a row was inserted, not whether the change worked: it is also false when the
    // row was already there.
    return inserted;
}

// AddDoorCard and MarkDoorCard with the look-ups answered from the door's rows as read.
void DoorCardWork::AddKnownDoorCard(const char *card, const char *door) {
    KnowDoorRows(door);
    if (!known_.valid || !card || !*card)
        return AddDoorCard(card, door);
    // With both an "I" and a "D" row, the "I" row is the one replaced. With only an "F" row, from
    // is 0, the insert is refused on the key, and the known "F" flag lets that pass as no change.
    const auto found = known_.byCard.find(card);
    const bool loaded = found != known_.byCard.end() && found->second.count('I');
    const bool removing = found != known_.byCard.end() && found->second.count('D');
    ReplaceDoorRow(card, door, loaded ? 'I' : removing ? 'D' : 0, 'F', 0);
}

void DoorCardWork::MarkKnownDoorCard(const char *card, const char *door) {
    KnowDoorRows(door);
    if (!known_.valid || !card || !*card)
        return MarkDoorCard(card, door);
    const auto found = known_.byCard.find(card);
    if (found == known_.byCard.end())
        return;
    // "I" is tried before "F" and only the first found is replaced. An "I" row with intervals 5
    // becomes a "D" row with intervals 5; a card with only a "D" row is left alone.
    for (char from : {'I', 'F'})
        if (const auto row = found->second.find(from); row != found->second.end()) {
            ReplaceDoorRow(card, door, from, 'D', row->second);
            return;
        }
}

void DoorCardWork::UpdateForCardGroup(const CardTextList &cards, const char *cardGroup, int opcode, bool add) {
    SortedStringSet groups, doors;
    // The second call needs the groups filled by the first, and no groups or no doors ends the
    // work with nothing queued.
    if (AccessGroupsOf(groups, nullptr, cardGroup) == 0 || DoorsOf(doors, groups) == 0)
        return;
    // Added cards go on every door of the group. Removed cards need a check for each door, since
    // another access group may still lead a card there.
    if (add)
        UpdateDoorCards(cards, doors, opcode, true);
    else
        RemoveGroupCards(doors, cards, opcode);
}

// First card by card which doors each card leaves, then door by door the writes: each door's
// table is visited once and its rows change in one group, however many doors there are.
void DoorCardWork::RemoveGroupCards(const CardTextList &doors, const CardTextList &cards, int opcode) {
    progress_.SetMeterText("0");
    progress_.HideMeter();
    // An indexable copy: position d means the same door here and in each card's vector of marks.
    const std::vector<nstring> doorList(doors.begin(), doors.end());
    const int cardCount = static_cast<int>(cards.GetItemsInContainer());
    // The card pointers point into the caller's list, which must stay unchanged until the writes
    // are finished.
    std::vector<std::pair<const nstring *, std::vector<bool>>> leaving; // a card and the doors it leaves
    int k = 0;
    for (const nstring &card : cards) {
        progress_.SetCountText("\n\nRemoving Card ", ++k, cardCount);
        // A card missing from the card table keeps no door.
        pxCardRecord row;
        // Fresh sets for each card. If the card has no access groups, doorsReached stays empty and
        // the card leaves every door in the list.
        SortedStringSet groups, doorsReached;
        if (CardInTable(card.Text(), row) && AccessGroupsOf(groups, card.Text(), nullptr) > 0)
            DoorsOf(doorsReached, groups);
        std::unordered_set<std::string> reached;
        for (const nstring &door : doorsReached)
            reached.insert(door.Text());
        std::vector<bool> leaves(doorList.size());
        // With doors 10, 11 and 12 and a card that still reaches 11, the marks are true, false,
        // true, so only 10 and 12 lose the card.
        for (std::size_t d = 0; d < doorList.size(); ++d)
            leaves[d] = reached.count(doorList[d].Text()) == 0;
        leaving.emplace_back(&card, std::move(leaves));
    }
    for (std::size_t d = 0; d < doorList.size(); ++d)
        for (const auto &[card, leaves] : leaving)
            if (leaves[d])
                MarkDoorCard(card->Text(), doorList[d].Text());
    // All the group's doors are queued, including those that no card left.
    if (SendAllowed())
        QueueDoorDownloads(doors, opcode);
}

// Works from the doors the card reaches now; a door it no longer reaches is not visited here.
void DoorCardWork::UpdateForCards(const pxCardRecord &card, int opcode) {
    SortedStringSet groups, doors;
    if (AccessGroupsOf(groups, card.Text("Number"), nullptr) == 0 || DoorsOf(doors, groups) == 0)
        return;
    UpdateCardOnDoors(card.Text("Number"), doors);
    if (SendAllowed())
        QueueDoorDownloads(doors, opcode);
}

void DoorCardWork::UpdateCardOnDoors(const char *card, const CardTextList &doors) {
    for (const nstring &door : doors)
        UpdateCardOnDoor(card, door.Text());
}

// A card missing from the card table is taken off; else its status says.
void DoorCardWork::UpdateCardOnDoor(const char *card, const char *door) {
    pxCardRecord row;
    if (!CardInTable(card, row)) {
        MarkDoorCard(card, door);
        return;
    }
    // Only the first character counts, and an empty or other status leaves the door's rows as they
    // are. The status 'I' is the card's own and differs from the row flag 'I': here it leads to an
    // added row.
    switch (row.Text("Status")[0]) {
    case 'A':
    case 'I': AddDoorCard(card, door); break;
    case 'E':
    case 'L':
    case 'S': MarkDoorCard(card, door); break;
    default: break;
    }
}

void DoorCardWork::UpdateForApm(const pxAPMRecord &apm, int mode) {
    // Asked once, so that collecting the doors and queueing them follow the same answer.
    const bool send = SendAllowed();
    SortedStringSet doors;
    // The flags change whether or not anything may be sent; the door is remembered only for
    // sending.
    auto change = [&](const char *door) {
        ChangeDoorFlags(door, mode);
        if (send)
            doors.Add(nstring(door));
    };
    // "Dual Door" set to "Y" gives addresses 20 and 21, anything else just 20. An address without
    // a point is skipped below.
    const std::vector<const char *> addresses =
        isText(apm.Text("Dual Door"), "Y") ? std::vector<const char *>{"20", "21"} : std::vector<const char *>{"20"};
    for (const char *address : addresses) {
        pxPointRecord point;
        if (points_->FindWhere(point, {{pxPointRecord::Index("APM"), apm.Text("Name")},
                                       {pxPointRecord::Index("Network"), apm.Text("Network")},
                                       {pxPointRecord::Index("Address"), address}}))
            change(point.Text("Hash Number"));
    }
    const pxConditions onApm{{pxPointGroupTypeRecord::Index("APM"), apm.Text("Name")},
                             {pxPointGroupTypeRecord::Index("Network"), apm.Text("Network")}};
    // The hash numbers are copied out first and the select is ended before any flags change, so
    // change never runs in the middle of the select.
    StringList floorGroups;
    pxPointGroupTypeRecord group;
    for (bool found = floorGroups_->SelectWhere(group, onApm); found; found = floorGroups_->SelectNext(group, onApm))
        floorGroups.Add(nstring(group.Text("Hash Number")));
    floorGroups_->SelectEnd();
    for (const nstring &hash : floorGroups)
        change(hash.Text());
    if (send)
        QueueDoorDownloads(doors, kReadDoorCardOpcode);
}

void DoorCardWork::UpdateForDoor(const pxPointRecord &door, int mode) {
    ChangeDoorFlags(door.Text("Hash Number"), mode);
    if (!SendAllowed())
        return;
    SortedStringSet doors;
    doors.Add(nstring(door.Text("Hash Number")));
    QueueDoorDownloads(doors, kReadDoorCardOpcode);
}

} // namespace orvessa
