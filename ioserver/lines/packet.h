#pragma once
// One queued command of a transport and the outcome its callback is told.
#include "ioserver/app/timer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orvessa {

// Packet states. The transport sets 1, 4 and 5; a reply sets 0, 2, 3 or 6-13 by its marker.
enum PacketState {
    PACKET_NO_MARKER = 0,
    PACKET_OUTSTANDING = 1,
    PACKET_ACCEPTED = 2,  // "+"
    PACKET_REJECTED = 3,  // " ?", or the echo did not match
    PACKET_TIMED_OUT = 4,
    PACKET_LOST = 5,      // skipped by the far end: being retried, or given up
    PACKET_MARK_D = 6,    // " D"
    PACKET_MARK_TILDE = 7, // " ~"
    PACKET_MARK_N = 8,    // " N"
    PACKET_MARK_F = 9,    // " F"
    PACKET_MARK_L = 10,   // " L"
    PACKET_MARK_BANG = 11, // " !"
    PACKET_MARK_PERCENT = 12, // " %"
    PACKET_MARK_X = 13,   // " X"
};

enum PacketKind {
    PACKET_NORMAL = 0,
    PACKET_ALONE = 1,     // the sending batch ends after it
    PACKET_SILENT = 2,    // no loss message, never retried
    PACKET_TEXT_REPLY = 3, // the callback gets the reply text
};

// What a callback learns besides the state: the packet's number, and for a kind-3 packet
// settled by a reply, the reply text (empty otherwise).
struct PacketAnswer {
    std::uint32_t number = 0;
    std::string_view text;
};

// Called once per packet with its final state, then never again: the callback may free
// whatever its argument holds.
using PacketCallback = std::function<void(const PacketAnswer &answer, int state, void *argument)>;

struct IOPacket {
    std::uint32_t number = 0;
    int state = PACKET_OUTSTANDING;
    std::string text;
    IOTimer timer;
    PacketCallback callback;
    void *argument = nullptr;
    int kind = PACKET_NORMAL;
    int retries = 0;
};

// A state in words, for traces.
const char *PacketStateName(int state);

} // namespace orvessa
