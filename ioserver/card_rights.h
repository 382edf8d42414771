#pragma once
// What a card may do, read the one way the doors and the elevator's floor groups share: whether
// its row lets it into a panel at all (status, validity dates), its access groups (direct and
// through its card groups) and the time schedules those groups have at one door or floor group.
#include "common/pxtables/pxtables.h"

#include <string>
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
// groups, each once. Keeps its two tables open between cards.
class CardAccessGroups {
public:
    std::vector<std::string> Of(const std::string &card);

private:
    pxCardAG cardAG_;
    pxCardGroups cardGroups_;
};

// The time schedules the groups have in these access-schedule rows, each once, in the groups'
// order.
std::vector<std::string> ScheduleNamesOf(const std::vector<std::string> &groups,
                                         const std::vector<pxAccessScheduleRecord> &schedules);

} // namespace orvessa
