// A door's save and delete as units, on table files and on the SQL server: the rows, the new
// name carried into the rows that name the door by its hash number, the shared Denied Access
// flag, the APM's schedule bookkeeping; a table that refuses leaves every table as it was, and a
// schedule that finds no free zone is named. And the hash numbers of new doors and groups.
#include "hardware/doors/door_points.h"
#include "hardware/doors/door_save.h"
#include "common/pxunit.h"
#include "dbshell/shell/write_group.h"
#include "tests/dbshell/zones/access_fixture.h"
#include "tests/dbshell/shell/shell_fixture.h"
#include "tests/hardware/read_only_file.h"
#include "tests/hardware/zone_rows.h"
#include "tests/support/refused_table.h"

#include <cstring>
#include <filesystem>
#include <functional>

using namespace orvessa;
using shelltest::Engine;

namespace {

// Each test runs once for each engine named in the instantiation below. The helpers store doors
// through SaveDoorRows itself and read tables back as sorted texts, so one expectation serves both
// engines.
class DoorSaveTest : public shelltest::ShellTablesTest {
protected:
    void SetUp() override {
        ShellTablesTest::SetUp();
        // A skip in the base SetUp returns from that function only, so it has to be asked for here
        // before tables are made.
        if (IsSkipped())
            return;
        // A door's save and delete reach beyond the point and door rows: to intervals, access
        // schedules and point groups through the hash number, and to the APM and its zones through
        // the schedule bookkeeping.
        pxAPM().Create();
        pxAPMZone().Create();
        pxAccessPoint().Create();
        pxAccessInterval().Create();
        pxAccessSchedule().Create();
        pxPointGroup().Create();
        pxPointGroupType().Create();
        pxTimeInterval().Create();
        pxTimeSchedule().Create();
    }

    // The number fixes the addresses: door 1 gets reader 20 and switch point 101, door 2 gets 21
    // and 102. Network and APM are fixed or defaulted, so name and number are what tells doors
    // apart.
    static DoorRows door(const std::string &name, int number, const std::string &hash, const std::string &apm = "A1") {
        DoorRows rows;
        // Name, network and APM are fields 0, 1 and 2 in both layouts, so one loop can fill the
        // key of both rows.
        for (pxRecord *row : std::initializer_list<pxRecord *>{&rows.point, &rows.door})
            pxSetText(*row, 0, name), pxSetText(*row, 1, "Net1"), pxSetText(*row, 2, apm);
        rows.point.SetText("Address", std::to_string(number + 19));
        rows.point.SetText("Type", "Access");
        rows.point.SetText("Hash Number", hash);
        rows.point.SetText("Modified", "N");
        rows.door.SetText("Switch Point", std::to_string(100 + number));
        rows.door.SetText("Denied Access", "N");
        return rows;
    }
    // Mode 1 stores a new door, and mode 2, used by the tests, changes an existing one. A new door
    // has no earlier state, so the same rows are passed twice.
    static void addDoor(const DoorRows &rows) {
        std::string failed;
        ASSERT_TRUE(SaveDoorRows(1, rows, rows, failed)) << failed;
    }
    // Point row and door row share the name, so both must change together. The rows come in by
    // value, which leaves the caller's copy as the old state for the save.
    static DoorRows renamed(DoorRows rows, const std::string &name) {
        rows.point.SetText("Name", name);
        rows.door.SetText("Name", name);
        return rows;
    }
    // Takes the hash number apart from the name, so that a test can store rows with the same door
    // name that belong to a different door.
    static void addInterval(const std::string &door, const std::string &hash, const std::string &interval) {
        pxAccessIntervalRecord row;
        row.SetText("Door", door);
        row.SetText("Hash Number", hash);
        row.SetText("Time Interval", interval);
        ASSERT_TRUE(pxAccessInterval().Insert(row));
    }
    static void addSchedule(const std::string &group, const std::string &door, const std::string &hash) {
        pxAccessScheduleRecord row;
        row.SetText("Access Group", group);
        row.SetText("Door", door);
        row.SetText("Hash Number", hash);
        row.SetText("Time Schedule", "<Always>");
        ASSERT_TRUE(pxAccessSchedule().Insert(row));
    }
    static void addMember(const std::string &group, const std::string &point, const std::string &type,
                          const std::string &hash) {
        pxPointGroupRecord row;
        row.SetText("Name", group);
        row.SetText("Point", point);
        row.SetText("APM", "A1");
        row.SetText("Network", "Net1");
        row.SetText("Type", type);
        row.SetText("Hash Number", hash);
        ASSERT_TRUE(pxPointGroup().Insert(row));
    }
    // Group types draw on the same hash numbers as points, which the numbering test relies on.
    static void addGroup(const std::string &name, const std::string &hash) {
        pxPointGroupTypeRecord row;
        row.SetText("Name", name);
        row.SetText("Hash Number", hash);
        ASSERT_TRUE(pxPointGroupType().Insert(row));
    }

    // Field texts of every row, "a/b/c", in table order.
    template <typename Table, typename Row> static std::vector<std::string> rows(std::initializer_list<int> fields) {
        std::vector<std::string> out;
        Table table;
        Row row;
        // A row with no field set selects the whole table.
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row)) {
            std::string text;
            // Gives "Front/20/5" for fields 0, 3 and 5. An empty last field keeps its slash, so a
            // door without a hash number reads "Back/21/".
            for (int f : fields)
                text += (text.empty() ? "" : "/") + std::string(pxText(row, f));
            out.push_back(text);
        }
        table.SelectEnd();
        // Sorted, since the two engines need not return rows in the same order. Expected lists
        // have to be written in this order too.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The field numbers pick name, address and hash number. The other readers below likewise
    // choose the fields that a save or delete is expected to change, such as Denied Access, field
    // 7, for doors.
    static std::vector<std::string> points() { return rows<pxPoint, pxPointRecord>({0, 3, 5}); }
    static std::vector<std::string> doors() { return rows<pxAccessPoint, pxAccessPointRecord>({0, 7}); }
    static std::vector<std::string> intervals() { return rows<pxAccessInterval, pxAccessIntervalRecord>({0, 1, 2}); }
    static std::vector<std::string> schedules() { return rows<pxAccessSchedule, pxAccessScheduleRecord>({0, 1, 2}); }
    static std::vector<std::string> members() { return rows<pxPointGroup, pxPointGroupRecord>({0, 1, 5}); }

    using Lines = std::vector<std::string>;
};

TEST_P(DoorSaveTest, HashNumbersStepBy100WithinTheKindsRange) {
    DatabasePoints hashes;
    // The seed itself is the first candidate, and with empty tables it is returned unchanged.
    EXPECT_EQ(hashes.NextHashNumber(1, 5), 5);
    EXPECT_EQ(hashes.NextHashNumber(5, 0), 1) << "empty base, door group";
    // A seed of 0 counts as 1 and is added to the start of the kind's range: 10000 + 1 for input
    // groups, 20000 + 1 and 30000 + 1 for the next two.
    EXPECT_EQ(hashes.NextHashNumber(7, 0), 10001) << "input point group";
    EXPECT_EQ(hashes.NextHashNumber(6, 0), 20001) << "output point group";
    EXPECT_EQ(hashes.NextHashNumber(8, 0), 30001) << "floor group";
    EXPECT_EQ(hashes.NextHashNumber(9, 5), 0) << "kind 9 has no range";
    EXPECT_EQ(hashes.NextHashNumber(0, 5), 0) << "kind 0 has no range";
    // With 5 held by a point and 105 by a group, the search goes 5, 105, 205 and stops at the
    // first number free in both tables.
    addPoint("D5", "Net1", "A1", "Access", "5");
    addGroup("G105", "105");
    EXPECT_EQ(hashes.NextHashNumber(1, 5), 205) << "5 in point, 105 in ptgptype";
    EXPECT_EQ(hashes.NextHashNumber(1, -3), 3) << "seed -3 as 3";
    addPoint("D1", "Net1", "A1", "Access", "1");
    EXPECT_EQ(hashes.NextHashNumber(1, 0), 101) << "seed 0 as 1, 1 taken";
    // From 9905 the next step would be 10005, beyond the last number 9999 of this range, so the
    // search ends without a number instead of running into the input groups.
    addPoint("D9905", "Net1", "A1", "Access", "9905");
    EXPECT_EQ(hashes.NextHashNumber(1, 9905), DatabasePoints::kRangeFull) << "never past base + 9999";
    EXPECT_EQ(hashes.NextHashNumber(1, 12000), DatabasePoints::kRangeFull) << "a seed beyond the range";
}

TEST_P(DoorSaveTest, ARenameReachesOnlyTheRowsOfTheDoorsHashNumber) {
    const DoorRows front = door("Front", 1, "5");
    addDoor(front);
    addInterval("Front", "5", "I1");
    // Same door name with hash number 77. These rows would be renamed too if the save matched by
    // name alone.
    addInterval("Front", "77", "I1");
    addSchedule("Staff", "Front", "5");
    addSchedule("Staff", "Front", "77");
    addMember("Doors", "Front", "Access", "5");
    addMember("Lobby", "Front", "Access", "77");
    std::string failed;
    ASSERT_TRUE(SaveDoorRows(2, front, renamed(front, "Main"), failed)) << failed;
    EXPECT_EQ(points(), (Lines{"Main/20/5"}));
    EXPECT_EQ(doors(), (Lines{"Main/N"}));
    // The row with 77 keeps its old name and the one with 5 has the new name. The sort puts Front
    // before Main.
    EXPECT_EQ(intervals(), (Lines{"Front/77/I1", "Main/5/I1"}));
    EXPECT_EQ(schedules(), (Lines{"Staff/Front/77", "Staff/Main/5"}));
    EXPECT_EQ(members(), (Lines{"Doors/Main/5", "Lobby/Front/77"}));
}

// Rows an editor loaded are renamed only while they are as loaded: another station's change to
// either row since is kept, nothing is renamed anywhere; loaded afresh, the rename goes through.
TEST_P(DoorSaveTest, ARenameOfADoorChangedSinceItWasLoadedIsRefused) {
    struct Case {
        const char *name, *table;
        // Writes a change to one of the two rows as another station would, from rows it loaded for
        // itself.
        std::function<bool(DoorRows &)> elsewhere;
    };
    const Case cases[] = {
        {"point row", "point",
         [](DoorRows &r) {
             r.point.SetText("Modified", "Y");
             return pxPoint().Update(r.point);
         }},
        {"door row", "accesspt",
         [](DoorRows &r) {
             r.door.SetText("Denied Access", "Y");
             return pxAccessPoint().Update(r.door);
         }},
    };
    // Fills the rows from the tables by their key, so that the save later compares against what
    // was really stored and not against what the test built.
    const auto load = [](const DoorRows &key) {
        DoorRows rows = key;
        EXPECT_TRUE(pxPoint().Find(rows.point));
        EXPECT_TRUE(pxAccessPoint().Find(rows.door));
        return rows;
    };
    const DoorRows front = door("Front", 1, "5");
    addDoor(front);
    addInterval("Front", "5", "I1");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded before the other station writes, so these are the outdated rows. The second case
        // loads again and therefore already knows the first case's change; only its own door row
        // differs.
        const DoorRows loaded = load(front);
        DoorRows theirs = load(front);
        ASSERT_TRUE(c.elsewhere(theirs));
        // Taken after the other station's write, so the comparison shows that its change survived
        // as well as that nothing was renamed.
        const Lines pointsBefore = points(), doorsBefore = doors();
        std::string failed;
        EXPECT_FALSE(SaveDoorRows(2, loaded, renamed(loaded, "Main"), failed));
        // The table named is the one whose row had changed, so the two cases prove that both rows
        // are checked.
        EXPECT_EQ(failed, c.table);
        EXPECT_EQ(points(), pointsBefore);
        EXPECT_EQ(doors(), doorsBefore);
        // The interval row would have followed the rename, so its old name shows that the refusal
        // came before or undid that step.
        EXPECT_EQ(intervals(), (Lines{"Front/5/I1"}));
    }
    const DoorRows loaded = load(front);
    std::string failed;
    ASSERT_TRUE(SaveDoorRows(2, loaded, renamed(loaded, "Main"), failed)) << failed;
    EXPECT_EQ(doors(), (Lines{"Main/Y"})) << "the other station's change stays";
    EXPECT_EQ(intervals(), (Lines{"Main/5/I1"}));
}

TEST_P(DoorSaveTest, DeniedAccessIsSharedWithTheOtherDoorOfTheApm) {
    // Back is door 2 of the same APM as Front. Far is also a door 2, but on A2, and guards against
    // the flag spreading by door number.
    const DoorRows front = door("Front", 1, "5"), back = door("Back", 2, "6"), elsewhere = door("Far", 2, "7", "A2");
    addDoor(front);
    addDoor(back);
    addDoor(elsewhere);
    DoorRows denied = front;
    denied.door.SetText("Denied Access", "Y");
    std::string failed;
    ASSERT_TRUE(SaveDoorRows(2, front, denied, failed)) << failed;
    // The save was given Front's rows alone, yet Back has the flag as well, while Far on the other
    // APM keeps N.
    EXPECT_EQ(doors(), (Lines{"Back/Y", "Far/N", "Front/Y"}));
}

// A door row left under the new name: the door row cannot be written, and the point row, the
// rename and the other door's flag are taken back with it.
TEST_P(DoorSaveTest, ARefusedDoorRowLeavesEveryTableAsItWas) {
    const DoorRows front = door("Front", 1, "5"), back = door("Back", 2, "6");
    addDoor(front);
    addDoor(back);
    addInterval("Front", "5", "I1");
    addSchedule("Staff", "Front", "5");
    // This row has no point row beside it. It takes the key that the renamed door row needs, so
    // the save fails at its second table, after the point row could be written.
    pxAccessPointRecord stale = door("Main", 1, "").door;
    ASSERT_TRUE(pxAccessPoint().Insert(stale));
    const Lines pointsBefore = points(), doorsBefore = doors();
    DoorRows main = renamed(front, "Main");
    // The flag would also have to reach Back, so an unchanged door list proves that this step was
    // taken back or not made.
    main.door.SetText("Denied Access", "Y");
    std::string failed;
    EXPECT_FALSE(SaveDoorRows(2, front, main, failed));
    EXPECT_EQ(failed, "accesspt");
    EXPECT_EQ(points(), pointsBefore);
    EXPECT_EQ(doors(), doorsBefore);
    EXPECT_EQ(intervals(), (Lines{"Front/5/I1"}));
    EXPECT_EQ(schedules(), (Lines{"Staff/Front/5"}));

    // No point is named Main, so the point row can go in before the door row is refused. It must
    // not be left behind alone.
    EXPECT_FALSE(SaveDoorRows(1, main, main, failed)) << "a new door likewise";
    EXPECT_EQ(points(), pointsBefore) << "no point row without its door row";
}

TEST_P(DoorSaveTest, AReadOnlyDoorTableLeavesBothTablesUnchanged) {
    if (GetParam() == Engine::sql)
        GTEST_SKIP() << "a table file's permission; the SQL server's refusal is the case above";
    const DoorRows front = door("Front", 1, "5");
    addDoor(front);
    const Lines pointsBefore = points(), doorsBefore = doors();
    const std::filesystem::path file = pxAccessPoint().FullPath();
    DoorRows changed = front;
    // Both rows change, so the point table, which is still writable, has something to undo once
    // the door table refuses.
    changed.point.SetText("Modified", "Y");
    changed.door.SetText("Denied Access", "Y");
    std::string failed;
    {
        // The file is locked for this block alone. The checks after it read the tables with the
        // lock gone.
        test::ReadOnlyFile locked(file);
        // Without a working lock the saves would succeed and the test would prove nothing, so it
        // is skipped.
        if (!locked.refusesWrites())
            GTEST_SKIP() << "this file system keeps no immutable flag";
        EXPECT_FALSE(SaveDoorRows(2, front, changed, failed));
        EXPECT_FALSE(SaveDoorRows(1, door("New", 2, "6"), door("New", 2, "6"), failed));
    }
    EXPECT_EQ(failed, "accesspt");
    EXPECT_EQ(points(), pointsBefore);
    EXPECT_EQ(doors(), doorsBefore);
}

TEST_P(DoorSaveTest, ADoorInAccessGroupsIsNotDeleted) {
    addDoor(door("Front", 1, "5"));
    addSchedule("Staff", "Front", "5");
    std::string failed;
    // The schedule row for hash number 5 blocks the delete, and both rows of the door stay. The
    // result is a value of its own, apart from a refused table.
    EXPECT_EQ(DeleteDoor("Net1", "A1", "Front", failed), DoorDeleteResult::inAccessGroups);
    EXPECT_EQ(points().size(), 1u);
    EXPECT_EQ(doors().size(), 1u);
    // A name without a door gives missing, so a caller can tell it from a door that is still in
    // use.
    EXPECT_EQ(DeleteDoor("Net1", "A1", "Gone", failed), DoorDeleteResult::missing);
}

// Input and output members have no hash number: a door without one takes only its own rows.
TEST_P(DoorSaveTest, ADeleteTakesTheDoorsRowsAndItsOwnGroupRows) {
    addDoor(door("Front", 1, "5"));
    // Back has an empty hash number, the same value that the Input member below carries.
    addDoor(door("Back", 2, ""));
    addMember("Doors", "Front", "Access", "5");
    addMember("Doors", "Back", "Access", "");
    addMember("Inputs", "Contact", "Input", "");
    addMember("Doors", "Other", "Access", "6");
    std::string failed;
    EXPECT_EQ(DeleteDoor("Net1", "A1", "Front", failed), DoorDeleteResult::deleted);
    EXPECT_EQ(points(), (Lines{"Back/21/"}));
    EXPECT_EQ(doors(), (Lines{"Back/N"}));
    // Deleting Front removed the single member with its hash number. Other stays although it is in
    // the same group, because its number is 6.
    EXPECT_EQ(members(), (Lines{"Doors/Back/", "Doors/Other/6", "Inputs/Contact/"}));
    EXPECT_EQ(DeleteDoor("Net1", "A1", "Back", failed), DoorDeleteResult::deleted);
    // A match on the empty hash number alone would have taken Inputs/Contact too. It remains, so
    // more than the hash number decides.
    EXPECT_EQ(members(), (Lines{"Doors/Other/6", "Inputs/Contact/"}));
}

// A save made while a unit of work is open is a part of that unit: a group cancelled within it
// undoes its own steps only, and the unit cancelled undoes every group's.
TEST_P(DoorSaveTest, AGroupWithinAnOpenUnitJoinsIt) {
    const bool files = GetParam() == Engine::tables;
    {
        pxUnit unit("doors");
        ASSERT_TRUE(unit.Begun());
        std::string failed;
        // The save opens its own group inside the unit. Its success here is not final, since the
        // unit can still take it back.
        ASSERT_TRUE(SaveDoorRows(1, door("Front", 1, "5"), door("Front", 1, "5"), failed)) << failed;
        {
            WriteGroup group;
            pxPoint points;
            ASSERT_TRUE(group.Begun());
            ASSERT_TRUE(group.Insert(points, door("Back", 2, "6").point));
            // Takes back the row of Back alone. Front was saved earlier in the same unit and has
            // to be there still.
            group.Cancel();
        }
        if (files) { // on the SQL server only the unit's connection sees its rows
            EXPECT_EQ(points(), (Lines{"Front/20/5"}));
            EXPECT_EQ(doors(), (Lines{"Front/N"}));
        }
        // Front's save had reported success, but its rows go now, because the unit around it is
        // cancelled.
        unit.Cancel();
    }
    EXPECT_EQ(points(), Lines{});
    EXPECT_EQ(doors(), Lines{});
    addDoor(door("Front", 1, "5"));
    EXPECT_EQ(points(), (Lines{"Front/20/5"})) << "a group after the unit is a unit of its own";
}

INSTANTIATE_TEST_SUITE_P(Engines, DoorSaveTest, ::testing::Values(Engine::tables, Engine::sql), shelltest::engineName);

namespace {

// Doors of APM "P" on network "N" with open and shunt schedules, the zone table and the
// download queue: the schedule bookkeeping is part of the door's unit.
class DoorScheduleTest : public shelltest::AccessTablesTest {
protected:
    // The schedules are defined before a door uses them, since the bookkeeping turns their
    // intervals into zones of the APM.
    void SetUp() override {
        AccessTablesTest::SetUp();
        if (IsSkipped())
            return;
        pxAccessPoint().Create();
        pxPointGroup().Create();
        addApm("4420e", "Y");
        addTimeSchedule("X,Y", "Day"); // door 1's special zones "J" and "K"
        addTimeSchedule("W", "Night"); // the door contact's: a general zone
    }
    // The open schedule lives in the point row and the shunt schedule in the door row, as Contact
    // Schedule. An empty text means that the door has none.
    static DoorRows front(const std::string &open, const std::string &shunt) {
        DoorRows rows;
        for (pxRecord *row : std::initializer_list<pxRecord *>{&rows.point, &rows.door})
            pxSetText(*row, 0, "Front"), pxSetText(*row, 1, shelltest::kNet), pxSetText(*row, 2, shelltest::kApm);
        rows.point.SetText("Address", "20");
        rows.point.SetText("Type", "Access");
        rows.point.SetText("Hash Number", "5");
        rows.point.SetText("Time Schedule", open);
        rows.door.SetText("Switch Point", "101");
        rows.door.SetText("Contact Schedule", shunt);
        rows.door.SetText("Denied Access", "N");
        return rows;
    }
    // Every general zone of the APM taken by other intervals.
    static void takeEveryGeneralZone() { test::takeGeneralZones(shelltest::kApm, shelltest::kNet); }
    // Turns the rows into those of door 2 as well, with hash number 6, address 21 and switch point
    // 102, so a new door made from them does not clash with Front.
    static DoorRows renamed(DoorRows rows, const std::string &name) {
        rows.point.SetText("Name", name);
        rows.door.SetText("Name", name);
        rows.point.SetText("Hash Number", "6");
        rows.point.SetText("Address", "21");
        rows.door.SetText("Switch Point", "102");
        return rows;
    }
    // The door's rows and the zones of its intervals, as texts.
    static std::vector<std::string> state() {
        std::vector<std::string> out;
        // Zones taken by takeEveryGeneralZone carry the interval Other and are left out, so that
        // the lists show this door's zones.
        for (const std::string &zone : zoneRows())
            if (zone.find(" Other ") == std::string::npos)
                out.push_back(zone);
        out.push_back("apm " + apmModified());
        // Only the key of these rows matters, as Find fills in the rest. A missing row then reads
        // "-", while a door without a schedule reads as empty text.
        DoorRows rows = front("", "");
        out.push_back(std::string("point ") + (pxPoint().Find(rows.point) ? rows.point.Text("Time Schedule") : "-"));
        const bool door = pxAccessPoint().Find(rows.door);
        out.push_back(std::string("door ") + (door ? rows.door.Text("Contact Schedule") : "-"));
        // The lookups above see Front alone, so the count is what reveals a second door left
        // behind.
        out.push_back(std::string("doors ") + std::to_string(pxPoint().RecordCount()));
        return out;
    }
};

} // namespace

// No zone free for the shunt schedule: the door is saved with its schedules and the one left
// without a zone is named, so that the editor can tell the operator; the open schedule keeps
// its special zones.
TEST_P(DoorScheduleTest, AScheduleThatFindsNoFreeZoneIsNamed) {
    // Has to come before the save: Day can still use its special zones J and K, but Night needs a
    // general zone and finds none.
    takeEveryGeneralZone();
    const DoorRows night = front("Day", "Night");
    std::string failed;
    std::vector<UnzonedSchedule> unzoned;
    // The save succeeds although a schedule has no zone. The shortage is reported through the last
    // argument, not through the result or the failed table.
    ASSERT_TRUE(SaveDoorRows(1, night, night, failed, &unzoned)) << failed;
    ASSERT_EQ(unzoned.size(), 1u);
    // True stands for the shunt schedule of the door contact, false for the open schedule.
    EXPECT_TRUE(unzoned[0].contact);
    EXPECT_EQ(unzoned[0].name, "Night");
    EXPECT_EQ(state(),
              (std::vector<std::string>{"1 J X 1 Y", "1 K Y 1 Y", "apm Y", "point Day", "door Night", "doors 1"}));
    EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"modified N@P"}));

    // Moved to the open schedule (three intervals take general zones): that one is named now.
    addTimeSchedule("X,Y,W", "Long");
    // Long has three intervals, more than the two special zones hold, so it needs general zones,
    // and these are still taken. The shunt schedule is dropped in the same save.
    const DoorRows swapped = front("Long", "");
    ASSERT_TRUE(SaveDoorRows(2, night, swapped, failed, &unzoned)) << failed;
    // The vector is passed in again with Night still in it. A size of 1 shows that the save
    // replaces the old content.
    ASSERT_EQ(unzoned.size(), 1u);
    EXPECT_FALSE(unzoned[0].contact);
    EXPECT_EQ(unzoned[0].name, "Long");
    // J and K remain as rows, but their interval text is empty, because the door no longer uses
    // the special zones.
    EXPECT_EQ(state(), (std::vector<std::string>{"1 J  0 D", "1 K  0 D", "apm Y", "point Long", "door ", "doors 1"}));
}

// A zone or APM write refused in the middle of a save or a delete: no row, no zone and no mark
// is left changed, the table is named, and nothing is queued.
TEST_P(DoorScheduleTest, ARefusedBookkeepingWriteLeavesNothingBehind) {
    const DoorRows day = front("Day", "");
    std::string failed;
    ASSERT_TRUE(SaveDoorRows(1, day, day, failed)) << failed;
    pxAPMRecord apm;
    apm.SetText("Name", shelltest::kApm), apm.SetText("Network", shelltest::kNet);
    // The save above marked the APM as modified. With the mark back at N, the next save has to
    // write the APM's row, so that a refusal there can be met and a leftover mark seen.
    ASSERT_TRUE(pxAPM().Modify(apm, [](pxRecord &r) {
        static_cast<pxAPMRecord &>(r).SetText("Modified", "N");
        return true;
    }));
    // Throws away what the first save queued, so that the empty queue checked in the loop speaks
    // for the case alone.
    queuedCommands();
    struct Case {
        const char *what;
        bool zones; // else the APM's row
        // Runs the save or delete and passes back the name of the failed table. The result is true
        // on success, so the refused cases expect false.
        std::function<bool(std::string &)> run;
    };
    const std::vector<Case> cases{
        {"a changed shunt schedule, zones refused", true,
         [&](std::string &f) { return SaveDoorRows(2, day, front("Day", "Night"), f); }},
        {"a changed shunt schedule, the APM's mark refused", false,
         [&](std::string &f) { return SaveDoorRows(2, day, front("Day", "Night"), f); }},
        {"a new door, zones refused", true,
         [&](std::string &f) { return SaveDoorRows(1, front("", ""), renamed(front("Day", "Night"), "Back"), f); }},
        {"a delete, zones refused", true,
         [&](std::string &f) {
             // Reduces the delete's several results to the true or false that the cases share.
             return DeleteDoor(shelltest::kNet, shelltest::kApm, "Front", f) == DoorDeleteResult::deleted;
         }},
    };
    // Taken once for the whole loop: a case that left something behind would fail here and in the
    // cases after it.
    const std::vector<std::string> before = state();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        failed.clear();
        const pxAPMZone zones;
        const pxAPM apms;
        // The cast gives both arms a common base type, so the reference binds to one of the two
        // objects above, which live as long as the round does.
        const _pxClass &table = c.zones ? static_cast<const _pxClass &>(zones) : apms;
        {
            // The refusal lasts for this block. It must be lifted before the state is read and
            // before the next case starts.
            test::RefusedTable refusal(table);
            ASSERT_TRUE(refusal.refuses());
            EXPECT_FALSE(c.run(failed));
        }
        // The name was cleared at the start of the round, so it can come only from this case.
        EXPECT_EQ(failed, table.TableName());
        EXPECT_EQ(state(), before);
        EXPECT_TRUE(queuedCommands().empty());
    }
    // The same change as in the first two cases now goes through, which shows that the refusals
    // and not the rows had stopped it.
    const DoorRows day2 = front("Day", "Night");
    ASSERT_TRUE(SaveDoorRows(2, day, day2, failed)) << "and once the tables take it";
    // Day keeps J and K, and the interval W of Night gets the general zone Z, as none is taken
    // here.
    EXPECT_EQ(state(), (std::vector<std::string>{"1 J X 1 Y", "1 K Y 1 Y", "1 Z W 1 Y", "apm Y", "point Day",
                                                 "door Night", "doors 1"}));
    // Two schedules and three zones still lead to a single command for the APM.
    EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"modified N@P"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, DoorScheduleTest, ::testing::Values(Engine::tables, Engine::sql),
                         shelltest::engineName);

// The door rules of an APM, without tables.
TEST(DoorPoints, NumbersFixThePointsOfADoor) {
    // The strike and contact follow from the door number, but the exit input also depends on the
    // door count: door 1 uses 8 on a one-door APM and 7 on a two-door one, where door 2 has 8. A
    // door that does not exist gets zeros.
    struct Case {
        const char *name;
        int door, doorCount, strike, contact, exit;
    } cases[] = {{"door 1 of a one-door APM", 1, 1, 1, 1, 8},
                 {"door 1 of a two-door APM", 1, 2, 1, 1, 7},
                 {"door 2", 2, 2, 3, 2, 8},
                 {"no door 3", 3, 2, 0, 0, 0}};
    for (const Case &c : cases) {
        const DoorPointNumbers p = DoorPointsFor(c.door, c.doorCount);
        EXPECT_EQ(std::tie(p.strike, p.contact, p.exit), std::tie(c.strike, c.contact, c.exit)) << c.name;
    }
    // The reader address is the APM's address plus the door number less one, so door 2 of the APM
    // at 5 answers at 6.
    EXPECT_EQ(ReaderAddressText("5", 1), "5");
    EXPECT_EQ(ReaderAddressText("5", 2), "6");
    // Point addresses 20 and 21 become 1 and 2. The 7 in the last check comes back unchanged.
    EXPECT_EQ(DoorNumberOfAddress("20"), 1);
    EXPECT_EQ(DoorNumberOfAddress("21"), 2);
    EXPECT_EQ(DoorNumberOfAddress("7"), 7);
}

TEST(DoorPoints, PointsOfTheApmTakeItsDoors) {
    // The fourth value is the door count and the last one is egress, which decides whether an exit
    // input counts as a door's point.
    ApmDoorFacts dual{true, "4420p", "5", 2, true}, single{true, "4420p", "5", 1, true};
    ApmDoorFacts dualNoExit = dual;
    dualNoExit.egress = false;
    struct Case {
        const char *name;
        // Addresses of points on the APM: 20 and 21 are readers, inputs start at 101 and outputs
        // at 301. Input 7, the exit of door 1, is therefore 107, and output 3, the strike of door
        // 2, is 303.
        std::vector<int> addresses;
        const ApmDoorFacts &apm;
        // The free doors are listed from the highest number down, so two free doors read 2, 1.
        std::vector<int> free;
    } cases[] = {
        {"no points, two doors", {}, dual, {2, 1}},
        {"reader 20", {20}, dual, {2}},
        {"input 1", {101}, dual, {2}},
        {"output 1", {301}, dual, {2}},
        {"exit 7 with egress", {107}, dual, {2}},
        {"exit 7 without egress", {107}, dualNoExit, {2, 1}},
        {"exit 8 on a two-door APM", {108}, dual, {1}},
        {"exit 8 on a one-door APM", {108}, single, {}},
        {"reader 21, input 2, output 3", {21, 102, 303}, dual, {1}},
        {"input 101 on a one-door APM", {101}, single, {}},
        {"both readers", {20, 21}, dual, {}},
    };
    // One point is enough to take a door, even without its reader. Address 108 is the exit of door
    // 2 on the two-door APM, which leaves door 1, but on the one-door APM it belongs to door 1 and
    // leaves none.
    for (const Case &c : cases)
        EXPECT_EQ(FreeDoorNumbers(DoorsTakenBy(c.addresses, c.apm), c.apm.doorCount), c.free) << c.name;
}

} // namespace
