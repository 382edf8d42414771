#pragma once
// DoorCardPlan: the door-card changes of a unit of work (an access group's save), worked out
// before any door is written, in the order they were asked for: cards to load (add) or to
// mark for removal at doors. DoorCardWork::ApplyPlan makes them door by door, each door's rows
// read once and written in one run of changes; run again on the rows it made it changes
// nothing, so a unit killed half-way through its doors is finished by running the plan again
// from its journal (common/pxunit.h).
#include "dbshell/door_cards/door_card_work.h"

#include <memory>
#include <string>
#include <vector>

namespace orvessa {

struct DoorCardStep {
    std::shared_ptr<const std::vector<std::string>> cards; // shared by the steps with the same cards
    std::vector<std::string> doors;
    bool add = true;
};

class DoorCardPlan {
public:
    using Cards = std::vector<std::string>;
    using Step = DoorCardStep;

    // Nothing when either list is empty.
    void Add(const CardTextList &cards, const CardTextList &doors, bool add);
    bool IsEmpty() const { return steps_.empty(); }
    const std::vector<Step> &Steps() const { return steps_; }
    // Every door of the plan once, in the order first named.
    std::vector<std::string> Doors() const;

    // The plan as the unit's journal keeps it, and back; false for a text that is not a plan.
    std::string Text() const;
    bool FromText(const std::string &text);

private:
    std::shared_ptr<const Cards> Shared(Cards cards);

    std::vector<Step> steps_;
    std::vector<std::shared_ptr<const Cards>> sets_;
};

// The unit's finishing work for a plan ("doorcards"): registered once per program.
inline constexpr const char *kDoorCardFinisher = "doorcards";
void RegisterDoorCardFinisher();
// Makes the door tables the plan wrote survive a power cut (one sync each, several at once).
bool SyncPlanDoors(const DoorCardPlan &plan);

} // namespace orvessa
