// Saving an access group: its own rows, then the door-card work its change calls for.
#include "card/access/access_group_save.h"

#include "common/pxtables/pxtables.h"
#include "common/pxunit.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/door_cards/door_card_work.h"
#include "platform/dbengine/dbengine.h"

#include <cstdlib>
#include <functional>
#include <unordered_set>

namespace {

// Saves an edited access group as one unit of work and then brings the door cards in line.
// SaveChanges opens the unit and has WriteGroupRows write the group, schedule, card-group and
// single-card rows; along the way the calculating methods collect in plan_ which cards the doors
// gain or lose. The plan goes into the journal at commit, the host applies it, and downloads are
// queued only after the unit has finished. The look-ups read the tables as they stand at that
// moment, so the order of writes decides what they answer.
constexpr int kDoorObjectKind = 8;

SortedStringSet setOf(const StringList &list) {
    SortedStringSet set;
    for (const nstring &text : list)
        set.Add(text);
    return set;
}

pxAGCGRecord cardGroupLink(const std::string &group, const std::string &cardGroup) {
    pxAGCGRecord row;
    row.SetText("AGName", group);
    row.SetText("CGName", cardGroup);
    row.SetText("CGHash", AccessGroupSave::GetCardGroupHash(cardGroup));
    return row;
}

pxCardAGRecord singleCardLink(const char *card, const std::string &group) {
    pxCardAGRecord row;
    row.SetText("Card", card);
    row.SetText("Access Group", group);
    return row;
}

// One run of changes on the table: write answers whether it changed the row, or nullopt
// when the table refused. False (the run undone) on a refusal or a run that could not be kept.
template <typename Table>
bool inOneRun(Table &table, const std::function<bool()> &writes) {
    if (!table.BeginChanges())
        return false;
    if (!writes()) {
        table.CancelChanges();
        return false;
    }
    return table.EndChanges();
}

// Inserts the row unless the table holds it. Sets changed when it was written; false when
// the table refused.
template <typename Table, typename Row>
bool insertNew(Table &table, Row row, bool &changed) {
    Row found = row;
    changed = false;
    if (table.Find(found))
        return true;
    // The assignment serves both answers: a refused insert gives false twice, while a row already
    // present returned true above with changed still false.
    return changed = table.Insert(row);
}
// The opposite of insertNew: a row that is not there counts as success with changed false, so
// callers can leave it out of the door-card work.
template <typename Table, typename Row>
bool deleteFound(Table &table, Row row, bool &changed) {
    changed = false;
    if (!table.Find(row))
        return true;
    return changed = table.Delete(row);
}

} // namespace

// The host's default: applies the plan without a progress display of its own and answers true only
// when the work reports everything written. SaveChanges treats false as a failed save.
bool AccessGroupSaveHost::ApplyDoorCards(const orvessa::DoorCardPlan &plan) {
    orvessa::DoorCardProgress quiet;
    orvessa::DoorCardWork work(quiet);
    work.ApplyPlan(plan, orvessa::kReadDoorCardOpcode);
    return work.AllWritten();
}

AccessGroupSave::AccessGroupSave(AccessGroupEditData &data, AccessGroupMembers &members, AccessGroupSaveHost &host)
    : data_(data), members_(members), host_(host) {}

bool AccessGroupSave::Refused(const _pxClass &table) { return Refused(table.TableName(), table.LastResult()); }

bool AccessGroupSave::Refused(const std::string &what, int result) {
    // Only the first refusal sets the code: after a 5, a later 7 leaves error_ at 5. A result of 0
    // is stored as kFailure, so a refusal without a code of its own is still recorded. The method
    // answers false in any case, which lets callers return it directly.
    if (error_ == 0)
        error_ = result != 0 ? result : orvessa::dbengine::kFailure;
    std::fprintf(stderr, "orvessa: access group save: a write to %s was refused (%d)\n", what.c_str(), error_);
    return false;
}

// Answers 0 for a whole save and -1 otherwise, with error_ holding the code when a refusal was
// recorded. The state is reset first, or the plan and error of an earlier call would carry over.
int AccessGroupSave::SaveChanges(int mode, const std::string &loadedName, const std::string &newName) {
    mode_ = mode;
    error_ = 0;
    plan_ = {};
    membershipChanged_ = members_.Changed();
    // The group table is scanned for a free number only when newName has no hash and one may be
    // needed. This return comes before the unit opens and leaves error_ at 0.
    if (GetGroupHash(newName).empty() && (mode == kNewGroup || membershipChanged_) &&
        NewGroupNumber() > kHighestGroupNumber)
        return -1; // no number left for the group's single-card table: nothing written
    // The unit's journal is undone before its commit and finished after it, by whichever
    // program opens it next (a unit left by a killed program first).
    orvessa::RegisterDoorCardFinisher();
    pxUnit unit("access group " + newName);
    if (!unit.Begun())
        return Refused("the unit of work", 0), -1;
    if (!WriteGroupRows(mode, loadedName, newName))
        return -1; // the unit goes undone
    // The commit point: from here the door-card rows are made, now or when the tables are
    // next opened, from the plan in the journal.
    if (!unit.Commit(orvessa::kDoorCardFinisher, plan_.Text()))
        return Refused("the unit's journal", 0), -1;
    // An empty plan needs no door work. When the host fails, a unit on the server is cancelled;
    // with table files the unit stays pending instead, so that the finisher can complete the door
    // cards from the journal.
    if (!plan_.IsEmpty() && !host_.ApplyDoorCards(plan_)) {
        Refused("the door cards", 0);
        if (unit.OnServer())
            unit.Cancel();
        else
            unit.LeavePending();
        return -1;
    }
    // Table files: the doors' rows outlive a power cut before the journal goes.
    if (!unit.OnServer() && !orvessa::SyncPlanDoors(plan_)) {
        unit.LeavePending();
        return Refused("the door cards", 0), -1;
    }
    if (!unit.Finish())
        return Refused("the SQL server", 0), -1;
    // Only a whole save is sent on: the I/O server reloads doors that hold its rows.
    QueueDoorDownloads(newName);
    return 0;
}

// The rename comes first, as all later steps look the group up by newName. UpdateHashSign comes
// last, because it counts the single cards once they have been added and removed.
bool AccessGroupSave::WriteGroupRows(int mode, const std::string &loadedName, const std::string &newName) {
    pxAccessSchedule schedules;
    if (mode == kNewGroup) {
        if (!data_.WriteSchedules(newName.c_str(), true))
            return Refused(schedules);
        if (!data_.CommitChecks())
            return Refused("the interval counts", 0);
        if (!CalculateCardAdds(newName, GroupDoorHashes(newName)))
            return false;
    } else {
        if (newName != loadedName && !RenameGroup(loadedName, newName))
            return false;
        // The doors are read before and after the removed schedules are deleted. With doors 10 and
        // 20 stored, dropping 10 and adding 30 gives oldDoors 10 and 20 and keptDoors 20. Lost
        // cards are then checked at 10 and 20, new cards are added at 20, and CalculateDoorChanges
        // covers 10 and 30.
        const SortedStringSet oldDoors = GroupDoorHashes(newName);
        if (!data_.WriteSchedules(newName.c_str(), false))
            return Refused(schedules);
        const SortedStringSet keptDoors = GroupDoorHashes(newName);
        if (!data_.WriteSchedules(newName.c_str(), true))
            return Refused(schedules);
        if (!data_.CommitChecks())
            return Refused("the interval counts", 0);
        if (!CalculateCardRemovals(newName, oldDoors) || !CalculateCardAdds(newName, keptDoors))
            return false;
        // Runs after the membership writes, because it reads the group's card groups back from the
        // link table to find the cards for the changed doors.
        CalculateDoorChanges(newName, data_.schedulesChanged != 0);
    }
    return UpdateHashSign(newName);
}

// Finds the lowest positive number not in use with either sign, since the sign of AGHash only
// tells whether the group has single cards. With 1, -2 and 4 stored the answer is 3. The result
// may exceed kHighestGroupNumber, which the callers test for.
long AccessGroupSave::NewGroupNumber() {
    std::unordered_set<std::string> used;
    StringList hashes;
    pxAccessGroup().GetFieldValues(hashes, pxAccessGroupRecord::Index("AGHash"));
    for (const nstring &hash : hashes)
        used.insert(hash.Text());
    long n = 1;
    while (used.count(std::to_string(n)) || used.count(std::to_string(-n)))
        ++n;
    return n;
}

bool AccessGroupSave::RenameGroup(const std::string &from, const std::string &to) {
    if (from == to)
        return true;
    host_.ShowProgress("Renaming Access Group...");
    pxAccessGroup groups;
    pxCardAG singles;
    pxAGCG links;
    pxAccessSchedule schedules;
    struct Step {
        _pxClass &table;
        int field;
    };
    const Step steps[] = {{groups, pxAccessGroupRecord::Index("Name")},
                          {singles, pxCardAGRecord::Index("Access Group")},
                          {links, pxAGCGRecord::Index("AGName")},
                          {schedules, pxAccessScheduleRecord::Index("Access Group")}};
    // Each table's rows change in one statement, in place; a table that refuses takes the
    // tables renamed before it back, so the group keeps one name everywhere.
    bool renamed = true;
    std::size_t done = 0;
    for (; done < std::size(steps); ++done) {
        host_.PumpMessages();
        if (!steps[done].table.ChangeFieldValue(steps[done].field, from.c_str(), to.c_str())) {
            renamed = Refused(steps[done].table);
            break;
        }
    }
    // Here done is the index of the table that refused, so the countdown starts with the one
    // before it: a refusal at index 2 gives 1 and then 0 the old name back.
    while (!renamed && done-- > 0)
        steps[done].table.ChangeFieldValue(steps[done].field, to.c_str(), from.c_str());
    host_.ShowProgress("");
    return renamed;
}

// Creates the group's row when the name has none, stores the new cards and card groups, and plans
// the added cards at the given doors. A new group comes through here even without members, since
// this is where it gets its row and number.
bool AccessGroupSave::CalculateCardAdds(const std::string &group, const SortedStringSet &doors) {
    if (!membershipChanged_ && mode_ != kNewGroup)
        return true;
    host_.ShowProgress("Calculating Card Adds...");
    SortedStringSet added;
    bool ok = true;
    {
        pxAccessGroup groups;
        pxAccessGroupRecord row;
        row.SetText("Name", group);
        if (!groups.Find(row)) {
            const long number = NewGroupNumber();
            if (number > kHighestGroupNumber) {
                host_.ShowProgress("");
                return false;
            }
            // The number starts out positive; UpdateHashSign turns it negative at the end when the
            // group has no single cards.
            row.SetText("AGHash", std::to_string(number));
            if (!groups.Insert(row))
                ok = Refused(groups);
        }
    }
    const std::string hash = ok ? GetGroupHash(group) : std::string();
    if (!hash.empty())
        ok = WriteSingleCards(group, hash, members_.addedCards, true, added);
    if (ok && !members_.memberCardGroups.IsEmpty()) {
        SortedStringSet newGroups;
        pxAGCG links;
        ok = inOneRun(links, [&] {
            // All member card groups are offered, not just new ones. A link already stored is left
            // alone and stays out of newGroups, so its cards are not planned again.
            for (const nstring &cardGroup : members_.memberCardGroups) {
                bool changed = false;
                if (!insertNew(links, cardGroupLink(group, cardGroup.Text()), changed))
                    return false;
                if (changed)
                    newGroups.Add(cardGroup);
            }
            return true;
        }) || Refused(links);
        if (ok && !doors.IsEmpty())
            AddCardsOfGroups(newGroups, added);
    }
    host_.ShowProgress("");
    if (!ok)
        return false;
    RunCardUpdate(added, doors, true);
    return true;
}

// Deletes the card-group links and single-card rows first and calls VerifyCardRemovals afterwards,
// so that its look-ups no longer find the access just taken away. Only links and cards that were
// really stored are passed on.
bool AccessGroupSave::CalculateCardRemovals(const std::string &group, const SortedStringSet &doors) {
    if (!membershipChanged_)
        return true;
    host_.ShowProgress("Calculating Card Removals...");
    SortedStringSet removedGroups, removedCards;
    bool ok = true;
    if (!members_.removedCardGroups.IsEmpty()) {
        pxAGCG links;
        ok = inOneRun(links, [&] {
            for (const nstring &cardGroup : members_.removedCardGroups) {
                bool changed = false;
                if (!deleteFound(links, cardGroupLink(group, cardGroup.Text()), changed))
                    return false;
                if (changed)
                    removedGroups.Add(cardGroup);
            }
            return true;
        }) || Refused(links);
    }
    const std::string hash = ok ? GetGroupHash(group) : std::string();
    if (!hash.empty() && !members_.removedCards.IsEmpty())
        ok = WriteSingleCards(group, hash, members_.removedCards, false, removedCards);
    host_.ShowProgress("");
    if (!ok)
        return false;
    VerifyCardRemovals(doors, removedGroups, removedCards);
    return true;
}

// The group's single-card table and "cardag" change together: the cards the table took (or
// gave up) get (or lose) their "cardag" rows; when "cardag" refuses, the table's rows are put back.
bool AccessGroupSave::WriteSingleCards(const std::string &group, const std::string &hash, const StringList &cards,
                                       bool adding, SortedStringSet &changed) {
    // The table is numbered by AGHash without its sign, so 7 and -7 open the same one.
    pxAGCard list(static_cast<int>(std::labs(orvessa::AccessGroupNumber(hash.c_str()))));
    auto cardRow = [](const char *card) {
        pxAGCardRecord row;
        row.SetText("Card", card);
        return row;
    };
    const bool listed = inOneRun(list, [&] {
        for (const nstring &card : cards) {
            bool done = false;
            if (!(adding ? insertNew(list, cardRow(card.Text()), done) : deleteFound(list, cardRow(card.Text()), done)))
                return false;
            // Collects just the cards whose row changed. The \"cardag\" run and the put-back walk
            // this set, so it has to be empty on entry, and it is meaningful only when the method
            // answers true.
            if (done)
                changed.Add(card);
            host_.PumpMessages();
        }
        return true;
    });
    if (!listed)
        return Refused(list);
    if (changed.IsEmpty())
        return true;
    pxCardAG singles;
    const bool linked = inOneRun(singles, [&] {
        for (const nstring &card : changed) {
            bool done = false;
            const pxCardAGRecord link = singleCardLink(card.Text(), group);
            if (!(adding ? insertNew(singles, link, done) : deleteFound(singles, link, done)))
                return false;
            host_.PumpMessages();
        }
        return true;
    });
    if (linked)
        return true;
    Refused(singles);
    inOneRun(list, [&] {
        for (const nstring &card : changed) {
            pxAGCardRecord row = cardRow(card.Text());
            adding ? list.Delete(row) : list.Insert(row);
        }
        return true;
    });
    changed.Flush();
    return false;
}

// Works out the doors whose schedules changed, for the group's whole membership. Cards at a
// removed door may still get in through another group, so they go through VerifyCardRemovals; at
// an added door all the group's cards are planned as adds.
void AccessGroupSave::CalculateDoorChanges(const std::string &group, bool schedulesChanged) {
    if (!schedulesChanged)
        return;
    host_.ShowProgress("Calculating Door Changes...");
    SortedStringSet removedDoors, addedDoors;
    data_.GetHashList(removedDoors, false);
    data_.GetHashList(addedDoors, true);
    if (!removedDoors.IsEmpty() || !addedDoors.IsEmpty()) {
        StringList names;
        pxAGCG().FieldListWhere(names, pxAGCGRecord::Index("CGName"), pxAGCGRecord::Index("AGName"), group.c_str());
        const SortedStringSet cardGroups = setOf(names);
        SortedStringSet cards = setOf(members_.memberCards);
        VerifyCardRemovals(removedDoors, cardGroups, cards);
        if (!addedDoors.IsEmpty()) {
            AddCardsOfGroups(cardGroups, cards);
            RunCardUpdate(cards, addedDoors, true);
        }
    }
    host_.ShowProgress("");
}

// At an ordinary door, sorts the card groups' members and the single cards into those some group
// there still lets in and those none does, then plans the first as adds and the second as
// removals. It must run after the group's rows are changed, because access is judged from the
// stored rows. Without doors, or with neither card groups nor cards, it plans nothing.
void AccessGroupSave::VerifyCardRemovals(const SortedStringSet &doors, const SortedStringSet &cardGroups,
                                         const SortedStringSet &cards) {
    if (doors.IsEmpty() || (cardGroups.IsEmpty() && cards.IsEmpty()))
        return;
    host_.ShowProgress("Verifying Card Removals for \n Access Point XXXXX of XXXXX \n Card XXXXX of XXXXX");
    const int n = static_cast<int>(doors.GetItemsInContainer());
    int i = 0;
    // Filled at the first door that has cards to check and reused for the rest, so the whole
    // card-group table is read at most once per call.
    CardGroupMap cardGroupsOfCard;
    bool cardGroupsKnown = false;
    for (const nstring &door : doors) {
        ++i;
        const std::string point = "Verifying Card Removals for \nAccess Point " + std::to_string(i) + " of " +
                                  std::to_string(n);
        host_.ShowProgress(point + "\nCard Groups");
        host_.PumpMessages();
        SortedStringSet keep, mark;
        {
            AccGrpDataList groups;
            ListGroupsAtDoor(door.Text(), groups);
            if (!IsPointGroupHash(door.Text())) {
                // The card groups through which the door's groups give access, read once per door.
                const std::unordered_set<std::string> reaching = CardGroupsOfGroups(groups);
                SortedStringSet keptGroups, lostGroups, candidates;
                for (const nstring &cardGroup : cardGroups)
                    (reaching.count(cardGroup.Text()) ? keptGroups : lostGroups).Add(cardGroup);
                AddCardsOfGroups(keptGroups, keep);
                // A card in both a kept and a lost group ends up only in keep: LosesAccess finds
                // the kept group among its card groups and answers false.
                AddCardsOfGroups(lostGroups, candidates);
                for (const nstring &card : cards)
                    candidates.Add(card);
                const int m = static_cast<int>(candidates.GetItemsInContainer());
                if (m > 0 && !cardGroupsKnown) {
                    cardGroupsOfCard = CardGroupsOfCards();
                    cardGroupsKnown = true;
                }
                int j = 0;
                for (const nstring &card : candidates) {
                    if (++j == 1 || j % 50 == 0) {
                        host_.ShowProgress(point + "\nCard " + std::to_string(j) + " of " + std::to_string(m));
                        host_.PumpMessages();
                    }
                    (LosesAccess(card.Text(), groups, reaching, cardGroupsOfCard) ? mark : keep).Add(card);
                }
            } else {
                // A floor group's rows are worked against all of the card's groups by the
                // I/O server, which writes back what remains.
                AddCardsOfGroups(cardGroups, mark);
                for (const nstring &card : cards)
                    mark.Add(card);
            }
        }
        // Each door is planned on its own, since a card may keep access at one door and lose it at
        // the next.
        SortedStringSet only;
        only.Add(door);
        RunCardUpdate(keep, only, true);
        RunCardUpdate(mark, only, false);
    }
    host_.ShowProgress("");
}

void AccessGroupSave::QueueDoorDownloads(const std::string &group) {
    TDispatchQueue *queue = ProgramDispatchQueue();
    if (!queue)
        return;
    if (queue->SendAllowed()) {
        SortedStringSet paths;
        data_.CollectDoorPaths(paths, group.c_str(), membershipChanged_);
        for (const nstring &path : paths)
            if (!path.IsEmpty())
                queue->Add(path.Text(), kDoorObjectKind, orvessa::kReadDoorCardOpcode);
    }
    // Reached even when sending is not allowed and nothing was added above.
    queue->Commit();
}

// Keeps the sign of AGHash true to the single-card table: -7 with three cards becomes 7, and 7
// with an emptied table becomes -7. HeldAsSingleCard skips groups whose number is not positive, so
// a wrong sign would hide their cards. A name without a row counts as success.
bool AccessGroupSave::UpdateHashSign(const std::string &group) {
    pxAccessGroup groups;
    pxAccessGroupRecord row;
    row.SetText("Name", group);
    if (!groups.Find(row))
        return true;
    const long number = orvessa::AccessGroupNumber(row.Text("AGHash"));
    pxAGCard list(static_cast<int>(std::labs(number)));
    const bool hasCards = list.RecordCount() > 0;
    if (hasCards == (number > 0))
        return true;
    // In place: the row never leaves the table, whatever happens to the write.
    const bool written = groups.Modify(row, [&](pxRecord &stored) {
        auto &now = static_cast<pxAccessGroupRecord &>(stored);
        // The stored number is compared again with the one read earlier, so a sign worked out from
        // an old number is not written over a row that has changed meanwhile.
        if (orvessa::AccessGroupNumber(now.Text("AGHash")) != number)
            return false;
        now.SetText("AGHash", std::to_string(hasCards ? std::labs(number) : -std::labs(number)));
        return true;
    });
    return written || Refused(groups);
}

// The door-card rows are written once the group's rows are: here they join the plan.
void AccessGroupSave::RunCardUpdate(const SortedStringSet &cards, const SortedStringSet &doors, bool add) {
    plan_.Add(cards, doors, add);
}

// ---- look-ups ----

std::string AccessGroupSave::GetGroupHash(const std::string &group) {
    pxAccessGroupRecord row;
    row.SetText("Name", group);
    return pxAccessGroup().Find(row) ? row.Text("AGHash") : "";
}

std::string AccessGroupSave::GetCardGroupHash(const std::string &cardGroup) {
    pxCardGroupNameRecord row;
    row.SetText("Name", cardGroup);
    return pxCardGroupName().Find(row) ? row.Text("CGHash") : "";
}

// Adds to cards without emptying it, so callers can gather single cards and group members in one
// set.
void AccessGroupSave::AddCardsOfGroups(const SortedStringSet &cardGroups, SortedStringSet &cards) {
    pxCardGroups members;
    for (const nstring &cardGroup : cardGroups) {
        StringList numbers;
        members.FieldListWhere(numbers, pxCardGroupsRecord::Index("Number"), pxCardGroupsRecord::Index("Name"),
                               cardGroup.Text());
        for (const nstring &number : numbers)
            cards.Add(number);
    }
}

// Lists the groups that have a schedule at the door. Only groups with a positive number get their
// single-card table opened and locked, which is why HeldAsSingleCard must pass over the others.
void AccessGroupSave::ListGroupsAtDoor(const std::string &door, AccGrpDataList &groups) {
    StringList names;
    pxAccessSchedule().FieldListWhere(names, pxAccessScheduleRecord::Index("Access Group"),
                                      pxAccessScheduleRecord::Index("Hash Number"), door.c_str());
    for (const nstring &name : names) {
        const std::string hash = GetGroupHash(name.Text());
        if (hash.empty())
            continue;
        const long number = orvessa::AccessGroupNumber(hash.c_str());
        AccessGroupData *group = groups.Add(std::make_unique<AccessGroupData>(name.Text(), static_cast<std::int32_t>(number)));
        if (number > 0)
            group->Cards().OpenAndLock();
    }
}

// A group with a positive AGHash holds the card in its single-card table.
bool AccessGroupSave::HeldAsSingleCard(const std::string &card, AccGrpDataList &groups) {
    for (const auto &group : groups) {
        if (group->GetNumber() <= 0)
            continue;
        pxAGCardRecord row;
        row.SetText("Card", card);
        if (group->Cards().Find(row))
            return true;
    }
    return false;
}

bool AccessGroupSave::CardGroupLosesAccess(const std::string &cardGroup, AccGrpDataList &groups) {
    pxAGCG links;
    for (const auto &group : groups) {
        pxAGCGRecord row;
        row.SetText("AGName", group->GetName());
        row.SetText("CGName", cardGroup);
        if (links.FindByKeys(row, 2))
            return false;
    }
    return true;
}

// Checks the card's card groups first and its single-card entries last; one hit by either route
// keeps access. With no groups at the door the answer is true.
bool AccessGroupSave::CardLosesAccess(const std::string &card, AccGrpDataList &groups) {
    StringList cardGroups;
    pxCardGroups().FieldListWhere(cardGroups, pxCardGroupsRecord::Index("Name"), pxCardGroupsRecord::Index("Number"),
                                  card.c_str());
    if (!cardGroups.IsEmpty()) {
        pxAGCG links;
        for (const auto &group : groups)
            for (const nstring &cardGroup : cardGroups) {
                pxAGCGRecord row;
                row.SetText("AGName", group->GetName());
                row.SetText("CGName", cardGroup.Text());
                if (links.FindByKeys(row, 2))
                    return false;
            }
    }
    return !HeldAsSingleCard(card, groups);
}

std::unordered_set<std::string> AccessGroupSave::CardGroupsOfGroups(AccGrpDataList &groups) {
    std::unordered_set<std::string> reaching;
    pxAGCG links;
    for (const auto &group : groups) {
        StringList names;
        links.FieldListWhere(names, pxAGCGRecord::Index("CGName"), pxAGCGRecord::Index("AGName"), group->GetName());
        for (const nstring &name : names)
            reaching.insert(name.Text());
    }
    return reaching;
}

// Walks the whole table without conditions and lists card-group names under each card number. A
// card in no group gets no entry, and LosesAccess then goes straight to the single-card tables.
AccessGroupSave::CardGroupMap AccessGroupSave::CardGroupsOfCards() {
    CardGroupMap of;
    pxCardGroups table;
    pxCardGroupsRecord row;
    for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
        of[row.Text("Number")].push_back(row.Text("Name"));
    table.SelectEnd();
    return of;
}

// CardLosesAccess with the door's card groups and every card's card groups read beforehand.
bool AccessGroupSave::LosesAccess(const std::string &card, AccGrpDataList &groups,
                                  const std::unordered_set<std::string> &reaching, const CardGroupMap &cardGroupsOf) {
    if (const auto found = cardGroupsOf.find(card); found != cardGroupsOf.end())
        for (const std::string &cardGroup : found->second)
            if (reaching.count(cardGroup))
                return false;
    return !HeldAsSingleCard(card, groups);
}

// Answers by the hash alone, whatever type the point group has; VerifyCardRemovals uses it to
// choose between its two ways of working a door.
bool AccessGroupSave::IsPointGroupHash(const std::string &door) {
    pxPointGroupTypeRecord row;
    return pxPointGroupType().FindWhere(row, {{pxPointGroupTypeRecord::Index("Hash Number"), door}});
}

// Reads the table, not the editor's lists, so the answer depends on which schedule passes have
// already run. WriteGroupRows uses this to tell the old doors from the kept ones.
SortedStringSet AccessGroupSave::GroupDoorHashes(const std::string &group) {
    StringList hashes;
    pxAccessSchedule().FieldListWhere(hashes, pxAccessScheduleRecord::Index("Hash Number"),
                                      pxAccessScheduleRecord::Index("Access Group"), group.c_str());
    return setOf(hashes);
}
