// A run of changes: on a table file one write transaction from BeginChanges to EndChanges,
// so other programs see all of it or none of it; on the SQL server each change as always.
#include "px_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace pxtest;

namespace {

template <class Base>
class ChangesFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (this->IsSkipped())
            return;
        ASSERT_TRUE(door.Create());
        this->fill(door, {{"Ctr", "A", 1, 0, "F"}, {"Dock", "B", 5, 1, "F"}, {"Gate", "C", 9, 2, "F"}});
    }
    // Every change a run may hold, one after the other.
    void changeEverything(pxDoor &table) {
        pxDoorRecord added("Yard", "D", 2, 3, "F");
        EXPECT_TRUE(table.Insert(added));
        pxDoorRecord counted("Ctr", "A");
        EXPECT_TRUE(table.Modify(counted, [](pxRecord &r) {
            static_cast<pxDoorRecord &>(r).Count += 10;
            return true;
        }));
        pxDoorRecord read("Dock", "B");
        ASSERT_TRUE(table.Find(read));
        read.Level = 7;
        EXPECT_TRUE(table.Update(read));
        pxDoorRecord gone("Gate", "C");
        EXPECT_TRUE(table.Delete(gone));
    }
    static std::string rows(pxDoor &table) {
        std::string seen;
        pxDoorRecord row;
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            seen += row.Key() + "=" + std::to_string(static_cast<int>(row.Count)) + "/" + std::to_string(row.Level) +
                    " ";
        table.SelectEnd();
        return seen;
    }

    pxDoor door;
};

class ChangesTest : public ChangesFixture<TableLayerTest> {};
PX_ON_BOTH_ENGINES(ChangesTest);
// What other programs see of a run: table files only (on the SQL server each change is its
// own statement).
class FileChangesTest : public ChangesFixture<EngineTableTest> {};

constexpr const char *kBefore = "Ctr/A=1/0 Dock/B=5/1 Gate/C=9/2 ";
constexpr const char *kAfter = "Ctr/A=11/0 Dock/B=5/7 Yard/D=2/3 ";

} // namespace

TEST_P(ChangesTest, EveryChangeOfARunIsKept) {
    ASSERT_TRUE(door.BeginChanges());
    changeEverything(door);
    EXPECT_FALSE(door.BeginChanges()) << "one run at a time";
    EXPECT_TRUE(door.EndChanges());
    EXPECT_FALSE(door.EndChanges()) << "no run is open";
    pxDoor other;
    EXPECT_EQ(rows(other), kAfter);
    EXPECT_EQ(rows(door), kAfter);
}

// Another program reading the table file sees the table as it was until the run ends.
TEST_F(FileChangesTest, AnotherProgramSeesAllOfTheRunOrNone) {
    ASSERT_TRUE(door.BeginChanges());
    changeEverything(door);
    pxDoor other;
    EXPECT_EQ(rows(other), kBefore);
    ASSERT_TRUE(door.EndChanges());
    EXPECT_EQ(rows(other), kAfter);
}

// A program killed in the middle of a run leaves the table as it was.
TEST_F(FileChangesTest, ARunOfAKilledProgramIsUndone) {
    orvessa::dbengine::shutdown(); // no idle handle may cross the fork
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pxDoor mine;
        if (!mine.BeginChanges())
            _exit(2);
        changeEverything(mine);
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
    pxDoor other;
    EXPECT_EQ(rows(other), kBefore);
    pxDoorRecord added("Yard", "D", 2, 3, "F");
    EXPECT_TRUE(other.Insert(added)) << "the table takes writes again";
}

TEST_F(FileChangesTest, ARunNotEndedIsUndoneWhenTheTableObjectGoes) {
    {
        pxDoor mine;
        ASSERT_TRUE(mine.BeginChanges());
        changeEverything(mine);
    }
    EXPECT_EQ(rows(door), kBefore);
}

// A table kept open and locked before the run stays so after it; Replace cannot join a run.
TEST_P(ChangesTest, ARunKeepsAnOpenAndLockedTableSo) {
    ASSERT_TRUE(door.OpenAndLock());
    ASSERT_TRUE(door.BeginChanges());
    pxDoorRecord old("Ctr", "A"), renamed("Hall", "A", 1, 0, "F");
    if (!sql()) {
        EXPECT_FALSE(door.Replace(old, renamed));
    }
    changeEverything(door);
    ASSERT_TRUE(door.EndChanges());
    if (!sql()) {
        EXPECT_TRUE(door.IsOpen()) << "still open after the run";
    }
    EXPECT_TRUE(door.UnlockAndClose());
    EXPECT_EQ(rows(door), kAfter);
}
