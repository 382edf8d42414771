// The access-interval engine: the panel of an access schedule's access point, what it
// allows, and the access points that share its zones.
#include "dbshell/access_interval.h"

#include "common/pxtables/pxtables.h"
#include "dbshell/apm_model.h"
#include "dbshell/point_addresses.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char *kDoorType = "Access";
constexpr const char *kFloorType = "Floor";

bool typeIs(const AccessScheduleData &schedule, const char *type) {
    return std::strcmp(schedule.Access().GetThirdText(), type) == 0;
}

} // namespace

// Finds the row behind the schedule's access point by hash number and type: a point group for a
// floor, a point for a door. That row names the panel, whose limits are then loaded. For another
// type, or when the row is missing, the context comes back early with the schedule set but no
// panel limits loaded, so callers must expect that.
AccessIntervalData AccessIntervalCheck::BuildContext(const AccessScheduleData &schedule) {
    AccessIntervalData context;
    context.schedule = &schedule;
    const char *hash = schedule.Access().GetSecondText();
    if (typeIs(schedule, kFloorType)) {
        pxPointGroupTypeRecord group;
        if (!groups_->FindWhere(group, {{pxPointGroupTypeRecord::Index("Hash Number"), hash},
                                        {pxPointGroupTypeRecord::Index("Type"), kFloorType}}))
            return context;
        context.limits.apm = group.Text("APM");
        context.limits.network = group.Text("Network");
    } else if (typeIs(schedule, kDoorType)) {
        pxPointRecord door;
        if (!points_->FindWhere(door, {{pxPointRecord::Index("Hash Number"), hash},
                                       {pxPointRecord::Index("Type"), kDoorType}}))
            return context;
        context.limits.apm = door.Text("APM");
        context.limits.network = door.Text("Network");
        // Turns the address into a door number counted from 1: kFirstDoorAddress gives 1, the
        // address after it 2.
        context.door = std::atoi(door.Text("Address")) - (kFirstDoorAddress - 1);
    } else {
        return context;
    }
    // The order matters, since the sharing flags are worked out from the model, doors and floors
    // loaded here.
    LoadPanelLimits(context);
    SetSharingFlags(context);
    return context;
}

void AccessIntervalCheck::LoadPanelLimits(AccessIntervalData &context) {
    // Copies, because the reset below also wipes the names in the limits. They are put back only
    // once the panel's row is found, so an unknown panel leaves just the defaults.
    const std::string apm = context.limits.apm, network = context.limits.network;
    PanelLimits &limits = context.limits;
    limits = PanelLimits{};
    pxAPMRecord row;
    if (!apms_->FindWhere(row, {{pxAPMRecord::Index("Network"), network}, {pxAPMRecord::Index("Name"), apm}}))
        return;
    limits.apm = apm;
    limits.network = network;
    limits.model = ApmModelCode(row.Text("Type"));
    // A type with model code 0 is carried on as kModel4420e rather than refused.
    if (limits.model == 0)
        limits.model = kModel4420e;
    // Only an exact "Y" means two doors; an empty field or a small "y" counts as one.
    limits.doors = std::strcmp(row.Text("Dual Door"), "Y") == 0 ? 2 : 1;
    const bool small = limits.model == kModel4410 || limits.model == kModel4420;
    limits.zoneCapacity = small ? 8 : 15;
    limits.oneSchedulePerDoor = limits.model == kModel4410;
    // Floors count only for this model, and only when its elevator row exists with a number other
    // than 0; "0" or plain text leaves the flag false.
    if (limits.model == kModel4420k) {
        pxAPM4420kRecord elevator;
        limits.floors = elevators_->FindWhere(elevator, {{pxAPM4420kRecord::Index("Name"), apm},
                                                         {pxAPM4420kRecord::Index("Network"), network}}) &&
                        std::atoi(elevator.Text("Floors")) != 0;
    }
}

void AccessIntervalCheck::SetSharingFlags(AccessIntervalData &context) {
    const PanelLimits &limits = context.limits;
    // On these models with two doors, both doors share, whichever of them the schedule is for.
    if ((limits.model == kModel4410 || limits.model == kModel4420) && limits.doors == 2) {
        context.sharesFirstDoor = context.sharesSecondDoor = true;
    } else if (limits.floors) {
        // With floors, the first door shares with the floor groups, so the flag is set for a floor
        // schedule or for door 1. A schedule for door 2 leaves it false.
        context.sharesFirstDoor = typeIs(*context.schedule, kFloorType) ||
                                  (typeIs(*context.schedule, kDoorType) && context.door == 1);
    }
}

void AccessIntervalCheck::CollectSharingPoints(const AccessIntervalData &context, AccDataList &points) {
    // A std::string, so that the comparisons below go by content and not by pointer; they keep the
    // schedule's own access point out of the result.
    const std::string own = context.schedule->Access().GetSecondText();
    const pxConditions doorsOfPanel{{pxPointRecord::Index("APM"), context.limits.apm},
                                    {pxPointRecord::Index("Network"), context.limits.network},
                                    {pxPointRecord::Index("Type"), kDoorType}};
    pxPointRecord door;
    for (bool found = points_->SelectWhere(door, doorsOfPanel); found;
         found = points_->SelectNext(door, doorsOfPanel)) {
        const int address = std::atoi(door.Text("Address"));
        const bool flagged = (address == kFirstDoorAddress && context.sharesFirstDoor) ||
                             (address == kSecondDoorAddress && context.sharesSecondDoor);
        if (flagged && own != door.Text("Hash Number"))
            points.Add(std::make_unique<AccessData>(door));
    }
    // Neither loop leaves early, so each selection runs out and is then ended. An exit added
    // inside a loop would still have to reach its SelectEnd.
    points_->SelectEnd();
    const pxConditions floorsOfPanel{{pxPointGroupTypeRecord::Index("APM"), context.limits.apm},
                                     {pxPointGroupTypeRecord::Index("Network"), context.limits.network},
                                     {pxPointGroupTypeRecord::Index("Type"), kFloorType}};
    pxPointGroupTypeRecord group;
    // The panel's other floor groups are added without consulting the door flags.
    for (bool found = groups_->SelectWhere(group, floorsOfPanel); found;
         found = groups_->SelectNext(group, floorsOfPanel))
        if (own != group.Text("Hash Number"))
            points.Add(std::make_unique<AccessData>(group));
    groups_->SelectEnd();
}
