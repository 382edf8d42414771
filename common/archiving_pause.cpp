#include "common/archiving_pause.h"

#include "common/names.h"

#include <cstdio>

namespace orvessa {

namespace {
// The writers share this lock while they write; the run takes it alone for a moment.
constexpr const char *WritersLockName = "ArchivingWriters";
} // namespace

DailyWritePermit::DailyWritePermit() {
    if (!writers_.acquire(WritersLockName, ipc::SharedLock::Mode::Shared, DailyPermitWaitMs)) {
        std::fprintf(stderr, "daily tables: %s; the write waits\n", writers_.lastError().text.c_str());
        return;
    }
    archiving_ = ipc::isInstanceLockHeld(ProgramTable[PT_SemArchiving]);
}

bool WaitForDailyWriters(int timeoutMs) {
    ipc::SharedLock alone;
    if (alone.acquire(WritersLockName, ipc::SharedLock::Mode::Exclusive, timeoutMs))
        return true;
    std::fprintf(stderr, "archive: a daily-table write still goes on: %s\n", alone.lastError().text.c_str());
    return false;
}

} // namespace orvessa
