// A run of changes: one write transaction from BeginChanges to EndChanges, so other programs
// see all of it or none of it; on a table file and on the SQL server alike.
#include "px_fixture.h"

#include "common/pxclass_whole_run.h"
#include "platform/sqlclient/sqlclient.h"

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
// A killed program, a table object gone: table files.
class FileChangesTest : public ChangesFixture<EngineTableTest> {};
class SqlChangesTest : public ChangesFixture<SqlTableTest> {};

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

// Another reader (another program, or on the SQL server another connection) sees the table as
// it was until the run ends.
TEST_P(ChangesTest, AnotherProgramSeesAllOfTheRunOrNone) {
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

TEST_P(ChangesTest, ACancelledRunKeepsNothing) {
    ASSERT_TRUE(door.BeginChanges());
    changeEverything(door);
    EXPECT_TRUE(door.CancelChanges());
    EXPECT_FALSE(door.InChanges());
    EXPECT_EQ(rows(door), kBefore);
    EXPECT_FALSE(door.CancelChanges()) << "no run is open";
}

// A key that exists refuses that insert alone: the run's other changes are kept, and the run
// takes further changes.
TEST_P(ChangesTest, ARefusedChangeLeavesTheRunGoing) {
    ASSERT_TRUE(door.BeginChanges());
    pxDoorRecord added("Yard", "D", 2, 3, "F"), again("Ctr", "A", 7, 7, "F"), later("Zone", "E", 4, 4, "F");
    EXPECT_TRUE(door.Insert(added));
    EXPECT_FALSE(door.Insert(again));
    EXPECT_TRUE(door.Insert(later));
    pxDoorRecord gone("Gate", "C");
    EXPECT_TRUE(door.Delete(gone));
    ASSERT_TRUE(door.EndChanges());
    EXPECT_EQ(rows(door), "Ctr/A=1/0 Dock/B=5/1 Yard/D=2/3 Zone/E=4/4 ");
}

// On a table file the change runs on a handle of its own, which would wait for the run's lock:
// refused at once. On the SQL server it joins the run.
TEST_P(ChangesTest, AFieldValueChangeInsideARun) {
    ASSERT_TRUE(door.BeginChanges());
    EXPECT_EQ(door.ChangeFieldValue(4, "F", "G"), sql());
    ASSERT_TRUE(door.EndChanges());
    pxDoorRecord row("Ctr", "A");
    ASSERT_TRUE(door.Find(row));
    EXPECT_EQ(std::string(row.Flags), sql() ? "G" : "F");
}

// The run is the main connection's transaction: one at a time in the program, and a table
// object that goes with its run open takes the run with it.
TEST_F(SqlChangesTest, OneRunAtATimeOnTheConnection) {
    pxDoor other;
    ASSERT_TRUE(door.BeginChanges());
    EXPECT_FALSE(other.BeginChanges());
    ASSERT_TRUE(door.EndChanges());
    {
        pxDoor mine;
        ASSERT_TRUE(mine.BeginChanges());
        pxDoorRecord added("Yard", "D", 2, 3, "F");
        EXPECT_TRUE(mine.Insert(added));
    }
    EXPECT_EQ(rows(door), kBefore);
    EXPECT_TRUE(other.BeginChanges()) << "the connection is free again";
    EXPECT_TRUE(other.EndChanges());
}

// A whole run is kept whole; after a refused change the caller cancels it, and on the SQL
// server it could not be kept anyway. Its changes go without a savepoint each; the runs after
// it are ordinary again.
TEST_P(ChangesTest, AWholeRunStandsOrFallsTogether) {
    ASSERT_TRUE(BeginWholeChanges(door));
    pxDoorRecord added("Yard", "D", 2, 3, "F"), again("Ctr", "A", 7, 7, "F");
    const std::uint64_t before = orvessa::sql::statementsSent();
    EXPECT_TRUE(door.Insert(added));
    EXPECT_EQ(orvessa::sql::statementsSent() - before, sql() ? 1u : 0u) << "one statement, no savepoint";
    EXPECT_FALSE(door.Insert(again));
    if (sql()) {
        EXPECT_FALSE(door.EndChanges()) << "a refused change spoils the whole run";
    } else {
        EXPECT_TRUE(door.CancelChanges());
    }
    EXPECT_FALSE(door.InChanges());
    EXPECT_EQ(rows(door), kBefore);

    ASSERT_TRUE(BeginWholeChanges(door));
    changeEverything(door);
    ASSERT_TRUE(door.EndChanges());
    EXPECT_EQ(rows(door), kAfter);

    ASSERT_TRUE(door.BeginChanges());
    pxDoorRecord later("Zone", "E", 4, 4, "F"), twice("Ctr", "A", 7, 7, "F");
    EXPECT_FALSE(door.Insert(twice));
    EXPECT_TRUE(door.Insert(later)) << "an ordinary run goes on after a refusal";
    ASSERT_TRUE(door.EndChanges());
    EXPECT_EQ(rows(door), std::string(kAfter) + "Zone/E=4/4 ");
}
