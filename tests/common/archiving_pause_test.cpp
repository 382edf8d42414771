// The daily-table writers and an archiving run: a write that began before the run is waited
// for; a write that begins once the run holds "Archiving" is told to wait.
#include "common/archiving_pause.h"
#include "common/names.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>
#include <optional>

using namespace orvessa;

TEST(ArchivingPause, TheRunWaitsForWritesInFlightAndLaterWritesWait) {
    test::TempSite site;
    std::optional<DailyWritePermit> first, second;
    first.emplace();
    second.emplace();
    EXPECT_FALSE(first->ArchivingRuns());
    EXPECT_FALSE(second->ArchivingRuns()) << "writers do not wait for each other";

    ipc::InstanceLock archiving;
    ASSERT_EQ(archiving.acquire(ProgramTable[PT_SemArchiving]), ipc::InstanceLock::Result::Acquired);
    EXPECT_FALSE(WaitForDailyWriters(50)) << "two writes began before the run";
    first.reset();
    EXPECT_FALSE(WaitForDailyWriters(50)) << "one is still going";
    second.reset();
    EXPECT_TRUE(WaitForDailyWriters(50));

    DailyWritePermit during;
    EXPECT_TRUE(during.ArchivingRuns()) << "a write that begins during the run waits";
    archiving.release();
    EXPECT_FALSE(DailyWritePermit().ArchivingRuns()) << "and goes once the run is over";
}
