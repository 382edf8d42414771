/*
 * Builds the descriptor of each of the four kinds of point group. The factories pass their own
 * type texts and resource numbers to one helper, which adds the two help contexts they share; what
 * the helper does not set keeps the struct's defaults.
 */
#include "hardware/point_groups/point_group_data.h"

namespace orvessa {

namespace {

constexpr int ListHelp = 1078, EditorHelp = 1097;

PointGroupData kind(std::int32_t groupKind, const char *groupType, std::int32_t pointKind, const char *pointType,
                    std::int32_t bitmap, std::int32_t listTitle, std::int32_t editorTitle, std::int32_t membersCaption) {
    PointGroupData d;
    d.groupKind = groupKind;
    d.groupType = groupType;
    d.pointKind = pointKind;
    d.pointType = pointType;
    d.bitmap = bitmap;
    d.listTitle = listTitle;
    d.editorTitle = editorTitle;
    d.listHelp = ListHelp;
    d.editorHelp = EditorHelp;
    d.membersCaption = membersCaption;
    // The two captions are neighbouring string ids: 3508 for doors gives 3509 here.
    d.availableCaption = membersCaption + 1;
    return d;
}

} // namespace

PointGroupData PointGroupData::DoorGroup() { return kind(DoorGroups, "Access", Doors, "Access", 1874, 109, 11, 3508); }

PointGroupData PointGroupData::InputPointGroup() {
    return kind(InputGroups, "Input", Inputs, "Input", 1876, 111, 13, 3510);
}

PointGroupData PointGroupData::OutputPointGroup() {
    return kind(OutputGroups, "Output", Outputs, "Output", 1878, 112, 14, 3512);
}

// The elevator's floors are its outputs numbered 305 and up.
PointGroupData PointGroupData::FloorGroup() {
    PointGroupData d = kind(FloorGroups, "Floor", Floors, "Output", 1880, 110, 12, 3514);
    // Floors share the point type "Output" with output groups, so this bound alone tells them
    // apart: address 304 is left out, 305 stays.
    d.lowestAddress = 305;
    return d;
}

} // namespace orvessa
