#pragma once
// The rows of the card groups: the hash number a new group takes, a rename that reaches every
// table naming the group, the member rows of a membership change and the order in which one
// editor run writes them.
//
// A group's CGHash is fixed at creation (the lowest free number) and never changes; the
// access-group links ("agcgct") and the member rows ("cdgroup") carry the group's name.
#include "common/pxtables/pxtables.h"
#include "common/strlist.h"

#include <functional>
#include <string>
#include <vector>

namespace orvessa {

// CGHash is five characters wide.
inline constexpr long kHighestCardGroupHash = 99999;

// The four tables a card-group window shares.
struct CardGroupTables {
    pxCard &cards;
    pxCardGroups &members;
    pxCardGroupName &groups;
    pxAGCG &links;
};

// The lowest positive number that no "cardgp" row holds as CGHash, as plain decimal text;
// empty when every number up to kHighestCardGroupHash is taken.
std::string NextCardGroupHash(pxCardGroupName &groups);

// The "cardgp" row of oldRow's name becomes newRow, and every "agcgct" and "cdgroup" row of the
// old name takes the new one (the other fields kept). All or nothing: false with the refusing
// table in failedTable, and every row as it was.
bool RenameCardGroup(CardGroupTables &tables, const pxCardGroupNameRecord &oldRow,
                     const pxCardGroupNameRecord &newRow, std::string &failedTable);

// The cards (numbers) that joined and left between the membership at opening and at OK; a card
// in both or in neither is in no list. Each list keeps the order of its source.
struct MembershipChange {
    std::vector<std::string> added, removed;
};
MembershipChange CompareMembership(const std::vector<std::string> &before, const std::vector<std::string> &after);

// Where the member writes show how far they are: i rows of n written (0 before the first).
using MemberProgress = std::function<void(int i, int n)>;
inline constexpr int kMemberRowsPerStep = 250;

// The group's "cdgroup" row of each card inserted (or deleted), in one run of changes. An
// insert refused because the row is there, and a delete of a row that is gone, count as done;
// any other refusal puts the card into failed and the rest still go.
struct MemberRowsResult {
    StringList done;
    std::vector<std::string> failed;
};
MemberRowsResult WriteMemberRows(pxCardGroups &members, const std::string &group,
                                 const std::vector<std::string> &cards, bool insert, const MemberProgress &progress);

// One editor run's writes. The door work (door-card rows and downloads of the cards that
// joined, add set, or left the group) is the caller's: a progress dialog, or the work itself.
// False when a door table refused some of its rows.
using CardGroupDoorWork = std::function<bool(const StringList &cards, const std::string &group, bool add)>;

struct CardGroupStoreResult {
    bool stored = false;          // the "cardgp" row (and a rename) written
    bool hashesFull = false;      // a new group found no free hash number
    std::string failedTable;      // the table that refused the group's row or its rename
    std::vector<std::string> failedCards; // member rows neither written nor already so
    bool doorCardsRefused = false; // the door work of the member rows written was refused in part
};

// mode 1 a new group (its CGHash chosen here), 2 an existing one (oldRow as opened, newRow a
// copy of it). The group row and a rename are written first, all or nothing; under the same
// name the row is written only while the table holds it as opened. Only then the member rows
// under the new name, the leaving cards first, each set followed by its door work.
CardGroupStoreResult StoreCardGroup(CardGroupTables &tables, int mode, const pxCardGroupNameRecord &oldRow,
                                    pxCardGroupNameRecord &newRow, const MembershipChange &change,
                                    const MemberProgress &progress, const CardGroupDoorWork &doorWork);

} // namespace orvessa
