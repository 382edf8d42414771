#pragma once
// The download queue of the configuration programs. Editors queue the paths of the objects
// they changed under (object kind, command code) and commit at the end of an editing step;
// the main window's queue timer then sends one command per tick, the most important first:
// "update", "initialize" and "modified", each for kinds 1, 6, 8, 9 and 10 in that order, then
// every other list in the order the lists were made.
//
// [Database Prefs] "When" decides the policy: "Now" (also when missing) sends everything with
// priority 1; any other text ("Next") sends, with priority 0, only for networks whose "In Use"
// is "Y", and drops the paths of the others.
//
// A command the I/O server does not take stays at the head of its list and ends the tick, so
// it goes again on the next tick before anything queued behind it. A command that can never
// leave is dropped with a log line.
#include "common/strlist.h"
#include "dbshell/shell/long_name.h"
#include "dbshell/queue/related_tables.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class ConfigDispatch;
class QWidget;

// Object kinds and command codes the programs queue.
inline constexpr int kDoorKind = 8, kPointKind = 9;
inline constexpr int kApmKind = 6;
inline constexpr int kInitializeCode = 22, kModifiedCode = 23, kUpdateCode = 24;

// The paths queued under one (kind, command code); each path at most once, in the order added.
class TDispatchList : public SortedStringSet {
public:
    TDispatchList(int opcode, int kind) : opcode(opcode), kind(kind) {}

    const nstring &Head() const { return *begin(); }
    void RemoveHead();
    // Keeps the paths keep answers true for, in their order.
    void KeepOnly(const std::function<bool(const nstring &path)> &keep);

    const int opcode;
    const int kind;
};

class TDispatchQueue {
public:
    explicit TDispatchQueue(ConfigDispatch &sender);
    ~TDispatchQueue();
    TDispatchQueue(const TDispatchQueue &) = delete;
    TDispatchQueue &operator=(const TDispatchQueue &) = delete;

    // Queues one path; nothing is sendable before the next Commit.
    void Add(const char *path, int kind, int opcode);
    // Ends an editing step: under "Next" the paths of networks not in use are dropped; what
    // is left becomes sendable.
    void Commit();
    // Sends at most budget commands (all that can go when commitFirst, which commits first);
    // true while work remains.
    bool Send(int budget, bool commitFirst);
    // Whether the policy lets anything be sent: "Now", or some network in use.
    bool SendAllowed();
    // 1 when [Database Prefs] "When" is exactly "Now" (or missing), else 0.
    int IsWhenNow();

    // At close: sends what can go, then logs path by path what could not, and empties the
    // queue.
    void FlushAtClose();

    bool IsIdle() const { return idle_; }
    // Paths held in all lists, sendable or not yet committed.
    std::size_t PathCount() const;

private:
    TDispatchList *FindList(int kind, int opcode) const;
    bool AllEmpty() const;
    bool MaySend() const { return !stalled_ && (unlimited_ || sent_ < budget_); }
    void SendByPriority();
    void SendInListOrder();
    void SendList(TDispatchList &list);
    bool SendHead(const TDispatchList &list, const nstring &path, int priority);
    void RebuildNetworksInUse();
    bool IsSendable(const nstring &path, int whenNow);

    ConfigDispatch &sender_;
    std::vector<std::unique_ptr<TDispatchList>> lists_;
    StringList networksInUse_;
    RelatedTables related_;
    TLongName name_;
    TDispatchList *current_ = nullptr;
    bool idle_ = true;
    bool unlimited_ = false;
    bool stalled_ = false; // a delivery failed in this call: the call ends
    int sent_ = 0;
    int budget_ = 0;
};

// The queue timer of the configuration programs' main window: a tick sends at most one
// command, and the next comes after the busy interval while work remains.
inline constexpr int kQueueTimerId = 1002;
inline constexpr int kQueueBusyIntervalMs = 500;
inline constexpr int kQueueIdleIntervalMs = 2000;
// One tick of the queue timer; answers the interval until the next.
int QueueTimerTick(TDispatchQueue &queue);

// Made on the stack by the editors: sets the caller's send-now flag from [Database Prefs]
// "When" (1 for "Now", the default, else 0). No prompt; the second value is left alone.
class WhenChoice {
public:
    WhenChoice(QWidget *parent, int *sendNow, int *other);

    QWidget *Parent() const { return parent_; }
    int *SendNowFlag() const { return sendNow_; }
    int *Other() const { return other_; }

private:
    QWidget *parent_;
    int *sendNow_;
    int *other_;
};

// The program's download queue, made by the main window's set-up and reached by every editor;
// null before and after.
TDispatchQueue *ProgramDispatchQueue();
void SetProgramDispatchQueue(TDispatchQueue *queue);
