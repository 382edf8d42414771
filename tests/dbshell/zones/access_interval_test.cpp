// The access-interval engine over real tables: which access schedules fit a door's zones on
// each panel model, the letters new intervals take, the uses counted, and what Save leaves
// in "accint", on the doors and in the download queue.
#include "tests/dbshell/zones/access_fixture.h"
#include "dbshell/zones/access_interval.h"

using namespace shelltest;

namespace {

// One step of an editing session: 'a' adds (CanAddSchedule, then AddSchedule), 'r' removes.
struct Step {
    char op;
    const char *point; // "D1", "D2", "F1", "F2"
    const char *schedule; // the intervals, as intervalsOf reads them
    bool accepted = true;
};

struct StoredRow {
    const char *point, *interval, *zone;
    int used;
};

struct Case {
    const char *name;
    const char *model;
    const char *dual;
    const char *floors; // the apm4420k row's Floors; null: no row
    std::vector<StoredRow> stored;
    std::vector<const char *> inGroup; // access points the group has a schedule on already
    std::vector<Step> steps;
    std::vector<std::string> saved; // "accint" after Save: "point interval zone uses"
};

const char *hashOf(const std::string &point) {
    return point == "D1" ? "101" : point == "D2" ? "102" : point == "F1" ? "201" : "202";
}
const char *typeOf(const std::string &point) { return point[0] == 'F' ? "Floor" : "Access"; }

std::vector<std::string> expand(const std::string &point, const std::string &intervals, const std::string &zones,
                                int used) {
    std::vector<std::string> rows;
    const auto names = intervalsOf(intervals);
    for (std::size_t i = 0; i < names.size(); ++i)
        rows.push_back(point + " " + names[i] + " " + zones[i] + " " + std::to_string(used));
    return rows;
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    std::sort(all.begin(), all.end());
    return all;
}

std::vector<StoredRow> holdingEight(const char *point, int used = 1) {
    static const char *names[] = {"I01", "I02", "I03", "I04", "I05", "I06", "I07", "I08"};
    static const char *zones[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
    std::vector<StoredRow> rows;
    for (int i = 0; i < 8; ++i)
        rows.push_back({point, names[i], zones[i], used});
    return rows;
}

std::vector<Case> capacityCases() {
    return {
        {"4420e door: nine distinct intervals take A-H and L; the sixteenth is refused",
         "4420e", "N", nullptr, {}, {},
         {{'a', "D1", "I1-9"}, {'a', "D1", "I10-15"}, {'a', "D1", "I16", false}},
         joined({expand("D1", "I1-9", "ABCDEFGHL", 1), expand("D1", "I10-15", "MNOPQR", 1)})},
        {"4420 door holding 8: one new interval is refused", "4420", "N", nullptr, holdingEight("D1"), {"D1"},
         {{'a', "D1", "I8-9", false}}, expand("D1", "I1-8", "ABCDEFGH", 1)},
        {"4420 door holding 8: held intervals only are taken, Times Used +1", "4420", "N", nullptr,
         holdingEight("D1"), {"D1"}, {{'a', "D1", "I1-8"}},
         expand("D1", "I1-8", "ABCDEFGH", 2)},
        {"4410 door: a schedule of 2 intervals is refused", "4410", "N", nullptr, {}, {},
         {{'a', "D1", "I1-2", false}}, {}},
        {"4410 door: a second schedule of the group is refused", "4410", "N", nullptr, {}, {},
         {{'a', "D1", "I01"}, {'a', "D1", "I02", false}}, {"D1 I01 A 1"}},
        {"4420 dual door: the doors hold 8 together, one letter per interval", "4420", "Y", nullptr,
         {{"D1", "I01", "A", 1}, {"D1", "I02", "B", 1}, {"D1", "I03", "C", 1}, {"D1", "I04", "D", 1},
          {"D1", "I05", "E", 1}},
         {"D1"},
         {{'a', "D2", "I03,I06,I07,I08"}, {'a', "D2", "I09", false}, {'a', "D1", "I09", false}},
         joined({expand("D1", "I1-5", "ABCDE", 1), {"D2 I03 C 1"}, expand("D2", "I6-8", "FGH", 1)})},
        {"4420k with floors: door 1 and the floor groups share 15; door 2 has its own 15", "4420k", "N", "4",
         {}, {},
         {{'a', "D1", "I1-8"}, {'a', "F1", "I8-12"}, {'a', "F2", "I13-15"}, {'a', "F2", "I16", false},
          {'a', "D1", "I16", false}, {'a', "D2", "I1-15"}, {'a', "D2", "I16", false}},
         joined({expand("D1", "I1-8", "ABCDEFGH", 1), expand("F1", "I8-12", "HLMNO", 1),
                 expand("F2", "I13-15", "PQR", 1), expand("D2", "I1-15", "ABCDEFGHLMNOPQR", 1)})},
        {"4420k without floors: the floor groups share nothing", "4420k", "N", "0", {}, {},
         {{'a', "D1", "I1-15"}, {'a', "F1", "I16"}},
         joined({expand("D1", "I1-15", "ABCDEFGHLMNOPQR", 1), {"F1 I16 A 1"}})},
        {"last use removed: the row is deleted at Save and its letter reused", "4420e", "N", nullptr,
         {{"D1", "I01", "A", 1}, {"D1", "I02", "B", 1}}, {"D1"},
         {{'r', "D1", "I01"}, {'a', "D1", "I03"}}, {"D1 I02 B 1", "D1 I03 A 1"}},
        {"added and removed again: stored counts unchanged", "4420e", "N", nullptr,
         {{"D1", "I01", "A", 3}, {"D1", "I02", "B", 1}}, {"D1"},
         {{'a', "D1", "I01,I04"}, {'r', "D1", "I01,I04"}}, {"D1 I01 A 3", "D1 I02 B 1"}},
        {"a schedule without intervals always fits", "4420", "N", nullptr, holdingEight("D1"), {"D1"},
         {{'a', "D1", ""}}, expand("D1", "I1-8", "ABCDEFGH", 1)},
        {"dual door: an interval released on door 1 but in use on door 2 keeps its letter from new ones",
         "4420", "Y", nullptr, {{"D1", "X", "A", 1}, {"D2", "X", "A", 1}}, {"D1", "D2"},
         {{'r', "D1", "X"}, {'a', "D1", "Y"}}, {"D1 Y B 1", "D2 X A 1"}},
        {"dual door: the same, door 2 not in the group", "4420", "Y", nullptr,
         {{"D1", "X", "A", 1}, {"D2", "X", "A", 1}}, {"D1"},
         {{'r', "D1", "X"}, {'a', "D1", "Y"}}, {"D1 Y B 1", "D2 X A 1"}},
        {"Times Used past 999 is refused", "4420e", "N", nullptr, {{"D1", "I01", "A", 999}}, {"D1"},
         {{'a', "D1", "I01", false}}, {"D1 I01 A 999"}},
    };
}

class CapacityTest : public AccessTablesTest {
protected:
    void run(const Case &c) {
        addApm(c.model, c.dual);
        if (c.floors)
            addElevator(c.floors);
        addDoors();
        addFloorGroup("F1", "201");
        addFloorGroup("F2", "202");
        for (const StoredRow &row : c.stored)
            addStoredInterval(row.point, hashOf(row.point), row.interval, row.zone, row.used);
        for (const char *point : c.inGroup)
            addAccessSchedule("G", point, hashOf(point), "Before", typeOf(point));
        AccessIntervalCheck engine("G");
        StringPairList group;
        int n = 0;
        for (const Step &step : c.steps) {
            addTimeSchedule(step.schedule, std::string("S") + std::to_string(n++));
            const auto item = scheduleItem("G", step.point, hashOf(step.point), "S" + std::to_string(n - 1),
                                           typeOf(step.point));
            const std::string what = std::string(1, step.op) + " " + step.point + " " + step.schedule;
            if (step.op == 'r') {
                EXPECT_TRUE(engine.RemoveSchedule(item)) << c.name << ": " << what;
                continue;
            }
            const bool accepted = engine.CanAddSchedule(group, item) && engine.AddSchedule(item);
            EXPECT_EQ(accepted, step.accepted) << c.name << ": " << what;
            if (accepted)
                group.Add(StringPair(step.point, item.GetScheduleName()));
            else
                EXPECT_EQ(engine.ErrorCode(), kIntervalCapacityError) << c.name << ": " << what;
        }
        engine.Save();
        EXPECT_EQ(storedIntervals(), c.saved) << c.name;
    }
};

} // namespace

TEST_P(CapacityTest, SchedulesFitTheZonesOfEachPanel) {
    for (const Case &c : capacityCases()) {
        SCOPED_TRACE(c.name);
        emptyTables();
        run(c);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CapacityTest, ::testing::Values(Engine::tables, Engine::sql), engineName);

namespace {

class SaveTest : public AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        if (IsSkipped())
            return;
        addApm("4420e");
        addDoors();
        addFloorGroup("F1", "201");
        addTimeSchedule("I1-3", "Day");
        addTimeSchedule("I3-4", "Night");
    }
};

} // namespace

// The door of a changed interval is marked modified and its "addintervals" queued; a floor
// group has no point to mark, and an access point whose rows did not change is left alone.
TEST_F(SaveTest, ChangedDoorsAreMarkedAndGetAddintervals) {
    addStoredInterval("D2", "102", "I09", "A", 1);
    addAccessSchedule("G", "D2", "102", "Old");
    AccessIntervalCheck engine("G");
    ASSERT_TRUE(engine.AddSchedule(scheduleItem("G", "D1", "101", "Day")));
    ASSERT_TRUE(engine.AddSchedule(scheduleItem("G", "F1", "201", "Night", "Floor")));
    EXPECT_TRUE(queuedCommands().empty()) << "nothing is queued before Save";
    engine.Save();
    EXPECT_EQ(storedIntervals(), (std::vector<std::string>{"D1 I01 A 1", "D1 I02 B 1", "D1 I03 C 1", "D2 I09 A 1",
                                                            "F1 I03 A 1", "F1 I04 B 1"}));
    EXPECT_EQ(modifiedOf("D1"), "Y");
    EXPECT_EQ(modifiedOf("D2"), "N");
    EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"addintervals N@P@D1"}));
}

// Adding a schedule and taking it off again rewrites the stored rows it shared, with the
// counts they had; the door still learns of it. Without shared rows nothing is written.
TEST_F(SaveTest, AddedAndRemovedAgainKeepsTheCounts) {
    addStoredInterval("D1", "101", "I03", "A", 2);
    addAccessSchedule("G", "D1", "101", "Old");
    AccessIntervalCheck engine("G");
    ASSERT_TRUE(engine.AddSchedule(scheduleItem("G", "D1", "101", "Day")));
    ASSERT_TRUE(engine.RemoveSchedule(scheduleItem("G", "D1", "101", "Day")));
    engine.Save();
    EXPECT_EQ(storedIntervals(), (std::vector<std::string>{"D1 I03 A 2"}));
    EXPECT_EQ(modifiedOf("D1"), "Y");
    EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"addintervals N@P@D1"}));

    AccessIntervalCheck other("H");
    ASSERT_TRUE(other.AddSchedule(scheduleItem("H", "D2", "102", "Night")));
    ASSERT_TRUE(other.RemoveSchedule(scheduleItem("H", "D2", "102", "Night")));
    other.Save();
    EXPECT_EQ(modifiedOf("D2"), "N");
    EXPECT_TRUE(queuedCommands().empty());
}

// Two operators edit two access groups that share a door. Each engine counts from what it
// read; Save adds its own change to what is stored, so both groups' uses stay counted and a
// later removal by one group does not delete an interval the other still uses.
TEST_F(SaveTest, TwoProgramsSavingOneDoorKeepEachOthersUses) {
    addStoredInterval("D1", "101", "I03", "C", 1);
    addAccessSchedule("G", "D1", "101", "Old");
    addAccessSchedule("H", "D1", "101", "Old");
    AccessIntervalCheck first("G"), second("H");
    ASSERT_TRUE(first.AddSchedule(scheduleItem("G", "D1", "101", "Night")));
    ASSERT_TRUE(second.AddSchedule(scheduleItem("H", "D1", "101", "Night")));
    first.Save();
    second.Save();
    EXPECT_EQ(storedIntervals(), (std::vector<std::string>{"D1 I03 C 3", "D1 I04 A 2"}));

    AccessIntervalCheck removing("G");
    ASSERT_TRUE(removing.RemoveSchedule(scheduleItem("G", "D1", "101", "Night")));
    removing.Save();
    removing.Save(); // a second Save writes the same values again
    EXPECT_EQ(storedIntervals(), (std::vector<std::string>{"D1 I03 C 2", "D1 I04 A 1"}));
}

TEST_F(SaveTest, RemovingFromAnAccessPointNeverLoadedIsRefusedWithoutAnError) {
    AccessIntervalCheck engine("G");
    EXPECT_FALSE(engine.RemoveSchedule(scheduleItem("G", "D1", "101", "Day")));
    EXPECT_EQ(engine.ErrorCode(), 0);
    engine.Save();
    EXPECT_TRUE(storedIntervals().empty());
}

// Without a program queue, or while downloads wait for a connection and no network is in
// use, nothing is queued; the door is still marked.
TEST_F(SaveTest, NothingIsQueuedWhenTheQueueMayNotSend) {
    writeIni("[Database Prefs]\nWhen=Next\n");
    AccessIntervalCheck engine("G");
    ASSERT_TRUE(engine.AddSchedule(scheduleItem("G", "D1", "101", "Day")));
    engine.Save();
    EXPECT_EQ(modifiedOf("D1"), "Y");
    EXPECT_EQ(queue->PathCount(), 0u);
}

// Another group's engine removed the door's last use of an interval and saved while this one
// added a use: the row comes back with this engine's use alone.
TEST_F(SaveTest, ARowDeletedMeanwhileComesBackWithThisEnginesUses) {
    addStoredInterval("D1", "101", "I03", "C", 1);
    addAccessSchedule("G", "D1", "101", "Old");
    addAccessSchedule("H", "D1", "101", "Old");
    AccessIntervalCheck adding("G"), removing("H");
    ASSERT_TRUE(adding.AddSchedule(scheduleItem("G", "D1", "101", "Night")));
    ASSERT_TRUE(removing.RemoveSchedule(scheduleItem("H", "D1", "101", "Night")));
    removing.Save();
    EXPECT_EQ(storedIntervals(), std::vector<std::string>{});
    adding.Save();
    EXPECT_EQ(storedIntervals(), (std::vector<std::string>{"D1 I03 C 1", "D1 I04 A 1"}));
}

// The intervals of a time schedule are those the engine first read: a schedule taken off
// again takes off what it brought, even when its intervals were edited meanwhile.
TEST_F(SaveTest, AScheduleTakenOffTakesOffWhatItBrought) {
    addStoredInterval("D1", "101", "I01", "A", 1);
    addAccessSchedule("G", "D1", "101", "Old");
    AccessIntervalCheck engine("G");
    ASSERT_TRUE(engine.AddSchedule(scheduleItem("G", "D1", "101", "Day")));
    pxTimeIntervalRecord more;
    more.SetText("Name", "I09");
    more.SetText("Time Schedule Name", "Day");
    ASSERT_TRUE(pxTimeInterval().Insert(more));
    ASSERT_TRUE(engine.RemoveSchedule(scheduleItem("G", "D1", "101", "Day")));
    engine.Save();
    EXPECT_EQ(storedIntervals(), (std::vector<std::string>{"D1 I01 A 1"}));
}
