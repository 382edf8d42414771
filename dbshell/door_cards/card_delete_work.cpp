// DoorCardWork: a deleted card leaves every door, access group and card group.
#include "common/pxtables/pxtables.h"
#include "dbshell/door_cards/door_card_work.h"
#include "tables/card_lists.h"
#include "tables/door_cards.h"

#include <cstdlib>
#include <set>
#include <string>

namespace orvessa {

namespace {

// Deletes every row whose field holds the card.
template <class Table, class Row>
void deleteEveryRowWhere(Table &table, int field, const char *card) {
    Row row;
    while (table.FindWhere(row, {{field, card}}))
        if (!table.Delete(row))
            break; // a row that will not go would be found again and again
}

} // namespace

// The doors are found before the memberships go, so those through card groups count too.
void DoorCardWork::DeleteCard(const char *card) {
    SortedStringSet groups, doors;
    if (AccessGroupsOf(groups, card, nullptr) > 0)
        DoorsOf(doors, groups);
    for (const nstring &door : doors)
        MarkDoorCard(card, door.Text());
    // A door that would not let the card go still gives it access: the card keeps its
    // memberships, and its caller its row.
    if (!AllWritten())
        return;
    pxCardAG directMembers;
    deleteEveryRowWhere<pxCardAG, pxCardAGRecord>(directMembers, pxCardAGRecord::Index("Card"), card);
    // Every group's card list loses the card, a group with no cards (AGHash below 0) too: a
    // row left there would give the group's doors to a later card of that number. Only a
    // positive AGHash follows its list's rows; a negative one stays as the group's editor set it.
    std::set<std::string> hashesSeen;
    for (const AccessGroupRow &group : AccessGroupRows()) {
        const long number = AccessGroupNumber(group.hash.c_str());
        if (number == 0 || !hashesSeen.insert(group.hash).second)
            continue;
        pxAGCard list(static_cast<int>(std::labs(number)));
        pxAGCardRecord member;
        member.SetText("Card", card);
        if (list.Delete(member) && number > 0)
            UpdateAccessGroupSign(group.hash.c_str());
    }
    deleteEveryRowWhere<pxCardGroups, pxCardGroupsRecord>(*cardGroups_, pxCardGroupsRecord::Index("Number"), card);
    if (SendAllowed())
        QueueDoorDownloads(doors, kReadDoorCardOpcode);
}

// The sign changes in place, under the row's lock: the group is never missing meanwhile, and
// a sign another program changed first is left as it is.
void DoorCardWork::UpdateAccessGroupSign(const char *agHash) {
    pxAccessGroupRecord group;
    if (!agHash || !accessGroups_->FindWhere(group, {{pxAccessGroupRecord::Index("AGHash"), agHash}}))
        return;
    const long number = AccessGroupNumber(group.Text("AGHash"));
    pxAGCard list(static_cast<int>(std::labs(number)));
    list.OpenAndLock();
    const bool hasCards = list.RecordCount() > 0;
    if (hasCards != (number > 0)) {
        const std::string hash = group.Text("AGHash");
        accessGroups_->Modify(group, [&](pxRecord &stored) {
            auto &row = static_cast<pxAccessGroupRecord &>(stored);
            if (hash != row.Text("AGHash"))
                return false;
            row.SetText("AGHash", std::to_string(-number));
            return true;
        });
    }
    list.UnlockAndClose();
}

} // namespace orvessa
