/*
 * Stores a card group and its membership changes. StoreCardGroup settles the group's own row
 * first, by insert, rename or update, and stops there if that is refused. It then passes the
 * leaving and the joining cards to WriteMemberRows and gives the door work only the cards whose
 * rows are as wanted. Refusals at that later stage are collected in the result; the group's row is
 * not taken back.
 */
#include "card/cards/card_group_store.h"

#include "dbshell/shell/write_group.h"

#include <cstdio>
#include <unordered_set>

namespace orvessa {

namespace {

using G = pxCardGroupNameRecord;
using L = pxAGCGRecord;
using M = pxCardGroupsRecord;

std::vector<std::string> Texts(const StringList &list) {
    std::vector<std::string> texts;
    for (const nstring &s : list)
        texts.emplace_back(s.Text());
    return texts;
}

} // namespace

// With 1, 2 and 4 taken the result is "3". Hashes are compared as text, and nothing is reserved:
// the number is held only once a row with it has been inserted.
std::string NextCardGroupHash(pxCardGroupName &groups) {
    // One read of every hash instead of a look-up per candidate.
    StringList hashes;
    groups.GetFieldValues(hashes, G::Index("CGHash"));
    std::unordered_set<std::string> taken;
    for (const nstring &h : hashes)
        taken.insert(h.Text());
    for (long n = 1; n <= kHighestCardGroupHash; ++n) {
        std::string text = std::to_string(n);
        if (!taken.count(text))
            return text;
    }
    return {};
}

bool RenameCardGroup(CardGroupTables &tables, const pxCardGroupNameRecord &oldRow,
                     const pxCardGroupNameRecord &newRow, std::string &failedTable) {
    const std::string from = oldRow.Text("Name"), to = newRow.Text("Name");
    WriteGroup group;
    // The chain stops at the first refusal, and Commit is reached only when all three tables took
    // their change.
    const bool written = group.Begun() && group.ReplaceAsRead(tables.groups, oldRow, newRow) &&
                         group.ChangeField(tables.links, L::Index("CGName"), from, to, {}) &&
                         group.ChangeField(tables.members, M::Index("Name"), from, to, {}) && group.Commit();
    if (!written) {
        group.Cancel();
        // If the write group names no failing table, for example because it never began, "cardgp"
        // is reported.
        failedTable = group.Failed() ? group.FailedTable() : "cardgp";
        return false;
    }
    return true;
}

// Duplicates count once: before 5, 7, 7 and after 7, 9, 9 gives 9 as added and 5 as removed. The
// sets answer membership, while the loops over the vectors keep the order.
MembershipChange CompareMembership(const std::vector<std::string> &before, const std::vector<std::string> &after) {
    const std::unordered_set<std::string> was(before.begin(), before.end()), is(after.begin(), after.end());
    MembershipChange change;
    std::unordered_set<std::string> seen;
    for (const std::string &card : after)
        if (!was.count(card) && seen.insert(card).second)
            change.added.push_back(card);
    seen.clear();
    for (const std::string &card : before)
        if (!is.count(card) && seen.insert(card).second)
            change.removed.push_back(card);
    return change;
}

MemberRowsResult WriteMemberRows(pxCardGroups &members, const std::string &group,
                                 const std::vector<std::string> &cards, bool insert, const MemberProgress &progress) {
    MemberRowsResult result;
    const int n = static_cast<int>(cards.size());
    // Leaves before the first progress call, so an empty list opens no progress dialog.
    if (n == 0)
        return result;
    // Without a run (the program's SQL connection runs another) each row is its own write.
    const bool run = members.BeginChanges();
    M row;
    row.SetText("Name", group);
    row.SetText("PIN", "");
    if (progress)
        progress(0, n);
    int i = 0;
    for (const std::string &card : cards) {
        row.SetText("Number", card);
        bool done = insert ? members.Insert(row) : members.Delete(row);
        if (!done) {
            // Already as wanted: another station, or an earlier try, wrote it.
            M there = row;
            // A refused insert is done if the row is found (true == true). A refused delete whose
            // row is still found is not (true == false).
            done = members.Find(there) == insert;
        }
        if (done)
            result.done.Add(nstring(card.c_str()));
        else
            result.failed.push_back(card);
        // 600 cards report 0, 250, 500 and 600; the test for n makes sure the last step is
        // reported, which the caller may need to close its display.
        if (progress && (++i % kMemberRowsPerStep == 0 || i == n))
            progress(i, n);
    }
    if (run && !members.EndChanges()) {
        // Nothing of the run was kept.
        std::fprintf(stderr, "orvessa: the member rows of card group \"%s\" could not be committed\n", group.c_str());
        // The cards are copied to failed before done is emptied. With done empty, StoreCardGroup
        // starts no door work for rows that were not kept.
        for (const std::string &card : Texts(result.done))
            result.failed.push_back(card);
        result.done.Flush();
    }
    return result;
}

CardGroupStoreResult StoreCardGroup(CardGroupTables &tables, int mode, const pxCardGroupNameRecord &oldRow,
                                    pxCardGroupNameRecord &newRow, const MembershipChange &change,
                                    const MemberProgress &progress, const CardGroupDoorWork &doorWork) {
    CardGroupStoreResult result;
    if (mode == 1) {
        const std::string hash = NextCardGroupHash(tables.groups);
        if (hash.empty()) {
            result.hashesFull = true;
            return result;
        }
        newRow.SetText("CGHash", hash);
        if (!tables.groups.Insert(newRow)) {
            result.failedTable = tables.groups.TableName();
            return result;
        }
    } else {
        // The number comes from oldRow whatever newRow held, so an edit cannot change it.
        newRow.SetText("CGHash", oldRow.Text("CGHash"));
        // A changed name needs the rename, because the links and member rows carry the name and
        // must move with the group's row.
        if (std::string(oldRow.Text("Name")) != newRow.Text("Name")) {
            if (!RenameCardGroup(tables, oldRow, newRow, result.failedTable))
                return result;
        } else if (!tables.groups.Update(newRow)) {
            // Written only while the row is as opened: a group deleted, or made again under
            // another number, meanwhile is not brought back under its old one.
            result.failedTable = tables.groups.TableName();
            return result;
        }
    }
    result.stored = true;
    const std::string name = newRow.Text("Name");
    for (const bool add : {false, true}) {
        const std::vector<std::string> &cards = add ? change.added : change.removed;
        if (cards.empty())
            continue;
        // The rows are written under the new name, since a rename has already moved the existing
        // ones to it. Two cards leaving and one joining make two passes, each with its own
        // progress from 0 and its own door work.
        MemberRowsResult rows = WriteMemberRows(tables.members, name, cards, add, progress);
        result.failedCards.insert(result.failedCards.end(), rows.failed.begin(), rows.failed.end());
        // A card whose row could not be changed keeps its doors as they are.
        if (rows.done.GetItemsInContainer() > 0 && doorWork && !doorWork(rows.done, name, add))
            result.doorCardsRefused = true;
    }
    return result;
}

} // namespace orvessa
