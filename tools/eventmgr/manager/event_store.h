#pragma once
// What the event manager keeps of each event, in the suite's own tables, as the stations read
// them: the alert row (table "alert"), the history row of the trigger day (with the flag
// 0x80000 in the alert's "Flags" when the response keeps history) and the comment row.
//
// An acknowledgement is committed by one write of the alert row: its "Flags" bit 0x1, its
// "TimeStampAck" and "OpAck". The history row's acknowledgement fields follow from that row
// (at once, or from the spool); a stand-in killed between the two completes them at its next
// start. Only then is an acknowledgement announced.
#include "common/daily_writer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace eventmgr {

using orvessa::DailyKind;
using orvessa::DailyWriter;
using orvessa::SpoolRecord;

// Flag bits of an alert row's "Flags" (hexadecimal).
inline constexpr std::uint32_t kFlagAcknowledged = 0x1;
inline constexpr std::uint32_t kFlagHistoryAtAck = 0x20000;
inline constexpr std::uint32_t kFlagHistory = 0x80000;

class EventStore {
public:
    enum class Outcome { Done, UnknownHandle, Failed };

    // Needs the database open (pxManager).
    EventStore();

    // A new event: takes the next handle from [Event Manager] "EventHandle" (the counter is
    // written before the handle is used, so no handle is given twice), writes the history
    // row when the response's "History" is on and the alert row when its "Alert" is on.
    // Answers the handle; nullopt, with nothing stored and no handle taken, while the
    // responses cannot be read (the database does not answer).
    std::optional<std::string> AddEvent(std::string_view text);
    // The operator acknowledged, or with clear acknowledged and cleared: the alert row goes
    // when cleared, when it was acknowledged before, or when its response has no persistent
    // priority.
    Outcome Acknowledge(const std::string &handle, const std::string &userId, bool clear);
    // The comment goes to the alert row's "CommentText", then to the day's comment table
    // with the history row marked.
    Outcome Comment(const std::string &handle, const std::string &text);

    // At start: acknowledgements the history lacks are completed and alerts that should have
    // gone go. Daily writes wait while an archive runs.
    void Recover();
    // Writes what waits in the spool, when it may; answers how many still wait.
    std::size_t FlushSpool();
    std::size_t Spooled() const { return daily_.Waiting(); }

    // Test mode: the process kills itself (SIGKILL) when it reaches this point of an
    // acknowledgement: "ack-before-commit" or "ack-after-commit".
    void SetKillPoint(std::string point) { killPoint_ = std::move(point); }

private:
    std::string NextHandle();
    void KillPointReached(const char *point) const;
    bool CommitAcknowledgement(pxRecord &alert, const std::string &userId);
    void WriteHistoryAck(const pxRecord &alert);
    bool RecoverOne(const std::string &handle);

    DailyWriter daily_;
    std::string killPoint_;
    bool recoveryWaits_ = false;
};

// The response's "Persistent Priority" as a number (0 when empty, not a number or the
// response is unknown).
int PersistentPriority(const std::string &response);

} // namespace eventmgr
