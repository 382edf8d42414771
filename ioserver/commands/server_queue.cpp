// The main window's queue of deferred commands: a command that cannot run now is kept, the
// queue check runs the rows that are due, retries a failed one up to its fifth failure (a row
// whose network is still starting has not failed) and drops expired ones, and a connect purges
// its network's rows. The table holds the queue; the copies in memory only spare the check a read.
#include "common/objectpath.h"
#include "ioserver/commands/command_queue.h"
#include "ioserver/networks/network.h"
#include "ioserver/windows/server_window.h"
#include "ioserver/panels/panel_rows.h"
#include "ioserver/schedules/schedule_rows.h"
#include "ioserver/publishing/notices.h"
#include "platform/ini/ini.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace orvessa {

namespace {

// The longest the scheduler timer waits for a row far ahead before it looks again.
constexpr timedate::Seconds kLongestWaitSeconds = 86400;

std::uint32_t schedulerTimerSetting() {
    const long ms = std::strtol(ini::profileString(IOServerWindow::kTitle, "Scheduler Timer", "10000").c_str(), nullptr, 10);
    return static_cast<std::uint32_t>(std::max(0L, ms));
}

bool disabled(const char *enabled) { return std::string(enabled) == "N"; }

// The APM, or the point, the target names has "Enabled" "N"; what is dropped is logged.
bool targetDisabled(const std::string &target) {
    char network[kAtFieldSize] = {}, apm[kAtFieldSize] = {}, point[kAtFieldSize] = {};
    ParseAtField1(network, target.c_str());
    if (!ParseAtField2(apm, target.c_str()))
        return false;
    pxAPMRecord apmRow;
    if (FindApmRow(apm, network, apmRow) && disabled(apmRow.Text("Enabled")))
        return true;
    pxPointRecord pointRow;
    return ParseAtField3(point, target.c_str()) && FindPointRow(point, apm, network, pointRow) &&
           disabled(pointRow.Text("Enabled"));
}

} // namespace

bool IOServerWindow::QueueCommand(const std::string &target, const NMessage &message) {
    const std::string what = "command " + std::to_string(message.code) + " for \"" + target + "\"";
    if (targetDisabled(target)) {
        ServerNotices::Log(what + " not queued: its APM or point is disabled");
        return false;
    }
    std::string why;
    const std::optional<pxSchedulerRecord> row = QueueRowFor(target, message, timedate().GetSeconds(), &why);
    if (!row) {
        ServerNotices::Log(what + " not queued: " + why);
        return false;
    }
    const bool wasEmpty = queue_->Empty();
    if (!queue_->Add(*row))
        return false;
    if (nextExecuteTime_ == 0 || message.time < nextExecuteTime_)
        nextExecuteTime_ = message.time;
    // A check that emptied the queue stopped the timer; without this the row would never run.
    if (wasEmpty)
        startSchedulerTimerIfStopped();
    return true;
}

void IOServerWindow::ReloadQueue(const std::string &network) {
    // A command run by the check may connect its network: the purge waits for the check's end,
    // so the rows the check holds and the table stay one.
    if (checkingQueue_) {
        if (std::find(reloadsAfterCheck_.begin(), reloadsAfterCheck_.end(), network) == reloadsAfterCheck_.end())
            reloadsAfterCheck_.push_back(network);
        return;
    }
    reloadQueueNow(network);
}

void IOServerWindow::reloadQueueNow(const std::string &network) {
    const timedate::Seconds earliest = queue_->Reload(network, timedate().GetSeconds());
    if (earliest != 0 && (nextExecuteTime_ == 0 || earliest < nextExecuteTime_))
        nextExecuteTime_ = earliest;
    if (!queue_->Empty())
        startSchedulerTimerIfStopped();
}

void IOServerWindow::startSchedulerTimerIfStopped() {
    if (!schedulerTimer_.running())
        schedulerTimer_.Start(schedulerTimerSetting());
}

int IOServerWindow::CheckQueue(std::uint64_t mode, const std::string &network) {
    if (checkingQueue_)
        return 0;
    if (debugMode_)
        DebugString("Checking IOServerQ Start\r\n");
    SetStatusText("Checking Scheduler");
    schedulerTimer_.Start(schedulerTimerSetting());
    const timedate::Seconds now = timedate().GetSeconds();
    checkingQueue_ = true;
    int answer = 0;
    // Each row is looked at once: deferred rows go to the back, behind the last one to look at.
    const std::size_t count = queue_->Size();
    for (std::size_t i = 0; i < count && !queue_->Empty(); ++i) {
        pxSchedulerRecord row = queue_->TakeFirst();
        const RowOutcome outcome = checkQueuedRow(row, mode, network, now);
        if (mode == 1 && (outcome == RowOutcome::Ran || outcome == RowOutcome::Failed))
            answer = 1;
        if (outcome == RowOutcome::Failed)
            break;
    }
    checkingQueue_ = false;
    for (const std::string &asked : std::exchange(reloadsAfterCheck_, {}))
        reloadQueueNow(asked);
    restartSchedulerTimer(now);
    SetStatusText({});
    if (debugMode_)
        DebugString("Checking IOServerQ End\r\n");
    return answer;
}

IOServerWindow::RowOutcome IOServerWindow::checkQueuedRow(pxSchedulerRecord &row, std::uint64_t mode,
                                                          const std::string &network, timedate::Seconds now) {
    const std::string rowNetwork = row.Text("Network");
    const bool waitsForConnect = !rowNetwork.empty() && QueuedPriority(row) == 0 && !ServingNetwork(rowNetwork);
    if (QueuedExecuteTime(row) > now || waitsForConnect) {
        deferQueuedRow(row);
        return RowOutcome::Deferred;
    }
    const timedate::Seconds expiry = QueuedExpiry(row);
    if (expiry != 0 && expiry < now) {
        queue_->Remove(row);
        return RowOutcome::Finished;
    }
    if (mode == 1 && rowNetwork != network) {
        deferQueuedRow(row);
        return RowOutcome::Deferred;
    }
    // An operator may have taken it out of the queue meanwhile (the stations' preview).
    if (!queue_->StillQueued(row)) {
        ServerNotices::Log(QueuedDescription(row) + " not run: it is no longer in the queue table");
        return RowOutcome::Finished;
    }
    return runQueuedRow(row);
}

IOServerWindow::RowOutcome IOServerWindow::runQueuedRow(pxSchedulerRecord &row) {
    const NMessage message = QueuedMessage(row);
    // Its network coming up is no failure of the command: a slow connect must not use up its tries.
    const IONetwork *served = *row.Text("Network") == '\0' ? nullptr : ServingNetwork(row.Text("Network"));
    const bool waitsForStart = served && served->isStarting();
    const bool ran = *row.Text("Network") == '\0' ? BroadcastCommand(message) : DispatchCommand(row.Text("Address"), message);
    if (ran) {
        if (!queue_->Remove(row))
            ServerNotices::Log(QueuedDescription(row) + " ran, but its row could not be deleted");
        return RowOutcome::Ran;
    }
    if (waitsForStart) {
        deferQueuedRow(row);
        return RowOutcome::Deferred;
    }
    if (QueuedRetries(row) >= CommandQueue::kMaxRetries) {
        queue_->Remove(row);
        ServerNotices::Log(QueuedDescription(row) + " dropped after its fifth failure");
    } else if (queue_->CountFailure(row)) {
        deferQueuedRow(row);
    } else {
        ServerNotices::Log(QueuedDescription(row) + " failed and is no longer in the queue table");
    }
    return RowOutcome::Failed;
}

void IOServerWindow::deferQueuedRow(const pxSchedulerRecord &row) {
    queue_->PutBack(row);
    const timedate::Seconds time = QueuedExecuteTime(row);
    if (nextExecuteTime_ == 0 || nextExecuteTime_ > time)
        nextExecuteTime_ = time;
}

// While rows wait, the timer runs until the next one is due, but at least the queue check
// interval; an empty queue stops it.
void IOServerWindow::restartSchedulerTimer(timedate::Seconds now) {
    if (queue_->Empty()) {
        schedulerTimer_.Start(0);
        nextExecuteTime_ = 0;
        return;
    }
    const timedate::Seconds wait = std::clamp<timedate::Seconds>(nextExecuteTime_ - now, 0, kLongestWaitSeconds);
    const long interval = std::max(0L, queueCheckInterval_);
    schedulerTimer_.Start(static_cast<std::uint32_t>(std::max<timedate::Seconds>(wait * 1000, interval)));
}

} // namespace orvessa
