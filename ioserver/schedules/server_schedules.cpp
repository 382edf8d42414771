// The main window's schedule work: the cache of time schedules that networks, points and
// modules ask, the holiday mode, and the networks connected and hung up by their connect
// schedule.
#include "common/pxtables/pxtables.h"
#include "ioserver/windows/server_window.h"
#include "ioserver/app/table_set.h"
#include "ioserver/publishing/notices.h"
#include "ioserver/schedules/time_schedules.h"
#include "platform/ini/ini.h"

#include <exception>
#include <string>
#include <vector>

namespace orvessa {

namespace {

constexpr int kConnect = 20;
constexpr int kDisconnect = 21;
constexpr int kSchedulePriority = 2;

// TimeScheduleCache::Load reads a key of this same name, so the two spellings must stay equal.
constexpr const char *kHolidayActive = "Holiday Active";

} // namespace

void IOServerWindow::LoadTimeSchedules() {
    try {
        schedules_->Load();
    } catch (const std::exception &failure) {
        ServerNotices::Log(std::string("loading the time schedules failed: ") + failure.what());
        if (notices_) // the window's constructor loads them before it has its notices
            Notices().Show("Load Time Schedule Error", "Loading Error");
    }
}

bool IOServerWindow::IsTimeScheduleActive(const std::string &schedule, timedate::Seconds time) {
    try {
        // IsActive may reload the tables for an unknown name, so a failed read can surface here as
        // well as in LoadTimeSchedules. It then counts as inactive.
        return schedules_->IsActive(schedule, time);
    } catch (const std::exception &failure) {
        ServerNotices::Log("time schedule \"" + schedule + "\" could not be evaluated: " + failure.what());
        Notices().Show("Is Active Schedule Error", "Time Schedule");
        return false;
    }
}

// The server's own setting, in its own section: the zones it downloads read the same value.
void IOServerWindow::CheckHolidays() {
    const int stored = ini::profileInt(kTitle, kHolidayActive, 0);
    const int mode = schedules_->HolidayModeAt(timedate().GetSeconds());
    // Set even when the settings file already agrees, because the cache may be holding another
    // mode.
    schedules_->SetHolidayMode(mode);
    if (mode == stored)
        return;
    // Only a change is written: stored 0 and mode 1 write "1", and the next check finds them equal
    // and returns. After a failed write the cache still has the new mode, and the next check tries
    // the file again.
    if (ini::writeProfileString(kTitle, kHolidayActive, std::to_string(mode)))
        ServerNotices::Log("holiday mode " + std::to_string(mode) + " (was " + std::to_string(stored) + ")");
    else
        ServerNotices::Log("holiday mode " + std::to_string(mode) + " could not be written to the settings file");
}

void IOServerWindow::CheckNetworkSchedules() {
    if (debugMode_)
        DebugString("Checking Network Schedule Start\r\n");
    // Must come before the evaluations below, which pick their times by the holiday mode set here.
    CheckHolidays();
    // Rows are collected first and handled after SelectEnd, so that no selection on the network
    // table is open while schedules are reloaded or commands sent.
    std::vector<pxNetworkRecord> scheduled;
    long networks = 0;
    if (ServerTables.Network) {
        pxNetworkRecord row;
        for (bool found = ServerTables.Network->SelectWhere(row); found; found = ServerTables.Network->SelectNext(row)) {
            ++networks;
            // A network without a connect schedule is neither connected nor hung up here.
            if (*row.Text("Connect Schedule") != '\0')
                scheduled.push_back(row);
        }
        ServerTables.Network->SelectEnd();
    }
    if (networks == 0)
        return;
    for (const pxNetworkRecord &row : scheduled) {
        const std::string name = row.Text("Name");
        const timedate::Seconds now = timedate().GetSeconds();
        const bool active = IsTimeScheduleActive(row.Text("Connect Schedule"), now);
        const bool up = ServingNetwork(name) != nullptr;
        // Active and not up connects; inactive and up disconnects, but only once CheckQueue gives
        // 0, otherwise the network stays up until a later check. In the remaining cases the code
        // stays 0 and nothing is sent.
        int code = 0;
        if (active && !up)
            code = kConnect;
        else if (!active && up && CheckQueue(1, name) == 0)
            code = kDisconnect;
        if (code == 0)
            continue;
        const NMessage message(code, 0, now, kSchedulePriority);
        // The command is queued only when it could not be dispatched, so one pass does not issue
        // it twice.
        if (!DispatchCommand(name, message))
            QueueCommand(name, message);
    }
    lastNetworkScheduleCheck_ = timedate().GetSeconds();
    if (debugMode_)
        DebugString("Checking Network Schedule End\r\n");
}

} // namespace orvessa
