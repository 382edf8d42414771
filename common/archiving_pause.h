#pragma once
// The writers of the daily history and comment tables pause while an archiving run holds the
// lock "Archiving". A writer holds a DailyWritePermit around its test of that lock and its
// write; the run, once it holds "Archiving", waits for the writes that began before it
// (WaitForDailyWriters), so no row goes into a table the run is archiving or deleting.
#include "platform/ipc/instance_lock.h"

namespace orvessa {

class DailyWritePermit {
public:
    DailyWritePermit();
    // True while a run holds "Archiving", and when the permit could not be had: the writer
    // then keeps its row for later.
    bool ArchivingRuns() const { return archiving_; }

private:
    ipc::SharedLock writers_;
    bool archiving_ = true;
};

// For the run: true once no write that began before it is still going; false (logged) when one
// outlasted timeoutMs.
bool WaitForDailyWriters(int timeoutMs);

// How long a run waits for the writes in flight, and a writer for its permit (a run holds the
// writers' lock alone only for an instant).
inline constexpr int DailyWriterWaitMs = 10000;
inline constexpr int DailyPermitWaitMs = 2000;

} // namespace orvessa
