/*
 * Tests what programs share by name here: the instance lock, the shared or exclusive lock, and the
 * memory mapping. Several objects in this process check the rules between holders; IpcChild
 * programs check that the rules hold across processes and that a holder killed with SIGKILL no
 * longer counts. A child that takes something prints its "ready" line only once the outcome is
 * known, so the tests read that line before they rely on it.
 */
#include "platform/ipc/instance_lock.h"
#include "platform/ipc/shared_mapping.h"
#include "tests/platform/ipc/child_process.h"
#include "tests/support/temp_site.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace orvessa;
using namespace orvessa::ipc;

// Both locks live in this one process, so the refusal is per InstanceLock object and not only
// between programs.
TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    test::TempSite site;
    EXPECT_FALSE(isInstanceLockHeld("iosem"));
    InstanceLock first, second;
    ASSERT_EQ(first.acquire("iosem"), InstanceLock::Result::Acquired) << first.lastError().text;
    EXPECT_EQ(second.acquire("IOSEM"), InstanceLock::Result::HeldElsewhere) << "names compare without case";
    EXPECT_TRUE(isInstanceLockHeld("iosem"));
    EXPECT_TRUE(first.held()) << "testing for the lock does not take it from its holder";
    EXPECT_FALSE(isInstanceLockHeld("clientsem"));

    first.release();
    EXPECT_FALSE(isInstanceLockHeld("iosem"));
    EXPECT_EQ(second.acquire("iosem"), InstanceLock::Result::Acquired);
}

TEST(InstanceLock, ProgramStartedTwiceAndKilledHolder) {
    test::TempSite site;
    test::IpcChild first({"lock", "clientsem"});
    ASSERT_EQ(first.waitForLine("ready"), "ready held");

    test::IpcChild second({"lock", "clientsem"});
    EXPECT_EQ(second.waitForLine("ready"), "ready busy");
    ASSERT_TRUE(second.waitForExit());
    // The child exits with 3 when the lock is busy; a holder would stay in its event loop and
    // waitForExit would fail.
    EXPECT_EQ(second.exitCode(), 3);
    EXPECT_TRUE(isInstanceLockHeld("clientsem"));

    // SIGKILL runs no destructor, so the lock must come free by the process's death alone.
    first.killHard();
    EXPECT_FALSE(isInstanceLockHeld("clientsem"));
    test::IpcChild third({"lock", "clientsem"});
    EXPECT_EQ(third.waitForLine("ready"), "ready held");
}

// Writers test the lock all the time; a run taking it meanwhile must never find it "held".
TEST(InstanceLock, TestingForTheLockNeverMakesItsTakerFindItHeld) {
    test::TempSite site;
    test::IpcChild prober({"probe", "Archiving"});
    ASSERT_EQ(prober.waitForLine("ready"), "ready");
    int refused = 0;
    for (int i = 0; i < 3000; ++i) {
        // Declared inside the loop, so its destructor gives the lock back each round. Only the
        // prober could then cause a refusal.
        InstanceLock lock;
        if (lock.acquire("Archiving") != InstanceLock::Result::Acquired)
            ++refused;
    }
    EXPECT_EQ(refused, 0);
    prober.killHard();

    // A lock file a killed holder left is free, and the test clears it.
    test::IpcChild holder({"lock", "Archiving"});
    ASSERT_EQ(holder.waitForLine("ready"), "ready held");
    holder.killHard();
    EXPECT_FALSE(isInstanceLockHeld("Archiving"));
}

TEST(SharedLock, ManyShareItOneAloneWaitsForThemAndADeadHolderLetsGo) {
    test::TempSite site;
    SharedLock first, second, alone;
    ASSERT_TRUE(first.acquire("writers", SharedLock::Mode::Shared, 0)) << first.lastError().text;
    ASSERT_TRUE(second.acquire("WRITERS", SharedLock::Mode::Shared, 0)) << "shared by many, names without case";
    // The last argument limits the wait, so the call comes back refused instead of hanging while
    // the two shared holders remain.
    EXPECT_FALSE(alone.acquire("writers", SharedLock::Mode::Exclusive, 50)) << "not while it is shared";
    EXPECT_FALSE(alone.lastError().text.empty());
    first.release();
    second.release();
    ASSERT_TRUE(alone.acquire("writers", SharedLock::Mode::Exclusive, 0));
    SharedLock late;
    EXPECT_FALSE(late.acquire("writers", SharedLock::Mode::Shared, 20)) << "nor shared while one holds it alone";
    alone.release();

    test::IpcChild writer({"shared", "writers"});
    ASSERT_EQ(writer.waitForLine("ready"), "ready held");
    EXPECT_FALSE(alone.acquire("writers", SharedLock::Mode::Exclusive, 20)) << "another program shares it";
    writer.killHard();
    EXPECT_TRUE(alone.acquire("writers", SharedLock::Mode::Exclusive, 1000)) << "its death let go";
}

TEST(SharedMapping, CreateOpenAndLastHolderRemovesIt) {
    test::TempSite site;
    SharedMapping creator;
    ASSERT_TRUE(creator.create("wm_kindrel", 5)) << creator.lastError().text;
    EXPECT_FALSE(creator.alreadyExisted());
    ASSERT_EQ(creator.size(), 5u);
    EXPECT_EQ(std::memcmp(creator.data(), "\0\0\0\0\0", 5), 0) << "a new mapping is zero-filled";
    // Four bytes are OP1 and its ending zero, within the five the mapping has; EXPECT_STREQ below
    // relies on that zero.
    std::memcpy(creator.data(), "OP1", 4);

    SharedMapping reader;
    ASSERT_TRUE(reader.open("WM_KINDREL"));
    EXPECT_STREQ(reader.data(), "OP1");
    SharedMapping again;
    ASSERT_TRUE(again.create("wm_kindrel", 100));
    EXPECT_TRUE(again.alreadyExisted());
    EXPECT_EQ(again.size(), 5u) << "an existing mapping keeps its size";
    again.close();

    creator.close();
    EXPECT_STREQ(reader.data(), "OP1") << "alive while one holder remains";
    SharedMapping late;
    EXPECT_TRUE(late.open("wm_kindrel"));
    // late has to let go too, or it would be the last holder and the name would outlive reader.
    late.close();
    reader.close();
    EXPECT_FALSE(late.open("wm_kindrel"));
    EXPECT_EQ(late.lastError().code, ENOENT);
    EXPECT_FALSE(late.create("zero", 0));
}

TEST(SharedMapping, CrossesProcessesAndDiesWithItsLastHolder) {
    test::TempSite site;
    test::IpcChild child({"mapping", "wm_kindrel", "ADMIN"});
    ASSERT_EQ(child.waitForLine("ready"), "ready");
    SharedMapping mapping;
    ASSERT_TRUE(mapping.open("wm_kindrel")) << mapping.lastError().text;
    EXPECT_STREQ(mapping.data(), "ADMIN");
    // Closed first, so that the child is the only holder left when it is killed.
    mapping.close();

    child.killHard();
    EXPECT_FALSE(mapping.open("wm_kindrel")) << "nobody holds it after its creator died";
    ASSERT_TRUE(mapping.create("wm_kindrel", 8));
    EXPECT_FALSE(mapping.alreadyExisted());
    // An empty string means a zero first byte: the new mapping shows nothing of the ADMIN the dead
    // child had written.
    EXPECT_STREQ(mapping.data(), "");
}
