#pragma once
// The exchange blocks the APM editors of the 4420 family hand their door and point editors: a
// door in 113 bytes, an input or output point in 161 (texts zero-terminated and zero-padded in
// fixed slots, flags as 16-bit 0 or 1). A value wider than its slot is cut at the slot: it
// never runs into the next one.
#include "common/pxtables/pxtables.h"
#include "hardware/doors/door_edit.h"
#include "hardware/inputs/input_edit.h"
#include "hardware/outputs/output_edit.h"

#include <cstddef>
#include <string>
#include <vector>

namespace orvessa::pointbuffer {

inline constexpr std::size_t kDoorSize = 113, kPointSize = 161;

// Door slots.
inline constexpr std::size_t DoorName = 0, DoorNetwork = 31, DoorApm = 62, Strike = 93, Switch = 95, Egress = 97,
                             StrikeTime = 99, AjarTime = 102, DeniedAccess = 105, Locked = 107, DoorShunted = 109,
                             DoorDisabled = 111;
// Input and output slots.
inline constexpr std::size_t PointName = 0, PointApm = 31, PointNetwork = 62, OpenLabel = 93, ClosedLabel = 124,
                             PointShunted = 155, PointDisabled = 157, InterlockPoint = 159;

std::string Text(const std::vector<char> &buffer, std::size_t at, std::size_t slot);
void PutText(std::vector<char> &buffer, std::size_t at, std::size_t slot, const std::string &text);
bool Flag(const std::vector<char> &buffer, std::size_t at);
void PutFlag(std::vector<char> &buffer, std::size_t at, bool on);

// A door's block from its rows (the point numbers as the door editor shows them).
std::vector<char> DoorBlock(const pxPointRecord &point, const pxAccessPointRecord &door);
std::vector<char> DoorBlock(const DoorTransfer &transfer);
DoorTransfer DoorTransferOf(const std::vector<char> &block);

// An input's or output's block from its rows or its editor's exchange.
template <typename Detail> std::vector<char> PointBlock(const pxPointRecord &point, const Detail &detail) {
    std::vector<char> block(kPointSize, 0);
    PutText(block, PointName, 31, detail.Text("Name"));
    PutText(block, PointApm, 31, detail.Text("APM"));
    PutText(block, PointNetwork, 31, detail.Text("Network"));
    PutText(block, OpenLabel, 31, detail.Text("Open Name"));
    PutText(block, ClosedLabel, 31, detail.Text("Closed Name"));
    PutFlag(block, PointShunted, std::string(point.Text("Shunted")) == "Y");
    PutFlag(block, PointDisabled, std::string(point.Text("Enabled")) == "N");
    PutFlag(block, InterlockPoint, std::string(point.Text("Interlock Point")) == "Y");
    return block;
}
template <typename Transfer> std::vector<char> PointBlockOf(const Transfer &transfer) {
    std::vector<char> block(kPointSize, 0);
    PutText(block, PointName, 31, transfer.name);
    PutText(block, PointApm, 31, transfer.apm);
    PutText(block, PointNetwork, 31, transfer.network);
    PutText(block, OpenLabel, 31, transfer.openMessage);
    PutText(block, ClosedLabel, 31, transfer.closedMessage);
    PutFlag(block, PointShunted, transfer.shunted);
    PutFlag(block, PointDisabled, transfer.disabled);
    PutFlag(block, InterlockPoint, transfer.dipInterlocked);
    return block;
}
template <typename Transfer> Transfer PointTransferOf(const std::vector<char> &block) {
    Transfer t;
    t.name = Text(block, PointName, 31);
    t.apm = Text(block, PointApm, 31);
    t.network = Text(block, PointNetwork, 31);
    t.openMessage = Text(block, OpenLabel, 31);
    t.closedMessage = Text(block, ClosedLabel, 31);
    t.shunted = Flag(block, PointShunted);
    t.disabled = Flag(block, PointDisabled);
    t.dipInterlocked = Flag(block, InterlockPoint);
    return t;
}

} // namespace orvessa::pointbuffer
