#pragma once
// EvEvent: one event as the station holds it: its decoded text, the event manager's handle,
// the priorities and switches of its response (table "except"), its acknowledged state and
// its comment. The station changes an event only on the event manager's word: the operator's
// acknowledge and clear go out as requests, and the event changes when "ack" or "ab_clear"
// comes back. Events that came as bare datagrams are known to this station only and are
// acknowledged and cleared here.
#include "client/events/client_events.h"
#include "client/events/ev_trigger.h"
#include "common/pxtables/pxtables.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class pxEvHistoryRecord;

namespace orvessa::client {

class EvClientListBox;
class EvEvent;

// A station that keeps its events' rows itself (the commander) instead of leaving them to the
// event manager: it gives the handles and writes the alert, history and comment rows. Without
// one the event manager keeps them.
class EvEventKeeper {
public:
    virtual ~EvEventKeeper() = default;
    virtual std::string NewHandle() = 0;
    // A new event, its response applied: printed and its history written as the response asks.
    virtual void Created(EvEvent &event) = 0;
    // The list took the event: its alert row is stored.
    virtual void Listed(EvEvent &event) = 0;
    // An event rebuilt from its alert row finds its history and comment rows again.
    virtual void Reloaded(EvEvent &event) = 0;
    // The acknowledge half of the history, written before the alert row changes; false when it
    // could not be stored (the event then stays unacknowledged).
    virtual bool Acknowledged(EvEvent &event) = 0;
    // The event stays at its persistent priority: its alert row takes the new flags.
    virtual void Kept(EvEvent &event) = 0;
    // The event is cleared: its alert row goes.
    virtual void Cleared(const std::string &handle) = 0;
    // The operator's comment: the alert row, the history's mark and the comment row.
    virtual void Commented(EvEvent &event) = 0;
    // The stored alerts the reload takes next, within this turn of it: their rows may be read
    // ahead, all at once.
    virtual void ReloadComing(const std::vector<const pxAlertRecord *> &) {}
    // The last stored alert of the start-up reload was taken: what the reload changed is stored.
    virtual void ReloadEnded() {}
    // A new event's creation is over (listed, declined or history only): what it wrote is stored.
    virtual void CreationEnded() {}
};

EvEventKeeper *CurrentEvEventKeeper();
void SetEvEventKeeper(EvEventKeeper *keeper);

// An alert row as the station keeps it: restored from table "alert", or made from an event
// (its fields from the event, "EHandle" its handle, "CommentText" empty).
class pxEvAlertRecord : public pxAlertRecord {
public:
    pxEvAlertRecord() = default;
    explicit pxEvAlertRecord(const pxAlertRecord &row) : pxAlertRecord(row) {}
};

class EvEvent : public ClientEvent {
public:
    // Flag bits.
    static constexpr std::uint32_t Acknowledged = 0x1, CardPictureAvailable = 0x20, Beeping = 0x40,
                                   PrintAtAcknowledge = 0x10000, HistoryAtAcknowledge = 0x20000,
                                   PrintAtCreation = 0x40000, HistoryAtCreation = 0x80000,
                                   ShowAutomatically = 0x100000;
    static constexpr std::size_t HandleLength = 8, CommentLength = 255;

    // A received event; it offers itself to the list when its response says "Alert". A
    // response that is unknown leaves the trigger's response name empty. With a keeper the
    // handle is the keeper's (the one given is not used). A handle that does not fit leaves
    // the event unlisted, with nothing stored.
    EvEvent(std::unique_ptr<EvTrigger> trigger, const std::string &handle, bool localOnly = false);
    // A stored alert, restored at start-up; it offers itself to the list.
    EvEvent(std::unique_ptr<EvTrigger> trigger, std::unique_ptr<pxEvAlertRecord> alert);
    // The empty event that stands for "no event".
    EvEvent();
    ~EvEvent() override;
    EvEvent(const EvEvent &) = delete;
    EvEvent &operator=(const EvEvent &) = delete;

    static EvEvent &Placeholder();

    // A handle has at most HandleLength characters. Cut, a longer one would name another
    // event, so it is refused: false, and the refusal logged with what came with it.
    static bool HandleFits(const std::string &handle, const char *what);

    // List order: lower priority number first, then later trigger time, then greater handle.
    static bool IsLessThan(const EvEvent &a, const EvEvent &b);
    static bool IsEqual(const EvEvent &a, const EvEvent &b);
    static bool IsNotEqual(const EvEvent &a, const EvEvent &b) { return !IsEqual(a, b); }

    const EvTrigger *Trigger() const { return trigger_.get(); }
    const timedate &TriggerTime() const;
    std::int32_t Priority() const { return priority_; }
    std::int32_t PersistentPriority() const { return persistentPriority_; }
    const std::string &Handle() const { return handle_; }
    const std::string &Comment() const { return comment_; }
    // The comment the operator wrote (cut to 255 bytes, whole characters).
    void SetComment(const std::string &comment);
    std::uint32_t Flags() const { return flags_; }
    bool IsAcknowledged() const { return flags_ & Acknowledged; }
    bool ResponseKnown() const { return trigger_ && !trigger_->responseName.empty(); }
    bool IsLocalOnly() const override { return localOnly_; }
    void ClearListed() { listed_ = false; }
    void SetBeeping(bool on) { flags_ = on ? flags_ | Beeping : flags_ & ~Beeping; }
    // The requests sent count again as not sent (the link was made again).
    void ForgetRequests() { ackRequested_ = clearRequested_ = false; }
    bool AckRequested() const { return ackRequested_; }
    bool ClearRequested() const { return clearRequested_; }
    const pxEvAlertRecord *AlertRow() const { return alert_.get(); }
    void SetAlertRow(std::unique_ptr<pxEvAlertRecord> row) { alert_ = std::move(row); }
    const pxEvHistoryRecord *HistoryRow() const { return history_.get(); }
    void SetHistoryRow(std::unique_ptr<pxEvHistoryRecord> row);

    // The six columns, tab-separated.
    std::string FormatListText() const;

    // ClientEvent.
    bool IsPlaceholder() const override { return !trigger_; }
    int GetActionFlags() const override;
    std::string PriorityText() const override;
    bool IsCardEvent() const override { return trigger_ && trigger_->cardEvent; }
    std::string CardText() const override;
    std::string AncillaryText() const override { return trigger_ ? trigger_->ancillaryText : std::string(); }
    bool ShowsAutomatically() const override { return (flags_ & ShowAutomatically) && !IsAcknowledged(); }
    void RequestAckOrClear(const std::string &userId) override;
    void Acknowledge(int row, bool clear) override;
    bool IsListed() const override { return listed_; }
    void ReloadComment() override;
    // Runs the comment dialog; on OK asks the event manager to store the comment.
    void AddComment() override;

    // Requests to the event list's windows.
    void ShowGraphic() override;
    void ShowInstructions() override;
    void ShowCardGraphic() override;
    void CloseEventGraphic();
    void CloseCardGraphic();
    void PostToList();

    // Prints the event on the station's event log, in its acknowledge form or its creation
    // form: four lines, one document.
    void Print(bool acknowledged);

private:
    bool ApplyResponse();
    void ReportUnknownResponse();

    std::unique_ptr<EvTrigger> trigger_;
    std::unique_ptr<pxEvAlertRecord> alert_;
    std::unique_ptr<pxEvHistoryRecord> history_;
    bool listed_ = false;
    std::int32_t persistentPriority_ = 0;
    std::string handle_;
    std::uint32_t flags_ = 0;
    std::int32_t priority_ = 0;
    bool ackRequested_ = false;
    bool clearRequested_ = false;
    std::string comment_;
    bool localOnly_ = false;
};

// The alert row of an event; the history row of an event (its state word in "hisState").
pxEvAlertRecord EvAlertRow(const EvEvent &event);
pxEvHistoryRecord EvHistoryRow(const EvEvent &event);

// A path stored in table "graphic" or "instruct", on the drive of the database folder.
std::string EvStoredFilePath(const std::string &stored);

// The station's event list, while there is one.
EvClientListBox *EvEventList();
void SetEvEventList(EvClientListBox *list);

} // namespace orvessa::client
