#pragma once
// PointGroupData: what the point group list and editor differ in by kind of group (door, input
// point, output point and floor groups), filled by the command that opens the list. A floor
// group also names its elevator (network and APM); keep elevator holds them for the whole list
// (the list opened from an APM editor).
#include <cstdint>
#include <string>

namespace orvessa {

struct PointGroupData {
    enum GroupKind { DoorGroups = 5, OutputGroups = 6, InputGroups = 7, FloorGroups = 8 };
    enum PointKind { Doors = 1, Inputs = 2, Outputs = 3, Floors = 4 };

    std::string groupName;
    std::int32_t groupKind = 0; // DatabasePoints' kind of the group's hash number
    std::string groupType;      // "ptgptype" Type
    std::int32_t pointKind = 0;
    std::string pointType;      // "point" Type of the points that may join
    std::string network, apm;   // a floor group's elevator
    std::int32_t lowestAddress = -1, highestAddress = -1; // -1: no bound
    std::int32_t bitmap = 0;
    std::int32_t listTitle = 0;   // string id - 1000
    std::int32_t editorTitle = 0; // string id - 1000
    std::int32_t listHelp = 0;
    std::int32_t editorHelp = 0;
    std::int32_t membersCaption = 0;   // string id
    std::int32_t availableCaption = 0; // string id
    std::uint8_t keepElevator = 0;

    // The descriptor of each kind, network, APM and group name empty.
    static PointGroupData DoorGroup();
    static PointGroupData InputPointGroup();
    static PointGroupData OutputPointGroup();
    static PointGroupData FloorGroup();

    bool IsFloorGroup() const { return pointKind == Floors; }
};

} // namespace orvessa
