#pragma once
// What saving an access group writes and works out: its rows in "accgroup", "accsched",
// "agcgct", "cardag" and its single-card table, then which door-card rows to add, add again
// or mark, and which doors the I/O server is to reload. Each step reads what the one before
// it wrote. Headless: the editor lends its progress window and its CardUpdate.
#include "card/access/access_group_data.h"
#include "common/strlist.h"
#include "dbshell/door_cards/door_card_plan.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The editor's name sets (duplicates allowed); the member dialogs keep them consistent.
struct AccessGroupMembers {
    StringList addedCards, memberCards, availableCards, removedCards;
    StringList addedCardGroups, memberCardGroups, availableCardGroups, removedCardGroups;

    bool Changed() const {
        return !addedCards.IsEmpty() || !addedCardGroups.IsEmpty() || !removedCards.IsEmpty() ||
               !removedCardGroups.IsEmpty();
    }
};

// Where a save shows how far it is and runs its door-card updates.
class AccessGroupSaveHost {
public:
    virtual ~AccessGroupSaveHost() = default;
    // The step's "Please Wait..." window shows text; an empty text takes it away.
    virtual void ShowProgress(const std::string & /*text*/) {}
    virtual void PumpMessages() {}
    // The access-group card update of the whole save, worked out beforehand ("readdcard"
    // queued for the doors when sending is allowed); the default runs it here without a
    // window. False when a door table refused some of its rows.
    virtual bool ApplyDoorCards(const orvessa::DoorCardPlan &plan);
};

// AGHash is five characters: "-9999" is the lowest it can hold.
inline constexpr long kHighestGroupNumber = 9999;

class AccessGroupSave {
public:
    static constexpr int kNewGroup = 1;
    static constexpr int kEditGroup = 2;

    AccessGroupSave(AccessGroupEditData &data, AccessGroupMembers &members, AccessGroupSaveHost &host);

    // One unit of work (common/pxunit.h): the group's rows, the interval counts and every
    // door's card rows, or none. 0 when saved; -1 when a table refused a write (Error() its
    // code; everything written before it is undone) or a new group found no free number
    // (nothing written). The door-card rows are worked out with the group's rows and written
    // after them; a door table that refuses its rows is -1 too: on the SQL server the whole
    // save is undone, on table files the save stands and its doors are finished when the
    // tables are next opened (the next save, the program's next start).
    int SaveChanges(int mode, const std::string &loadedName, const std::string &newName);
    int Error() const { return error_; }
    bool MembershipChanged() const { return membershipChanged_; }

    // The lowest n from 1 such that neither n nor -n is an AGHash; may be above
    // kHighestGroupNumber.
    static long NewGroupNumber();

    // The steps, in the order the save runs them.
    bool RenameGroup(const std::string &from, const std::string &to);
    bool CalculateCardAdds(const std::string &group, const SortedStringSet &doors);
    bool CalculateCardRemovals(const std::string &group, const SortedStringSet &doors);
    void CalculateDoorChanges(const std::string &group, bool schedulesChanged);
    void VerifyCardRemovals(const SortedStringSet &doors, const SortedStringSet &cardGroups,
                            const SortedStringSet &cards);
    void QueueDoorDownloads(const std::string &group);
    // AGHash positive while the single-card table has rows, negative while it has none.
    bool UpdateHashSign(const std::string &group);

    // Look-ups.
    static std::string GetGroupHash(const std::string &group);
    static std::string GetCardGroupHash(const std::string &cardGroup);
    static void AddCardsOfGroups(const SortedStringSet &cardGroups, SortedStringSet &cards);
    // Every group with a schedule at the door, its single-card table open until the list goes.
    static void ListGroupsAtDoor(const std::string &door, AccGrpDataList &groups);
    static bool CardGroupLosesAccess(const std::string &cardGroup, AccGrpDataList &groups);
    static bool CardLosesAccess(const std::string &card, AccGrpDataList &groups);
    static bool IsPointGroupHash(const std::string &door);
    static SortedStringSet GroupDoorHashes(const std::string &group);

private:
    using CardGroupMap = std::unordered_map<std::string, std::vector<std::string>>;
    static std::unordered_set<std::string> CardGroupsOfGroups(AccGrpDataList &groups);
    static bool HeldAsSingleCard(const std::string &card, AccGrpDataList &groups);
    // Every card's card groups, in one reading of "cdgroup" (it is keyed by group, not card).
    static CardGroupMap CardGroupsOfCards();
    static bool LosesAccess(const std::string &card, AccGrpDataList &groups,
                            const std::unordered_set<std::string> &reaching, const CardGroupMap &cardGroupsOf);
    bool WriteSingleCards(const std::string &group, const std::string &hash, const StringList &cards, bool adding,
                          SortedStringSet &changed);
    // The rows of the save before its door cards (the steps up to the hash sign); false when
    // a table refused.
    bool WriteGroupRows(int mode, const std::string &loadedName, const std::string &newName);
    bool Refused(const _pxClass &table);
    bool Refused(const std::string &what, int result);
    void RunCardUpdate(const SortedStringSet &cards, const SortedStringSet &doors, bool add);

    AccessGroupEditData &data_;
    AccessGroupMembers &members_;
    AccessGroupSaveHost &host_;
    int mode_ = kNewGroup;
    bool membershipChanged_ = false;
    orvessa::DoorCardPlan plan_;
    int error_ = 0;
};
