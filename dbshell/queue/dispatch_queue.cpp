/*
 * Holds object paths waiting to go out as commands, one list for each pair of kind and opcode.
 * Paths are added first, then Commit wakes the queue, and each Send makes a priority pass followed
 * by a pass over the lists in the order they were made. A path leaves its list once it is sent or
 * can't be sent, while a failed delivery keeps it for a later call.
 */
#include "dbshell/queue/dispatch_queue.h"

#include "common/names.h"
#include "dbshell/queue/config_dispatch.h"
#include "platform/ini/ini.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// The order of the priority pass: by command, then by object kind.
constexpr std::array kPriorityOpcodes{kUpdateCode, kInitializeCode, kModifiedCode};
constexpr std::array kPriorityKinds{kNetworkKind, kApmKind, kDoorKind, kPointKind, 10};

constexpr std::size_t kWhenBuffer = 31;

TDispatchQueue *programQueue = nullptr;

// A missing entry counts as "Now" through the default; the comparison is exact, so "now" does not.
bool whenIsNow() {
    using namespace orvessa;
    return ini::profileString(IniVocabulary[IV_DatabasePrefs], IniVocabulary[IV_When], "Now", kWhenBuffer) == "Now";
}

std::string commandName(int opcode) {
    // Checked before the cast: 65537 would wrap to 1 and be logged under another command's name.
    const bool fits = opcode >= 0 && opcode <= std::numeric_limits<std::uint16_t>::max();
    const char *verb = fits ? IODispatch::VerbOf(static_cast<std::uint16_t>(opcode)) : nullptr;
    return verb ? std::string(verb) : "code " + std::to_string(opcode);
}

void logPath(const char *what, int opcode, const nstring &path) {
    std::fprintf(stderr, "orvessa: download queue: %s \"%s\" for \"%s\"\n", what, commandName(opcode).c_str(),
                 path.Text());
}

} // namespace

void TDispatchList::RemoveHead() {
    const nstring head = Head(); // Detach compares with the element it removes
    Detach(head);
}

void TDispatchList::KeepOnly(const std::function<bool(const nstring &)> &keep) {
    std::vector<nstring> kept;
    for (const nstring &path : *this)
        if (keep(path))
            kept.push_back(path);
    // The list is rebuilt only when a path was turned down, and only after the walk over it has
    // ended.
    if (kept.size() == GetItemsInContainer())
        return;
    Flush();
    for (const nstring &path : kept)
        Add(path);
}

TDispatchQueue::TDispatchQueue(ConfigDispatch &sender) : sender_(sender) {}

TDispatchQueue::~TDispatchQueue() = default;

int TDispatchQueue::IsWhenNow() { return whenIsNow() ? 1 : 0; }

bool TDispatchQueue::SendAllowed() { return IsWhenNow() == 1 || related_.IsAnyNetworkInUse(); }

void TDispatchQueue::Add(const char *path, int kind, int opcode) {
    // The list used last is tried before a search. The pointer stays good as lists_ grows, because
    // the lists are held by pointer and are emptied here, not erased.
    TDispatchList *list = current_ && current_->kind == kind && current_->opcode == opcode ? current_
                                                                                           : FindList(kind, opcode);
    if (!list) {
        lists_.push_back(std::make_unique<TDispatchList>(opcode, kind));
        list = lists_.back().get();
    }
    current_ = list;
    list->Add(path);
}

void TDispatchQueue::Commit() {
    // Paths are filtered by network only when sending is not set to "Now", hence the 0 passed on.
    if (IsWhenNow() == 0 && !AllEmpty()) {
        RebuildNetworksInUse();
        for (auto &list : lists_)
            list->KeepOnly([this](const nstring &path) { return IsSendable(path, 0); });
    }
    // Send does nothing while idle_ is set, so paths added to an idle queue wait for this.
    if (!AllEmpty())
        idle_ = false;
}

bool TDispatchQueue::Send(int budget, bool commitFirst) {
    if (commitFirst) {
        unlimited_ = true;
        Commit();
    }
    bool workRemains = false;
    if (!idle_) {
        // Budget, count and stall belong to one call, so a delivery failure in an earlier tick
        // does not stop this one from trying again.
        budget_ = budget;
        sent_ = 0;
        stalled_ = false;
        if (SendAllowed()) {
            SendByPriority();
            // Reaches the lists whose kind or opcode the priority tables do not name.
            SendInListOrder();
        } else {
            // Waiting paths are discarded here, not held until sending is allowed; the queue then
            // goes idle.
            for (auto &list : lists_)
                list->Flush();
        }
        idle_ = AllEmpty();
        workRemains = !idle_;
    }
    unlimited_ = false; // the unlimited send is the one asked for, not every later one
    return workRemains;
}

void TDispatchQueue::FlushAtClose() {
    // The last attempt: whatever it leaves behind is logged path by path before it is dropped, as
    // the queue keeps nothing after this.
    Send(1, true);
    for (auto &list : lists_) {
        for (const nstring &path : *list)
            logPath("not sent before closing:", list->opcode, path);
        list->Flush();
    }
    idle_ = true;
}

std::size_t TDispatchQueue::PathCount() const {
    std::size_t count = 0;
    for (const auto &list : lists_)
        count += list->GetItemsInContainer();
    return count;
}

TDispatchList *TDispatchQueue::FindList(int kind, int opcode) const {
    for (const auto &list : lists_)
        if (list->kind == kind && list->opcode == opcode)
            return list.get();
    return nullptr;
}

bool TDispatchQueue::AllEmpty() const {
    for (const auto &list : lists_)
        if (!list->IsEmpty())
            return false;
    return true;
}

void TDispatchQueue::SendByPriority() {
    for (const int opcode : kPriorityOpcodes)
        for (const int kind : kPriorityKinds) {
            if (!MaySend())
                return;
            if (TDispatchList *list = FindList(kind, opcode))
                SendList(*list);
        }
}

void TDispatchQueue::SendInListOrder() {
    for (auto &list : lists_) {
        if (!MaySend())
            return;
        SendList(*list);
    }
}

// Unsendable paths go without using the budget; a path the server did not take stays.
void TDispatchQueue::SendList(TDispatchList &list) {
    if (list.IsEmpty())
        return;
    // Read once per list, so all its paths are judged by the same setting. The networks in use
    // must be refreshed before IsSendable is asked with 0.
    const int priority = IsWhenNow();
    if (priority == 0)
        RebuildNetworksInUse();
    while (!list.IsEmpty() && MaySend()) {
        const nstring path = list.Head();
        if (IsSendable(path, priority) && !SendHead(list, path, priority))
            return;
        list.RemoveHead();
    }
}

// False when the delivery failed: the path stays and the call ends.
bool TDispatchQueue::SendHead(const TDispatchList &list, const nstring &path, int priority) {
    const bool codeFits = list.opcode >= 0 && list.opcode <= std::numeric_limits<std::uint16_t>::max();
    if (codeFits)
        sender_.SendCommandText(static_cast<std::uint16_t>(list.opcode), path.Text(), nullptr, priority, 0, 0);
    // codeFits is tested first: when nothing was sent, the last result still belongs to an earlier
    // command. Returning true takes the path off the list without counting it as sent.
    if (!codeFits || sender_.LastSendResult() == SendResult::neverSendable) {
        logPath("dropped, it can never be sent:", list.opcode, path);
        return true;
    }
    if (sender_.LastSendResult() == SendResult::deliveryFailed) {
        stalled_ = true;
        return false;
    }
    ++sent_;
    return true;
}

void TDispatchQueue::RebuildNetworksInUse() { related_.ListNetworksInUse(networksInUse_); }

bool TDispatchQueue::IsSendable(const nstring &path, int whenNow) {
    if (whenNow == 1)
        return true;
    // Looks in networksInUse_ as it was last rebuilt; Commit and SendList both rebuild it before
    // they come here.
    name_.SetLongName(path.Text());
    return networksInUse_.HasMember(nstring(name_.Network().c_str()));
}

// Sends with a budget of 1 and returns the wait until the next tick. A path kept after a failed
// delivery counts as remaining work, so the retry comes at the busy interval.
int QueueTimerTick(TDispatchQueue &queue) {
    return queue.Send(1, false) ? kQueueBusyIntervalMs : kQueueIdleIntervalMs;
}

WhenChoice::WhenChoice(QWidget *parent, int *sendNow, int *other) : parent_(parent), sendNow_(sendNow), other_(other) {
    if (sendNow_)
        *sendNow_ = whenIsNow() ? 1 : 0;
}

TDispatchQueue *ProgramDispatchQueue() { return programQueue; }
// The queue is not owned here, and the pointer is null until set, so callers test it first.
void SetProgramDispatchQueue(TDispatchQueue *queue) { programQueue = queue; }
