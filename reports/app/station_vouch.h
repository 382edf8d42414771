#pragma once
// Whether an operator station vouches for a user id: the operator stations (the monitoring
// client and the commander) tell who is logged on at them through DDE service "Commander",
// topic "Operator", item "UserId". A user id that comes without a password (on the command
// line, or with the operator-change message) is taken only when one of them answers that same
// id; every server of the service is asked, so with both stations running a match at either
// one counts.
#include <string>

namespace orvessa::reports {

// How long one station may take to answer.
inline constexpr int kVouchTimeoutMs = 5000;

// Needs the program's DDE application (DDEApplication::Current(), initialised).
bool StationVouchesFor(const std::string &userId, int timeoutMs = kVouchTimeoutMs);

} // namespace orvessa::reports
