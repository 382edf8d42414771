#pragma once
// The mailslot side of a state change: the object path, with its terminating zero byte, to
// every reader of "statechanges" (on this computer; by UDP broadcast too when [IPC] "Mailslot
// Broadcast" is on). With nobody reading, the change is lost for mailslot readers; DDE readers
// have it anyway. Failures show boxes only with [Network] "Debug".
#include <string>

namespace orvessa {

class ServerNotices;

inline constexpr const char *kStateChangeMailslot = "\\\\*\\mailslot\\statechanges";
// Opens tried at most while an open fails for a reason that may pass.
inline constexpr int kStateChangeOpenAttempts = 100;

// Returns whether the text was written.
bool BroadcastStateChange(const std::string &text, ServerNotices &notices);

} // namespace orvessa
