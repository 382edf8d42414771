// The floor-schedule bookkeeping over real tables: which slot a pair of floor group and time
// schedule gets on its elevator panel, when a pair is refused and why, and what Save leaves
// in "flrsched", on the floor group and in the download queue.
#include "floor_fixture.h"

using namespace shelltest;

namespace {

// The fields are the texts of one stored row, without the hash number, which hashOf supplies for
// the floor group. Only pointers are kept, so the texts must outlive the pair: literals, or the
// static names in fullPanel.
struct StoredPair {
    const char *floorGroup, *schedule, *id, *used, *state;
};

// The stored rows go in first, then one pair of F1 and the named schedule is asked for and added.
// The error is looked at only when the slot is -1, so the accepted cases leave it 0.
struct SlotCase {
    const char *name;
    std::vector<StoredPair> stored;
    const char *add;  // time schedule of the new floor-type access schedule on F1
    int slot;         // -1: refused
    int error;        // when refused
};

// Thirty-two stored pairs on F1, the one at slot 7 in the given state.
std::vector<StoredPair> fullPanel(const char *stateAt7 = "") {
    // Static because the returned pairs hold c_str() pointers into these strings. A local vector
    // would be gone on return and leave them dangling; this one is filled once and not changed
    // afterwards.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int i = 0; i < kElevatorFloorSchedules; ++i)
            n.push_back(std::to_string(i));
        return n;
    }();
    std::vector<StoredPair> pairs;
    // Schedule name and ID are the same number, so the pair of schedule "9" sits at slot 9. That
    // lets a case ask for a pair the full panel already has.
    for (int i = 0; i < kElevatorFloorSchedules; ++i)
        pairs.push_back({"F1", names[i].c_str(), names[i].c_str(), "1", i == 7 ? stateAt7 : ""});
    return pairs;
}

// Slots are counted over the whole panel, not per floor group: with F1 at 0 and 3 and F2 at 1, the
// lowest gap is 2. On a full panel the error depends on the states: one pair in state 4, 5 or 6
// turns the capacity error into the load error.
std::vector<SlotCase> slotCases() {
    return {
        {"an empty panel: slot 0", {}, "Day", 0, 0},
        {"slots 0, 1 and 3 taken: slot 2",
         {{"F1", "A", "0", "1", ""}, {"F2", "B", "1", "1", "3"}, {"F1", "C", "3", "2", ""}}, "Day", 2, 0},
        {"a slot held by an unused pair stays held", {{"F1", "A", "0", "0", "4"}}, "Day", 1, 0},
        {"rows of ID out of range or of state 0 or 1 hold nothing",
         {{"F1", "A", "32", "1", ""}, {"F1", "B", "0", "1", "1"}, {"F1", "C", "1", "1", "x"}}, "Day", 0, 0},
        {"the 33rd pair", fullPanel(), "Day", -1, kFloorCapacityError},
        {"the 33rd pair, one of the 32 unused", fullPanel("4"), "Day", -1, kFloorPanelLoadError},
        {"the 33rd pair, one of the 32 in state 5", fullPanel("5"), "Day", -1, kFloorPanelLoadError},
        {"the 33rd pair, one of the 32 in state 6", fullPanel("6"), "Day", -1, kFloorPanelLoadError},
        {"a pair of the full panel keeps its slot", fullPanel(), "9", 9, 0},
        {"a stored pair in state 5 keeps its slot", {{"F1", "Day", "4", "1", "5"}}, "Day", 4, 0},
        {"a stored pair in state 6 must wait", {{"F1", "Day", "4", "0", "6"}}, "Day", -1, kFloorPanelLoadError},
    };
}

} // namespace

class FloorSlotTest : public FloorTest {};

TEST_P(FloorSlotTest, APairGetsItsSlotOrTheLowestFreeOne) {
    for (const SlotCase &c : slotCases()) {
        SCOPED_TRACE(c.name);
        // The cases share one set of tables, so rows left by the case before would hold slots and
        // shift the expected numbers.
        emptyAll();
        addElevatorPanel();
        for (const StoredPair &p : c.stored)
            addFloorSchedule(p.floorGroup, hashOf(p.floorGroup), p.schedule, p.id, p.used, p.state);
        FloorScheduleCheck check("G");
        const AccessScheduleData schedule = floorItem("G", "F1", c.add);
        EXPECT_EQ(check.CanAddAccessSchedule(schedule), c.slot != -1);
        EXPECT_EQ(check.Schedules().GetItemsInContainer(), 0u) << "asking changes nothing";
        ASSERT_EQ(check.AddAccessSchedule(schedule), c.slot != -1);
        if (c.slot == -1) {
            EXPECT_EQ(check.GetError(), c.error);
            continue;
        }
        // The text up to the first space is the slot: "2 1 3" gives "2". For a missing item itemOf
        // answers "(none)", which has no space and is compared whole, so the expectation fails.
        const std::string item = itemOf(check, "F1", c.add);
        EXPECT_EQ(item.substr(0, item.find(' ')), std::to_string(c.slot));
    }
}

TEST_P(FloorSlotTest, NewPairsTakeSlotsInTurnAndShareThem) {
    addElevatorPanel();
    // Nothing is saved in this test, so the checker must count the slots of its own unsaved pairs
    // as taken: F1 with Day holds 0, which pushes F2 with Day to 1.
    FloorScheduleCheck check("G");
    EXPECT_EQ(check.GetError(), 0);
    ASSERT_TRUE(check.AddAccessSchedule(floorItem("G", "F1", "Day")));
    EXPECT_EQ(itemOf(check, "F1", "Day"), "0 1 3") << "slot 0, one use, changed";
    ASSERT_TRUE(check.AddAccessSchedule(floorItem("G", "F2", "Day")));
    EXPECT_EQ(itemOf(check, "F2", "Day"), "1 1 3") << "the next new pair";
    ASSERT_TRUE(check.AddAccessSchedule(floorItem("G", "F1", "Day")));
    EXPECT_EQ(itemOf(check, "F1", "Day"), "0 2 3") << "the same pair shares its slot";
    EXPECT_EQ(check.Schedules().GetItemsInContainer(), 2u);
}

TEST_P(FloorSlotTest, APairUsedByAnotherGroupKeepsItsSlot) {
    addElevatorPanel();
    addFloorSchedule("F1", "201", "Day", "5", "1");
    addAccessSchedule("A", "F1", "201", "Day", "Floor");
    FloorScheduleCheck check("B");
    EXPECT_EQ(check.Schedules().GetItemsInContainer(), 0u) << "group B has none of its own";
    // The count goes on from the stored row: the 1 that stands for group A and this new use make
    // 2. The slot 5 comes from the row as well.
    ASSERT_TRUE(check.AddAccessSchedule(floorItem("B", "F1", "Day")));
    EXPECT_EQ(itemOf(check, "F1", "Day"), "5 2 3");
    ASSERT_TRUE(check.AddAccessSchedule(floorItem("B", "F2", "Day")));
    EXPECT_EQ(itemOf(check, "F2", "Day"), "0 1 3") << "slot 0 is still free";
}

TEST_P(FloorSlotTest, PanelsWithoutFloorSchedulesRefuseEveryPair) {
    const struct {
        const char *name, *model, *floors;
        const char *floorGroupApm; // the panel F1 names
    } cases[] = {
        {"Floors \"0\"", "4420k", "0", kApm},
        {"Floors empty", "4420k", "", kApm},
        {"a 4420k without its elevator row", "4420k", nullptr, kApm},
        {"a 4420e panel", "4420e", "8", kApm},
        {"a panel of an unknown model", "4430", "8", kApm},
        {"a floor group whose panel has no row", "4420k", "8", "Elsewhere"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        emptyAll();
        // Built step by step instead of with addElevatorPanel, which would always tie F1 to kApm;
        // the last case needs F1 to name a panel that has no row.
        addApm(c.model);
        if (c.floors)
            addElevator(c.floors);
        addFloorGroupOf("F1", "201", c.floorGroupApm);
        FloorScheduleCheck check("G");
        EXPECT_FALSE(check.CanAddAccessSchedule(floorItem("G", "F1", "Day")));
        EXPECT_FALSE(check.AddAccessSchedule(floorItem("G", "F1", "Day")));
        EXPECT_EQ(check.GetError(), kFloorCapacityError);
    }
    emptyAll();
    addElevatorPanel();
    FloorScheduleCheck check("G");
    EXPECT_FALSE(check.AddAccessSchedule(scheduleItem("G", "F9", "999", "Day", "Floor"))) << "no ptgptype row";
    EXPECT_EQ(check.GetError(), kFloorCapacityError);
    // The hash number 201 is that of F1, so a matching hash alone does not get an item accepted.
    EXPECT_FALSE(check.AddAccessSchedule(scheduleItem("G", "D1", "201", "Night", "Access"))) << "not a floor group";
    EXPECT_EQ(check.GetError(), kFloorCapacityError);
    // The same checker goes on after its refusals. Its error code is not cleared by a success, so
    // GetError tells something about a call only when that call returned false.
    EXPECT_TRUE(check.AddAccessSchedule(floorItem("G", "F1", "Day")));
    EXPECT_EQ(check.GetError(), kFloorCapacityError) << "the code stays after a success";
}

TEST_P(FloorSlotTest, AReleasedPairWaitsForThePanelToLoad) {
    addElevatorPanel();
    addFloorSchedule("F1", "201", "Day", "0", "1");
    addAccessSchedule("G", "F1", "201", "Day", "Floor");
    {
        // This checker ends with the block, so what the later one knows can come only from the
        // tables.
        FloorScheduleCheck check("G");
        EXPECT_EQ(itemOf(check, "F1", "Day"), "0 1 2") << "loaded, unchanged";
        EXPECT_FALSE(check.RemoveAccessSchedule(floorItem("G", "F2", "Day"))) << "a pair never met";
        // The release takes the uses from 1 to 0 and the state from 2 to 4, while slot 0 stays
        // with the pair. From then on the same pair is refused, even to the checker that released
        // it.
        ASSERT_TRUE(check.RemoveAccessSchedule(floorItem("G", "F1", "Day")));
        EXPECT_EQ(itemOf(check, "F1", "Day"), "0 0 4") << "it keeps its slot";
        EXPECT_FALSE(check.CanAddAccessSchedule(floorItem("G", "F1", "Day")));
        EXPECT_FALSE(check.AddAccessSchedule(floorItem("G", "F1", "Day")));
        EXPECT_EQ(check.GetError(), kFloorPanelLoadError);

        // A new pair added and released again alike.
        ASSERT_TRUE(check.AddAccessSchedule(floorItem("G", "F2", "Day")));
        ASSERT_TRUE(check.RemoveAccessSchedule(floorItem("G", "F2", "Day")));
        EXPECT_FALSE(check.AddAccessSchedule(floorItem("G", "F2", "Day")));
        EXPECT_EQ(check.GetError(), kFloorPanelLoadError);
        check.Save();
    }
    EXPECT_EQ(floorRows(), (std::vector<std::string>{"F1 Day 0 0 4"})) << "the new pair never reached a row";

    // A later editing, the group's schedule gone: the row still says unused.
    emptyTable<pxAccessSchedule, pxAccessScheduleRecord>();
    // With the access schedules gone, the refusal rests on the "flrsched" row alone, which Save
    // left with 0 uses and state 4.
    FloorScheduleCheck later("G");
    EXPECT_FALSE(later.CanAddAccessSchedule(floorItem("G", "F1", "Day")));
    EXPECT_EQ(later.GetError(), kFloorPanelLoadError);
    EXPECT_FALSE(later.AddAccessSchedule(floorItem("G", "F1", "Day")));
    EXPECT_EQ(later.GetError(), kFloorPanelLoadError);
}

// Every test of the suite runs once on the tables engine and once on the SQL engine, so an
// expectation must hold for both.
INSTANTIATE_TEST_SUITE_P(Engines, FloorSlotTest, ::testing::Values(Engine::tables, Engine::sql), engineName);
