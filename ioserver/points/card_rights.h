#pragma once
// What a card may do, read the one way the doors and the elevator's floor groups share: whether
// its row lets it into a panel at all (status, validity dates), its access groups (direct and
// through its card groups) and the time schedules those groups have at one door or floor group.
#include "common/pxtables/pxtables.h"

#include "platform/dbengine/write_count.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvessa {

enum class CardStanding {
    Unknown,      // no "card" row: nothing to send, nothing to remove
    Barred,       // lost, stolen, or expired without dates: removed from the panel
    OutsideDates, // before its start or after its end date: removed from the panel
    Valid,
};

// The card's row into row, and what it allows now.
CardStanding ReadCardStanding(const std::string &card, pxCardRecord &row);

bool IsMasterCard(const pxCardRecord &row);

// A card's access groups: those of its "cardag" rows, then those that hold one of its card
// groups, each once. Keeps its two tables open between cards. Inside a CardGroupPass on table
// files they come from rows read whole and shared by every door and floor group.

class CardAccessGroups {
public:
    std::vector<std::string> Of(const std::string &card);

private:
    pxCardAG cardAG_;
    pxCardGroups cardGroups_;
};

// One card loading pass: the rows of "cardag", "cardgroups" and "agcg" are read again when
// one of the three has changed since they were last read (a look at each file, no more than
// every 10 ms unless a keep found one changed), and the groups of each card the pass asks for
// are taken from them, a lookup instead of two queries a card. On the SQL server, or when a
// file cannot tell its version, the cards are read one at a time as outside a pass.
class CardGroupPass {
public:
    CardGroupPass();
    ~CardGroupPass();
    CardGroupPass(const CardGroupPass &) = delete;
    CardGroupPass &operator=(const CardGroupPass &) = delete;
};

// Inside a CardGroupPass: the "card" rows of these cards, read under one read lock, which
// ReadCardStanding then takes instead of reading each (on the SQL server each is read).
void ReadCardRowsAhead(const std::vector<std::string> &cards);

// Card rows read ahead for longer than a pass (a door's rows read a window at a time): each
// card's row, or none when it has no row, read together (on the SQL server one query). False
// (and nothing kept) when the table could not be read. With rights as CardRightsVersions told
// them just before, rows read at the same version of the card file are shared by every door.
using CardRowsAhead = std::unordered_map<std::string, std::optional<pxCardRecord>>;
bool ReadCardRows(const std::vector<std::string> &cards, CardRowsAhead &rows,
                  const std::vector<dbengine::FileVersion> *rights = nullptr);
// Inside a CardGroupPass: ReadCardStanding takes the cards' rows from rows, which must stay
// until the pass ends.
void UseCardRowsAhead(const CardRowsAhead &rows);

// On the SQL server, the access groups of many cards, as CardAccessGroups::Of gives them,
// read with a query a table for all of them; every card asked has its entry. False (nothing
// kept) on table files, where a pass shares the group rows read whole, or when a query was
// refused.
using CardGroupsAhead = std::unordered_map<std::string, std::vector<std::string>>;
bool ReadCardGroups(const std::vector<std::string> &cards, CardGroupsAhead &groups);
// Inside a CardGroupPass: CardAccessGroups::Of takes the groups of the cards in groups,
// which must stay until the pass ends.
void UseCardGroupsAhead(const CardGroupsAhead &groups);

// On the SQL server: the rows and access groups of a window's cards, with a digest of the
// server's rows they were read from ("card", "cardag", "cardgroups", and the "agcg" rows of
// those card groups).
struct ServerCardRights {
    std::vector<std::string> cards;
    CardRowsAhead rows;
    CardGroupsAhead groups;
    std::string digest;
    bool byRange = false; // the digest takes every card between the least and the greatest
};
// Read in one snapshot of the server and shared by every door and floor group whose window
// names the same cards, while the digest of their rows on the server stays the same: a door
// after the first pays one small query for them. Null when a query was refused.
std::shared_ptr<const ServerCardRights> ReadServerCardRights(const std::vector<std::string> &cards);
// Whether the server's rows are still those rights were read from: one statement. False
// when they changed or the query was refused (the rows are then to be compared one by one).
bool ServerCardRightsStand(const ServerCardRights &rights);

// The versions of the tables a card's rights at a door are read from ("card", "accsched",
// "cardag", "cardgroups", "agcg"), to tell later whether rights worked out meanwhile still
// stand: asRead gives the group tables' versions that the pass's shared rows were read at,
// otherwise each file's now. False when one cannot tell (outside a pass, on the SQL server).
bool CardRightsVersions(std::vector<dbengine::FileVersion> &versions, bool asRead);

// The time schedules the groups have in one door's or floor group's access-schedule rows, each
// once, in the groups' order. Each group's schedules are listed once for the rows, so a card's
// come without a walk of every row: Clear when the rows are read again.
class GroupSchedules {
public:
    void Clear() {
        byGroup_.clear();
        rows_ = 0;
        made_ = false;
    }
    std::vector<std::string> Of(const std::vector<std::string> &groups,
                                const std::vector<pxAccessScheduleRecord> &schedules);

private:
    std::unordered_map<std::string, std::vector<std::string>> byGroup_;
    std::size_t rows_ = 0;
    bool made_ = false;
};

} // namespace orvessa
