// The access-interval engine: the panel of an access schedule's access point, what it
// allows, and the access points that share its zones.
#include "dbshell/zones/access_interval.h"

#include "common/pxtables/pxtables.h"
#include "dbshell/zones/apm_model.h"
#include "dbshell/zones/point_addresses.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char *kDoorType = "Access";
constexpr const char *kFloorType = "Floor";

bool typeIs(const AccessScheduleData &schedule, const char *type) {
    return std::strcmp(schedule.Access().GetThirdText(), type) == 0;
}

// A row of that name, hash number and type: first by its name, the table's key, which
// nearly always finds it at once; else by the hash number.
template <class Table, class Row>
bool findAccessPoint(Table &table, Row &row, const std::string &name, const std::string &hash, const char *type) {
    // The name may be empty or out of date, so a hit by name counts only when the row also carries
    // the hash number and type asked for.
    if (!name.empty()) {
        row.SetText("Name", name);
        if (table.FindByKeys(row, 1) && hash == row.Text("Hash Number") && std::strcmp(row.Text("Type"), type) == 0)
            return true;
    }
    return table.FindWhere(row, {{Row::Index("Hash Number"), hash}, {Row::Index("Type"), type}});
}

} // namespace

// Answers are kept by hash number, so a name given on a later call for the same door has no
// effect. The reference stays good while more places are added, since a std::map does not move its
// entries.
const AccessIntervalCheck::AccessPointPlace &AccessIntervalCheck::DoorPlace(const std::string &hash,
                                                                            const std::string &name) {
    const auto known = doorPlaces_.find(hash);
    if (known != doorPlaces_.end())
        return known->second;
    // The entry is made before the search, so a miss is kept too, with found false, and is not
    // searched for again.
    AccessPointPlace &place = doorPlaces_[hash];
    pxPointRecord door;
    // The door number counts from the first door's address: 20 gives 20 - 19 = 1, and 21 gives 2.
    if (findAccessPoint(*points_, door, name, hash, kDoorType))
        place = {true, door.Text("Name"), door.Text("Network"), door.Text("APM"),
                 std::atoi(door.Text("Address")) - (kFirstDoorAddress - 1)};
    return place;
}

// Floor groups have a map of their own: SaveIntervals asks DoorPlace first and turns here on a
// miss, and that kept miss must not hide the floor group.
const AccessIntervalCheck::AccessPointPlace &AccessIntervalCheck::FloorPlace(const std::string &hash,
                                                                             const std::string &name) {
    const auto known = floorPlaces_.find(hash);
    if (known != floorPlaces_.end())
        return known->second;
    AccessPointPlace &place = floorPlaces_[hash];
    pxPointGroupTypeRecord group;
    if (findAccessPoint(*groups_, group, name, hash, kFloorType))
        place = {true, group.Text("Name"), group.Text("Network"), group.Text("APM"), 0};
    return place;
}

// The default limits, door 0 and no sharing stand when the type is neither word or the access
// point has no row. The result points to schedule, which must outlive it.
AccessIntervalData AccessIntervalCheck::BuildContext(const AccessScheduleData &schedule) {
    AccessIntervalData context;
    context.schedule = &schedule;
    const std::string hash = schedule.Access().GetSecondText(), name = schedule.Access().GetFirstText();
    const bool floor = typeIs(schedule, kFloorType);
    if (!floor && !typeIs(schedule, kDoorType))
        return context;
    const AccessPointPlace &place = floor ? FloorPlace(hash, name) : DoorPlace(hash, name);
    if (!place.found)
        return context;
    context.door = place.door;
    context.limits = LoadPanelLimits(place.network, place.apm);
    SetSharingFlags(context);
    return context;
}

const PanelLimits &AccessIntervalCheck::LoadPanelLimits(const std::string &network, const std::string &apm) {
    const auto key = std::make_pair(network, apm);
    const auto known = panels_.find(key);
    if (known != panels_.end())
        return known->second;
    PanelLimits &limits = panels_[key];
    pxAPMRecord row;
    row.SetText("Name", apm);
    row.SetText("Network", network);
    if (!apms_->Find(row))
        return limits;
    limits.apm = apm;
    limits.network = network;
    limits.model = ApmModelCode(row.Text("Type"));
    // A Type that is no known model word counts as a 4420e, which is also the default model, and
    // so gets 15 zones.
    if (limits.model == 0)
        limits.model = kModel4420e;
    limits.doors = std::strcmp(row.Text("Dual Door"), "Y") == 0 ? 2 : 1;
    const bool small = limits.model == kModel4410 || limits.model == kModel4420;
    limits.zoneCapacity = small ? 8 : 15;
    limits.oneSchedulePerDoor = limits.model == kModel4410;
    // Only a 4420k is looked up for floors; a missing row or a Floors of 0 leaves the flag false,
    // and its door 1 then shares with nothing.
    if (limits.model == kModel4420k) {
        pxAPM4420kRecord elevator;
        elevator.SetText("Name", apm);
        elevator.SetText("Network", network);
        limits.floors = elevators_->Find(elevator) && std::atoi(elevator.Text("Floors")) != 0;
    }
    return limits;
}

// On a dual-door 4410 or 4420 both flags are set, whichever door the schedule is for. On a 4420k
// with floors, a floor group or door 1 sets only the first flag; door 2 sets neither and so keeps
// its zones to itself.
void AccessIntervalCheck::SetSharingFlags(AccessIntervalData &context) {
    const PanelLimits &limits = context.limits;
    if ((limits.model == kModel4410 || limits.model == kModel4420) && limits.doors == 2) {
        context.sharesFirstDoor = context.sharesSecondDoor = true;
    } else if (limits.floors) {
        context.sharesFirstDoor = typeIs(*context.schedule, kFloorType) ||
                                  (typeIs(*context.schedule, kDoorType) && context.door == 1);
    }
}

// Read afresh each time: a door or floor group added to the panel meanwhile shares at once.
void AccessIntervalCheck::CollectSharingPoints(const AccessIntervalData &context, AccDataList &points) {
    const std::string own = context.schedule->Access().GetSecondText();
    const pxConditions doorsOfPanel{{pxPointRecord::Index("APM"), context.limits.apm},
                                    {pxPointRecord::Index("Network"), context.limits.network},
                                    {pxPointRecord::Index("Type"), kDoorType}};
    pxPointRecord door;
    for (bool found = points_->SelectWhere(door, doorsOfPanel); found;
         found = points_->SelectNext(door, doorsOfPanel)) {
        const int address = std::atoi(door.Text("Address"));
        // The flags pick doors by address: for a floor group of a 4420k only the first door
        // passes, while on a dual-door 4420 both pass and the schedule's own door is then dropped
        // by its hash number.
        const bool flagged = (address == kFirstDoorAddress && context.sharesFirstDoor) ||
                             (address == kSecondDoorAddress && context.sharesSecondDoor);
        if (flagged && own != door.Text("Hash Number"))
            points.Add(std::make_unique<AccessData>(door));
    }
    points_->SelectEnd();
    const pxConditions floorsOfPanel{{pxPointGroupTypeRecord::Index("APM"), context.limits.apm},
                                     {pxPointGroupTypeRecord::Index("Network"), context.limits.network},
                                     {pxPointGroupTypeRecord::Index("Type"), kFloorType}};
    pxPointGroupTypeRecord group;
    // For door 1 of a 4420k this adds the panel's floor groups; for a floor group, the others
    // beside it.
    for (bool found = groups_->SelectWhere(group, floorsOfPanel); found;
         found = groups_->SelectNext(group, floorsOfPanel))
        if (own != group.Text("Hash Number"))
            points.Add(std::make_unique<AccessData>(group));
    groups_->SelectEnd();
}
