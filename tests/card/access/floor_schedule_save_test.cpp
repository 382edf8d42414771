// What the floor-schedule bookkeeping's Save leaves in "flrsched", on the floor groups and in
// the download queue, alone and with another program counting on the same rows; and the two
// check logs, byte for byte.
#include "floor_fixture.h"
#include "tests/support/temp_site.h"

#include <filesystem>

using namespace shelltest;

// Adds to the floor fixture a way to name an access-schedule row for deletion and to read the two
// logs, which are looked for in the site's "c" directory.
class FloorSaveTest : public FloorTest {
protected:
    static pxAccessScheduleRecord accschedRowOf(const char *group, const char *door, const char *hash,
                                                const char *schedule) {
        pxAccessScheduleRecord row;
        row.SetText("Access Group", group);
        row.SetText("Door", door);
        row.SetText("Hash Number", hash);
        row.SetText("Time Schedule", schedule);
        return row;
    }
    std::string log(const char *name) const { return orvessa::test::readFile(site.root() / "c" / name); }
    // Asked separately from the content, so that a log written empty can be told from one that was
    // not written.
    bool logExists(const char *name) const { return std::filesystem::exists(site.root() / "c" / name); }
};

TEST_P(FloorSaveTest, ChangedPairsAreWrittenTheirFloorGroupMarkedAndThePanelQueued) {
    addNetwork(kNet, "Y");
    addElevatorPanel();
    addFloorSchedule("F1", "201", "Day", "5", "1");
    addAccessSchedule("A", "F1", "201", "Day", "Floor");
    // Group A's use is already in the row, so B's Day becomes 1 + 1 = 2 at slot 5. Night has no
    // row and takes slot 0, the lowest free one.
    FloorScheduleCheck check("B");
    ASSERT_TRUE(check.AddAccessSchedule(floorItem("B", "F1", "Day")));
    ASSERT_TRUE(check.AddAccessSchedule(floorItem("B", "F1", "Night")));
    // The text ends in a space because the row's state is still empty.
    EXPECT_EQ(floorRows(), (std::vector<std::string>{"F1 Day 5 1 "})) << "nothing reaches the table before Save";
    EXPECT_TRUE(queuedCommands().empty());

    EXPECT_TRUE(check.Save());
    EXPECT_EQ(floorRows(), (std::vector<std::string>{"F1 Day 5 2 3", "F1 Night 0 1 3"}));
    EXPECT_EQ(floorGroupModified("F1"), "Y");
    EXPECT_EQ(floorGroupModified("F2"), "N");
    // Two pairs changed, but they are on one panel, which is queued once.
    EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"addintervals N@P"}));
    EXPECT_EQ(itemOf(check, "F1", "Day"), "5 2 3") << "items keep their states";
}

TEST_P(FloorSaveTest, UnchangedAndNeverStoredPairsWriteNothing) {
    addNetwork(kNet, "Y");
    addElevatorPanel();
    addFloorSchedule("F1", "201", "Day", "0", "1");
    addAccessSchedule("G", "F1", "201", "Day", "Floor");
    FloorScheduleCheck check("G");
    // Slot 0 belongs to the stored pair of F1, so this one gets slot 1. Released again before
    // Save, it ends at 0 uses in state 4 with no row behind it, and Save must not create one.
    ASSERT_TRUE(check.AddAccessSchedule(floorItem("G", "F2", "Day")));
    ASSERT_TRUE(check.RemoveAccessSchedule(floorItem("G", "F2", "Day")));
    EXPECT_EQ(itemOf(check, "F1", "Day"), "0 1 2");
    EXPECT_EQ(itemOf(check, "F2", "Day"), "1 0 4");
    EXPECT_TRUE(check.Save());
    // The checker holds F1's pair in state 2, but that state is not written back: the row's own
    // state stays empty.
    EXPECT_EQ(floorRows(), (std::vector<std::string>{"F1 Day 0 1 "}));
    EXPECT_EQ(floorGroupModified("F1"), "N");
    EXPECT_EQ(floorGroupModified("F2"), "N");
    EXPECT_TRUE(queuedCommands().empty());
}

TEST_P(FloorSaveTest, TheLastUseReleasedKeepsTheRowAsUnused) {
    addNetwork(kNet, "Y");
    addElevatorPanel();
    // The row is stored in state 3, and the checker takes that state over; a row with an empty
    // state is loaded as 2 instead. The release turns either into 4.
    addFloorSchedule("F1", "201", "Day", "3", "1", "3");
    addAccessSchedule("G", "F1", "201", "Day", "Floor");
    FloorScheduleCheck check("G");
    EXPECT_EQ(itemOf(check, "F1", "Day"), "3 1 3") << "a row the panel has not loaded yet";
    ASSERT_TRUE(check.RemoveAccessSchedule(floorItem("G", "F1", "Day")));
    EXPECT_TRUE(check.Save());
    EXPECT_EQ(floorRows(), (std::vector<std::string>{"F1 Day 3 0 4"}));
    EXPECT_EQ(floorGroupModified("F1"), "Y");
    EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"addintervals N@P"}));
}

TEST_P(FloorSaveTest, DeferredDownloadsStillWriteRowsAndModified) {
    // The setting has to be in place before the checker saves. It holds back only the queued
    // command; the row and the floor group's mark are written as usual.
    writeIni("[Database Prefs]\nWhen=Next\n");
    addNetwork(kNet, "N");
    addElevatorPanel();
    FloorScheduleCheck check("G");
    ASSERT_TRUE(check.AddAccessSchedule(floorItem("G", "F1", "Day")));
    EXPECT_TRUE(check.Save());
    EXPECT_EQ(floorRows(), (std::vector<std::string>{"F1 Day 0 1 3"}));
    EXPECT_EQ(floorGroupModified("F1"), "Y");
    queue->Commit();
    EXPECT_EQ(queue->PathCount(), 0u) << "nothing queued";
    EXPECT_TRUE(queuedCommands().empty());
}

// Two stations edit two access groups that share a pair: each counts its own change onto
// what the other saved, and the state follows the uses that result.
TEST_P(FloorSaveTest, UsesCountedByAnotherProgramMeanwhileAreKept) {
    addElevatorPanel();
    addFloorSchedule("F1", "201", "Day", "2", "1");
    addAccessSchedule("C", "F1", "201", "Day", "Floor");
    {
        // Both checkers start from one use. B counts 1 + 1 = 2 and C counts 1 - 1 = 0, each in its
        // own memory.
        FloorScheduleCheck b("B"), c("C");
        ASSERT_TRUE(b.AddAccessSchedule(floorItem("B", "F1", "Day")));
        ASSERT_TRUE(c.RemoveAccessSchedule(floorItem("C", "F1", "Day")));
        EXPECT_EQ(itemOf(c, "F1", "Day"), "2 0 4") << "C read the row before B saved";
        EXPECT_TRUE(b.Save());
        EXPECT_EQ(floorRows(), (std::vector<std::string>{"F1 Day 2 2 3"}));
        // Save applies C's change of -1 to the 2 now in the row, which gives 1. Writing C's own 0
        // would lose B's use, and writing its state 4 would mark a pair still in use as unused.
        EXPECT_TRUE(c.Save());
        EXPECT_EQ(floorRows(), (std::vector<std::string>{"F1 Day 2 1 3"})) << "B's use stays counted and in use";
    }
    // The editors' own rows, as they saved them.
    addAccessSchedule("B", "F1", "201", "Day", "Floor");
    // The checkers do not store access schedules, so the test does the editors' part. Without B's
    // row the next checker for B would have no pair of its own to release.
    pxAccessScheduleRecord gone = accschedRowOf("C", "F1", "201", "Day");
    ASSERT_TRUE(pxAccessSchedule().Delete(gone));
    {
        FloorScheduleCheck b("B"), d("D");
        ASSERT_TRUE(d.AddAccessSchedule(floorItem("D", "F2", "Day")));
        // E is made after D's add but before D's save. The table has no row for F2 with Day yet,
        // so E gives the pair slot 0 too, with one use.
        FloorScheduleCheck e("E");
        ASSERT_TRUE(e.AddAccessSchedule(floorItem("E", "F2", "Day")));
        EXPECT_EQ(itemOf(e, "F2", "Day"), "0 1 3");
        ASSERT_TRUE(b.RemoveAccessSchedule(floorItem("B", "F1", "Day")));
        EXPECT_TRUE(d.Save());
        EXPECT_TRUE(e.Save()) << "E found no row when it looked; D stored one since";
        EXPECT_TRUE(b.Save());
    }
    // E's save finds the row D stored and adds to it, 1 + 1 = 2, rather than inserting a second
    // one. B's release takes the other pair from 1 to 0, hence state 4.
    EXPECT_EQ(floorRows(), (std::vector<std::string>{"F1 Day 2 0 4", "F2 Day 0 2 3"}));
}

// Two stations give new pairs of one panel the same free slot: the later save moves its
// pair to the next free slot, or takes the slot of the pair's row when the other stored it.
TEST_P(FloorSaveTest, NewPairsOfTwoStationsDoNotShareASlot) {
    addElevatorPanel();
    // Neither station sees the other's unsaved pairs, so both hand out slots 0 and 1. Only F2 with
    // Night is the same pair in both.
    FloorScheduleCheck x("X"), y("Y");
    ASSERT_TRUE(x.AddAccessSchedule(floorItem("X", "F1", "Day")));
    ASSERT_TRUE(x.AddAccessSchedule(floorItem("X", "F2", "Night")));
    ASSERT_TRUE(y.AddAccessSchedule(floorItem("Y", "F2", "Day")));
    ASSERT_TRUE(y.AddAccessSchedule(floorItem("Y", "F2", "Night")));
    EXPECT_EQ(itemOf(x, "F2", "Night"), "1 1 3");
    EXPECT_EQ(itemOf(y, "F2", "Day"), "0 1 3");
    EXPECT_EQ(itemOf(y, "F2", "Night"), "1 1 3");
    EXPECT_TRUE(x.Save());
    EXPECT_TRUE(y.Save());
    // When Y saves, slot 0 belongs to F1 with Day and slot 1 to F2 with Night, so F2 with Day
    // moves to 2. F2 with Night finds its own row and counts onto it, 1 + 1 = 2.
    EXPECT_EQ(floorRows(), (std::vector<std::string>{"F1 Day 0 1 3", "F2 Day 2 1 3", "F2 Night 1 2 3"}));
    // The move shows in Y's item as well as in the table, so the checker and the row agree after
    // Save.
    EXPECT_EQ(itemOf(y, "F2", "Day"), "2 1 3");
}

TEST_P(FloorSaveTest, ANewPairWithoutAFreeSlotAtSaveIsNotWritten) {
    addElevatorPanel();
    // Fills slots 0 to 30 and leaves 31 as the only free one, which X and Y then both give to
    // their new pair.
    for (int slot = 0; slot < kElevatorFloorSchedules - 1; ++slot)
        addFloorSchedule("F1", "201", "S" + std::to_string(slot), std::to_string(slot), "1");
    FloorScheduleCheck x("X"), y("Y");
    ASSERT_TRUE(x.AddAccessSchedule(floorItem("X", "F1", "Day")));
    ASSERT_TRUE(y.AddAccessSchedule(floorItem("Y", "F2", "Day")));
    ASSERT_TRUE(y.AddAccessSchedule(floorItem("Y", "F1", "S0")));
    EXPECT_TRUE(x.Save());
    // Capturing starts after X's save, so the one line counted below comes from Y's.
    LogCapture logLines;
    // One pair without a slot makes the whole Save answer false, yet it does not stop the others:
    // S0 still goes from 1 use to 2. False therefore does not mean that nothing was written.
    EXPECT_FALSE(y.Save());
    EXPECT_EQ(logLines.linesWith("no free slot left on N@P for F2 with Day").size(), 1u);
    const auto rows = floorRows();
    // The 31 rows from the loop and X's pair make 32, so F2 has none.
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(kElevatorFloorSchedules)) << "no row for F2";
    EXPECT_NE(std::find(rows.begin(), rows.end(), "F1 Day 31 1 3"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "F1 S0 0 2 3"), rows.end()) << "the rest is written";
    EXPECT_EQ(floorGroupModified("F2"), "N");
}

TEST_P(FloorSaveTest, ConsistentTablesLeaveBothLogsEmpty) {
    addElevatorPanel();
    addFloorSchedule("F1", "201", "Day", "0", "2");
    addAccessSchedule("A", "F1", "201", "Day", "Floor");
    addAccessSchedule("B", "F1", "201", "Day", "Floor");
    // An access-type row is not counted as a floor use: the two floor rows of A and B alone match
    // the stored count of 2.
    addAccessSchedule("B", "D1", "101", "Day", "Access");
    FloorScheduleCheck check("A");
    EXPECT_TRUE(check.VerifyFloorSchedules());
    EXPECT_TRUE(check.WriteUsageLog());
    // Both logs are created even when there is nothing to report.
    EXPECT_TRUE(logExists("logfs1.txt"));
    EXPECT_TRUE(logExists("logfs2.txt"));
    EXPECT_EQ(log("logfs1.txt"), "");
    EXPECT_EQ(log("logfs2.txt"), "");
}

TEST_P(FloorSaveTest, TheLogsNameWhatIsMissingOrMiscounted) {
    addElevatorPanel();
    addAccessSchedule("G", "FG", "201", "S", "Floor");
    // The checker is for group H, while the row at fault belongs to G: the checks go over all
    // access schedules, not only those of the checker's own group.
    FloorScheduleCheck check("H");
    EXPECT_FALSE(check.VerifyFloorSchedules());
    EXPECT_EQ(log("logfs1.txt"), "\r\n\r\nERROR : NO FLRSCHED FOR ACCSCHED \r\nACCESS GROUP:G\r\nACCESSPOINT: FG     "
                                 "SCHEDULE: S");
    // The usage log compares the counts of stored floor rows. With no such row there is nothing to
    // compare, so it answers true although VerifyFloorSchedules has just failed.
    EXPECT_TRUE(check.WriteUsageLog());

    // The row now exists, which satisfies the first check, but it claims 2 uses where one access
    // schedule refers to it, which fails the second.
    addFloorSchedule("FG", "201", "S", "0", "2");
    EXPECT_TRUE(check.VerifyFloorSchedules());
    EXPECT_EQ(log("logfs1.txt"), "") << "rewritten on every call";
    EXPECT_FALSE(check.WriteUsageLog());
    EXPECT_EQ(log("logfs2.txt"), "\r\nACCESSPOINT: FG     SCHEDULE: S\r\nFS TimesUsed:2  AS TimesUsed:1");
}

TEST_P(FloorSaveTest, ALogThatCannotBeWrittenChangesNoResult) {
    addElevatorPanel();
    addAccessSchedule("G", "FG", "201", "S", "Floor");
    // A directory of the log's name stands in the way, so the file cannot be opened for writing.
    std::filesystem::create_directories(site.root() / "c" / "logfs1.txt");
    std::filesystem::create_directories(site.root() / "c" / "logfs2.txt");
    FloorScheduleCheck check("G");
    LogCapture logLines;
    EXPECT_FALSE(check.VerifyFloorSchedules());
    EXPECT_TRUE(check.WriteUsageLog());
    // With no access schedule left, nothing can lack its floor row, so the answer turns true while
    // the log still fails. That is the third of the three failures counted below.
    emptyTable<pxAccessSchedule, pxAccessScheduleRecord>();
    EXPECT_TRUE(check.VerifyFloorSchedules());
    EXPECT_EQ(logLines.linesWith("could not be written").size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Engines, FloorSaveTest, ::testing::Values(Engine::tables, Engine::sql), engineName);
