// An input or output point's save and delete as units, on table files and on the SQL server: a rename
// reaches its group rows (a "D" row dropped, the hash number cleared) and its interlocks, and a
// table that refuses leaves every table as it was; a delete takes its group rows and interlocks.
// The APM's schedule bookkeeping belongs to the unit: a refused zone or APM write undoes it all.
#include "hardware/inputs/point_save.h"
#include "tests/dbshell/zones/access_fixture.h"
#include "tests/hardware/read_only_file.h"
#include "tests/hardware/zone_rows.h"

#include <algorithm>
#include <cstring>
#include <functional>

using namespace orvessa;
using shelltest::Engine;

namespace {

using Lines = std::vector<std::string>;

// Calls the save and delete functions directly, with no window involved. Every test compares the
// sorted texts of whole tables, so a row that was wrongly touched, left over or lost shows up
// beside the expected ones.
class PointSaveTest : public shelltest::ShellTablesTest {
protected:
    void SetUp() override {
        ShellTablesTest::SetUp();
        // A skip inside the base SetUp returns from that function only, so it has to be checked
        // here before tables are created.
        if (IsSkipped())
            return;
        pxAPM().Create();
        pxAPMZone().Create();
        pxInputPoint().Create();
        pxOutputPoint().Create();
        pxPointGroup().Create();
        pxPointInterlock().Create();
        pxTimeInterval().Create();
        pxTimeSchedule().Create();
    }

    // Builds the two rows of an input without storing them. Number 12 becomes address "112".
    static InputPointRows input(const std::string &name, int number) {
        InputPointRows rows;
        // Fields 0 to 2 are the name, network and APM in both record types, so one loop through
        // base pointers gives the point row and its detail row the same key.
        for (pxRecord *row : std::initializer_list<pxRecord *>{&rows.point, &rows.detail})
            pxSetText(*row, 0, name), pxSetText(*row, 1, "Net1"), pxSetText(*row, 2, "A1");
        rows.point.SetText("Address", std::to_string(100 + number));
        rows.point.SetText("Type", "Input");
        rows.point.SetText("Modified", "N");
        rows.detail.SetText("Open Name", "Open");
        return rows;
    }
    static OutputPointRows output(const std::string &name, int number) {
        OutputPointRows rows;
        for (pxRecord *row : std::initializer_list<pxRecord *>{&rows.point, &rows.detail})
            pxSetText(*row, 0, name), pxSetText(*row, 1, "Net1"), pxSetText(*row, 2, "A1");
        // Outputs are numbered from 300, so number 5 becomes "305", apart from the inputs' range
        // from 100.
        rows.point.SetText("Address", std::to_string(300 + number));
        rows.point.SetText("Type", "Output");
        rows.point.SetText("Modified", "N");
        rows.detail.SetText("Open Name", "Open");
        rows.detail.SetText("Pulse Length", "5");
        return rows;
    }
    // Takes the rows by value and changes the name in both, so the caller keeps the old rows to
    // pass as the state before the save.
    template <typename Rows> static Rows renamed(Rows rows, const std::string &name) {
        rows.point.SetText("Name", name);
        rows.detail.SetText("Name", name);
        return rows;
    }
    template <typename Rows> static void addInput(const Rows &rows) {
        std::string failed;
        // 1 as first argument saves a new point, 2 changes one from the second argument's rows to
        // the third's. For a new point the same rows serve as both. Despite its name the helper is
        // also called with output rows.
        ASSERT_TRUE(SavePointRows(1, rows, rows, failed)) << failed;
    }
    // Hash number and status are empty unless a test is about them: a number must be cleared by a
    // rename, and a "D" row must go.
    static void addMember(const std::string &group, const std::string &point, const std::string &type,
                          const std::string &hash = "", const std::string &status = "") {
        pxPointGroupRecord row;
        row.SetText("Name", group);
        row.SetText("Point", point);
        row.SetText("APM", "A1");
        row.SetText("Network", "Net1");
        row.SetText("Type", type);
        row.SetText("Hash Number", hash);
        row.SetText("Point Status", status);
        ASSERT_TRUE(pxPointGroup().Insert(row));
    }
    // The APM is written on both sides of the pair, so a test can place a pair with the same names
    // on another APM.
    static void addInterlock(const std::string &output, const std::string &input, const std::string &apm = "A1") {
        pxPointInterlockRecord row;
        row.SetText("Name", output);
        row.SetText("APM", apm);
        row.SetText("Network", "Net1");
        row.SetText("Type", "0");
        row.SetText("Input Name", input);
        row.SetText("Input APM", apm);
        row.SetText("Input Network", "Net1");
        row.SetText("Enabled", "Y");
        ASSERT_TRUE(pxPointInterlock().Insert(row));
    }
    template <typename Table, typename Row> static Lines rows(std::initializer_list<int> fields) {
        Lines out;
        Table table;
        Row row;
        // Reads the table from first row to last; SelectEnd below closes the selection before the
        // texts are sorted and returned.
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row)) {
            std::string text;
            for (int f : fields)
                text += (text.empty() ? "" : "/") + std::string(pxText(row, f));
            out.push_back(text);
        }
        table.SelectEnd();
        std::sort(out.begin(), out.end());
        return out;
    }
    static Lines points() { return rows<pxPoint, pxPointRecord>({0, 3}); }
    static Lines outputs() { return rows<pxOutputPoint, pxOutputPointRecord>({0, 3}); }
    // The Open Name is field 4 here but field 3 in the output's detail row above, hence the
    // different numbers for the same kind of text.
    static Lines inputs() { return rows<pxInputPoint, pxInputPointRecord>({0, 4}); }
    static Lines members() { return rows<pxPointGroup, pxPointGroupRecord>({0, 1, 5, 6}); }
    // Shows both names with their APMs, as in "Siren/A1/Lobby/A1", because a rename must match the
    // name and the APM together.
    static Lines interlocks() { return rows<pxPointInterlock, pxPointInterlockRecord>({0, 1, 4, 5}); }
};

} // namespace

TEST_P(PointSaveTest, ARenameReachesTheGroupRowsAndInterlocksOfTheInput) {
    const InputPointRows hall = input("Hall", 12);
    addInput(hall);
    // Four group rows with four fates under the rename: the plain one gets the new name, the one
    // with hash number 77 gets it and loses the number, the "D" row is dropped, and the row of
    // type Output stays with the old name.
    addMember("Inputs", "Hall", "Input");
    addMember("Odd", "Hall", "Input", "77");
    addMember("Gone", "Hall", "Input", "", "D");
    addMember("Outputs", "Hall", "Output");
    addInterlock("Siren", "Hall");
    // Two rows that must stay: the same names on APM A2, and an output that happens to be called
    // Hall.
    addInterlock("Siren", "Hall", "A2");
    addInterlock("Hall", "Porch");
    std::string failed;
    // The old rows say what to look for in the other tables, the new rows what to write there.
    ASSERT_TRUE(SavePointRows(2, hall, renamed(hall, "Lobby"), failed)) << failed;
    EXPECT_EQ(points(), (Lines{"Lobby/112"}));
    EXPECT_EQ(inputs(), (Lines{"Lobby/Open"}));
    EXPECT_EQ(members(), (Lines{"Inputs/Lobby//", "Odd/Lobby//", "Outputs/Hall//"}));
    EXPECT_EQ(interlocks(), (Lines{"Hall/A1/Porch/A1", "Siren/A1/Lobby/A1", "Siren/A2/Hall/A2"}));
}

// An "inputpt" row left under the new name: the detail row cannot be written, and the point
// row, the group rows and the interlocks are taken back with it.
TEST_P(PointSaveTest, ARefusedRowLeavesEveryTableAsItWas) {
    const InputPointRows hall = input("Hall", 12);
    addInput(hall);
    addMember("Inputs", "Hall", "Input");
    addMember("Gone", "Hall", "Input", "", "D");
    addInterlock("Siren", "Hall");
    // A detail row under the new name without a point row. The rename finds the point name free
    // and is stopped only at the detail table, when there is already something to take back.
    pxInputPointRecord stale = input("Lobby", 13).detail;
    ASSERT_TRUE(pxInputPoint().Insert(stale));
    // Read after the stale row went in, so that row belongs to the state that has to come back.
    const Lines pointsBefore = points(), inputsBefore = inputs(), membersBefore = members(),
                interlocksBefore = interlocks();
    std::string failed;
    EXPECT_FALSE(SavePointRows(2, hall, renamed(hall, "Lobby"), failed));
    // The text names the table that refused, not the point.
    EXPECT_EQ(failed, "inputpt");
    EXPECT_EQ(points(), pointsBefore);
    EXPECT_EQ(inputs(), inputsBefore);
    EXPECT_EQ(members(), membersBefore);
    EXPECT_EQ(interlocks(), interlocksBefore);

    // For a new point the same leftover row blocks the detail insert, and the point row must not
    // stay behind alone.
    EXPECT_FALSE(SavePointRows(1, input("Lobby", 13), input("Lobby", 13), failed)) << "a new point likewise";
    EXPECT_EQ(points(), pointsBefore) << "no point row without its detail row";
}

TEST_P(PointSaveTest, ADeleteTakesItsRowsGroupRowsAndInterlocks) {
    addInput(input("Hall", 12));
    addInput(input("Porch", 13));
    addMember("Inputs", "Hall", "Input");
    addMember("Inputs", "Porch", "Input");
    addInterlock("Siren", "Hall");
    addInterlock("Siren", "Porch");
    addInterlock("Horn", "Hall");
    // Asked before the delete, since the answer comes from the interlock rows that the delete
    // removes. Horn is listed before Siren although it was added later.
    EXPECT_EQ(InterlockedOutputs(PointKind::input, "Net1", "A1", "Hall"),
              (Lines{"Net1@A1@Horn", "Net1@A1@Siren"}));
    bool detailFound = false;
    std::string failed;
    EXPECT_EQ(DeletePoint(PointKind::input, "Net1", "A1", "Hall", detailFound, failed), PointDeleteResult::deleted);
    // Reports whether the detail row was there, apart from the result of the delete itself.
    EXPECT_TRUE(detailFound);
    EXPECT_EQ(points(), (Lines{"Porch/113"}));
    EXPECT_EQ(inputs(), (Lines{"Porch/Open"}));
    EXPECT_EQ(members(), (Lines{"Inputs/Porch//"}));
    EXPECT_EQ(interlocks(), (Lines{"Siren/A1/Porch/A1"}));
    // The point is already gone, which is a result of its own and not the same as a delete that
    // went through.
    EXPECT_EQ(DeletePoint(PointKind::input, "Net1", "A1", "Hall", detailFound, failed), PointDeleteResult::missing);
}

// An output is a member of output and floor groups: its rename follows every one of them; a
// stray "outputpt" row under the new name refuses the whole rename.
TEST_P(PointSaveTest, AnOutputsRenameFollowsItsGroupRowsOfEveryTypeOrNothing) {
    const OutputPointRows out1 = output("Out1", 5);
    addInput(out1);
    // The hash number 12 has to be gone after the rename, like the "D" row of the Floors type
    // below.
    addMember("Outputs", "Out1", "Output", "12");
    addMember("Floors", "Out1", "Floor");
    addMember("Gone", "Out1", "Floor", "", "D");
    addInterlock("Out1", "Hall");
    addInterlock("Siren", "Out1"); // an input of that name on the other side stays
    // Only the detail row of Gate is inserted, so the point name is free and the conflict comes up
    // in "outputpt".
    pxOutputPointRecord stray = output("Gate", 6).detail;
    ASSERT_TRUE(pxOutputPoint().Insert(stray));
    const Lines membersBefore = members(), interlocksBefore = interlocks();
    std::string failed;
    EXPECT_FALSE(SavePointRows(2, out1, renamed(out1, "Gate"), failed));
    EXPECT_EQ(failed, "outputpt");
    EXPECT_EQ(points(), (Lines{"Out1/305"}));
    // Gate is the stray row and Out1 the row of the point; both still being there shows that
    // neither was overwritten.
    EXPECT_EQ(outputs(), (Lines{"Gate/Open", "Out1/Open"}));
    EXPECT_EQ(members(), membersBefore);
    EXPECT_EQ(interlocks(), interlocksBefore);

    // With the stray row gone, the same call with the same arguments goes through, so nothing else
    // had stood in the way.
    ASSERT_TRUE(pxOutputPoint().Delete(stray));
    ASSERT_TRUE(SavePointRows(2, out1, renamed(out1, "Gate"), failed)) << failed;
    EXPECT_EQ(points(), (Lines{"Gate/305"}));
    EXPECT_EQ(members(), (Lines{"Floors/Gate//", "Outputs/Gate//"}));
    // Out1 is replaced where it stands as the output. In the Siren row it stands as the input, and
    // that one keeps its name.
    EXPECT_EQ(interlocks(), (Lines{"Gate/A1/Hall/A1", "Siren/A1/Out1/A1"}));
}

TEST_P(PointSaveTest, AnOutputsDeleteTakesItsOutputAndFloorRowsAndItsInterlocks) {
    addInput(output("Gate", 5));
    // Bell shares the Outputs group and the interlocked input with Gate. Its rows must survive, so
    // the delete has to match the point's own name.
    addInput(output("Bell", 6));
    addMember("Outputs", "Gate", "Output");
    addMember("Floors", "Gate", "Floor");
    addMember("Outputs", "Bell", "Output");
    addInterlock("Gate", "Hall");
    addInterlock("Bell", "Hall");
    bool detailFound = false;
    std::string failed;
    // The kind decides which detail table and which group types are cleared: for an output both
    // the Output and the Floor rows go.
    EXPECT_EQ(DeletePoint(PointKind::output, "Net1", "A1", "Gate", detailFound, failed), PointDeleteResult::deleted);
    EXPECT_TRUE(detailFound);
    EXPECT_EQ(points(), (Lines{"Bell/306"}));
    EXPECT_EQ(outputs(), (Lines{"Bell/Open"}));
    EXPECT_EQ(members(), (Lines{"Outputs/Bell//"}));
    EXPECT_EQ(interlocks(), (Lines{"Bell/A1/Hall/A1"}));
}

// Runs each test above twice, once on table files and once on the SQL server, with the engine's
// name in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, PointSaveTest, ::testing::Values(Engine::tables, Engine::sql), shelltest::engineName);

namespace {

// Points of APM "P" on network "N" with time schedules, the zone table and the download queue.
class PointScheduleTest : public shelltest::AccessTablesTest {
protected:
    void SetUp() override {
        AccessTablesTest::SetUp();
        if (IsSkipped())
            return;
        pxOutputPoint().Create();
        pxPointGroup().Create();
        pxPointInterlock().Create();
        addApm("4420e");
        // Day consists of two intervals and Night of one, so a point on Day takes two zones and a
        // point on Night takes one.
        addTimeSchedule("X,Y", "Day");
        addTimeSchedule("W", "Night");
    }
    // The address is the same for each name, as these tests turn on names and schedules alone.
    static OutputPointRows gate(const std::string &name, const std::string &schedule) {
        OutputPointRows rows;
        for (pxRecord *row : std::initializer_list<pxRecord *>{&rows.point, &rows.detail})
            pxSetText(*row, 0, name), pxSetText(*row, 1, shelltest::kNet), pxSetText(*row, 2, shelltest::kApm);
        rows.point.SetText("Address", "305");
        rows.point.SetText("Type", "Output");
        rows.point.SetText("Time Schedule", schedule);
        rows.detail.SetText("Pulse Length", "5");
        return rows;
    }
    // Works on a copy, so the rows passed in remain available as the state before the change.
    static OutputPointRows changed(OutputPointRows rows, const std::string &name, const std::string &schedule) {
        rows.point.SetText("Name", name);
        rows.detail.SetText("Name", name);
        rows.point.SetText("Time Schedule", schedule);
        return rows;
    }
    // Puts the APM's mark at a known value, so a later change of the mark can be seen.
    static void setApmModified(const char *value) {
        pxAPMRecord apm;
        apm.SetText("Name", shelltest::kApm);
        apm.SetText("Network", shelltest::kNet);
        ASSERT_TRUE(pxAPM().Modify(apm, [value](pxRecord &r) {
            static_cast<pxAPMRecord &>(r).SetText("Modified", value);
            return true;
        }));
    }
    // The zone rows but those of other intervals.
    static std::vector<std::string> ownZones() {
        std::vector<std::string> out;
        // Zones filled by takeGeneralZones carry " Other " in their text. Leaving them out keeps
        // the expected lists down to the zones of Day and Night.
        for (const std::string &zone : zoneRows())
            if (zone.find(" Other ") == std::string::npos)
                out.push_back(zone);
        return out;
    }
    // Everything a save or a delete of "Gate" could touch, as texts.
    static std::vector<std::string> state() {
        // Joins zones, the APM's mark and the rows of both names into one list, so a single
        // comparison before and after catches a change in any of them. A missing row is written as
        // "-", so one that appears or vanishes shows as well.
        std::vector<std::string> out = zoneRows();
        out.push_back("apm " + apmModified());
        for (const char *name : {"Gate", "Bell"}) {
            pxPointRecord point;
            pxSetText(point, 0, name), pxSetText(point, 1, shelltest::kNet), pxSetText(point, 2, shelltest::kApm);
            out.push_back(std::string(name) + " point " + (pxPoint().Find(point) ? point.Text("Time Schedule") : "-"));
            pxOutputPointRecord output;
            pxSetText(output, 0, name), pxSetText(output, 1, shelltest::kNet), pxSetText(output, 2, shelltest::kApm);
            out.push_back(std::string(name) + " output " + (pxOutputPoint().Find(output) ? "yes" : "-"));
        }
        pxPointGroupRecord member;
        // One table object, declared in the loop's head, serves the lookups for both names.
        for (pxPointGroup groups; const char *name : {"Gate", "Bell"}) {
            const pxConditions where{{pxPointGroupRecord::Index("Point"), name}};
            out.push_back(std::string(name) + " member " + (groups.FindWhere(member, where) ? "yes" : "-"));
        }
        return out;
    }
};

// A table that refuses the bookkeeping's writes: a read-only table file, or on the SQL server a
// trigger that raises.
class Refusal {
public:
    // Holds for the object's lifetime. Whether the table really refuses has to be asked through
    // refuses(), since neither way is certain to work.
    Refusal(Engine engine, const std::string &table, const std::string &path) {
        if (engine == Engine::tables) {
            file_ = std::make_unique<test::ReadOnlyFile>(path);
            // Making the file read-only doesn't stop every process, root for one, so the outcome
            // is tested and not assumed.
            refuses_ = file_->refusesWrites();
            return;
        }
        auto &pg = test::sharedCluster();
        // A connection of its own, so the trigger is set up apart from the unit of work that is
        // under test.
        admin_ = sql::Connection::open({pg.socketDir(), pg.port(), "Access", pg.user(), std::nullopt, "test"});
        // Stops at the first step that fails: no connection, no function or no trigger each leave
        // this false. The trigger fires before the row is written, and its exception makes the
        // server reject the statement.
        refuses_ = admin_ &&
                   admin_->execute("CREATE OR REPLACE FUNCTION refuse_write() RETURNS trigger LANGUAGE plpgsql AS "
                                   "$$ BEGIN RAISE EXCEPTION 'refused'; END $$") >= 0 &&
                   admin_->execute("CREATE TRIGGER refuse BEFORE INSERT OR UPDATE OR DELETE ON " +
                                   sql::quoteIdentifier(table) + " FOR EACH ROW EXECUTE FUNCTION refuse_write()") >= 0;
        // Kept for the destructor, which has to name the table again to drop the trigger.
        table_ = table;
    }
    // Does something only in the SQL case, as admin_ stays null for table files. The trigger's
    // function is left in the database, which is why it is created with OR REPLACE.
    ~Refusal() {
        if (admin_)
            admin_->execute("DROP TRIGGER IF EXISTS refuse ON " + sql::quoteIdentifier(table_));
    }
    bool refuses() const { return refuses_; }

private:
    std::unique_ptr<test::ReadOnlyFile> file_;
    std::unique_ptr<sql::Connection> admin_;
    std::string table_;
    bool refuses_ = false;
};

} // namespace

// The rows and the zones go together, and on the SQL server the zone reads see the unit's own
// changes: the interval "W" takes the letter the old schedule gave back within the same unit.
TEST_P(PointScheduleTest, TheScheduleUseGoesWithTheRows) {
    const OutputPointRows day = gate("Gate", "Day");
    std::string failed;
    ASSERT_TRUE(SavePointRows(1, day, day, failed)) << failed;
    // Day's interval X gets letter Z and interval Y gets letter Y, each with one use and marked
    // "Y".
    EXPECT_EQ(zoneRows(), (std::vector<std::string>{"1 Y Y 1 Y", "1 Z X 1 Y"}));
    EXPECT_EQ(apmModified(), "Y");
    // Reading the queue also empties it, so later checks see only new commands.
    EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"modified N@P"}));

    ASSERT_TRUE(SavePointRows(2, day, changed(day, "Gate", "Night"), failed)) << failed;
    // Both uses of Day drop to 0. Interval W takes over the letter Z that X gave up, while the row
    // of Y stays with 0 uses and the mark "D".
    EXPECT_EQ(zoneRows(), (std::vector<std::string>{"1 Y Y 0 D", "1 Z W 1 Y"}));

    bool detailFound = false;
    EXPECT_EQ(DeletePoint(PointKind::output, shelltest::kNet, shelltest::kApm, "Gate", detailFound, failed),
              PointDeleteResult::deleted);
    // The delete gives back the one use of W, so both rows now stand at 0 with "D".
    EXPECT_EQ(zoneRows(), (std::vector<std::string>{"1 Y Y 0 D", "1 Z W 0 D"}));
}

// Every general zone of the APM taken: an input or an output is saved with its schedule, and the
// schedule is named so that the editor can tell the operator; an edit still gives the old use back.
TEST_P(PointScheduleTest, AScheduleThatFindsNoFreeZoneIsNamed) {
    // The fixture creates the output tables only; this test also saves inputs.
    ASSERT_TRUE(pxInputPoint().Create());
    const OutputPointRows output = gate("Gate", "Day");
    InputPointRows input;
    for (pxRecord *row : std::initializer_list<pxRecord *>{&input.point, &input.detail})
        pxSetText(*row, 0, "Hall"), pxSetText(*row, 1, shelltest::kNet), pxSetText(*row, 2, shelltest::kApm);
    input.point.SetText("Address", "105");
    input.point.SetText("Type", "Input");
    input.point.SetText("Time Schedule", "Day");
    std::string failed;
    ASSERT_TRUE(SavePointRows(1, output, output, failed)) << failed;
    ASSERT_TRUE(SavePointRows(1, input, input, failed)) << failed;
    // Fills the letters A to X with other intervals, and Y and Z already belong to Day, so no
    // letter is left for Night. The macro is needed because an ASSERT inside the helper would not
    // stop this test.
    ASSERT_NO_FATAL_FAILURE(test::takeGeneralZones(shelltest::kApm, shelltest::kNet, 'A', 'X'));
    // The output and the input both use Day, so each of its two zones counts two uses.
    const std::vector<std::string> taken{"1 Y Y 2 Y", "1 Z X 2 Y"};
    ASSERT_EQ(ownZones(), taken);
    InputPointRows inputAtNight = input;
    inputAtNight.point.SetText("Time Schedule", "Night");
    // The cases run in order on the same tables, so the zones expected after one are the starting
    // point of the next.
    struct Case {
        const char *what;
        std::function<bool(std::string &, std::vector<UnzonedSchedule> &)> run;
        std::vector<std::string> zones;
    };
    const std::vector<Case> cases{
        {"a new output", [&](std::string &f, std::vector<UnzonedSchedule> &u) {
             // Night's interval W finds no letter, and Bell had no earlier schedule, so the zones
             // stay as they were.
             const OutputPointRows bell = gate("Bell", "Night");
             return SavePointRows(1, bell, bell, f, &u);
         }, taken},
        {"an input's new schedule", [&](std::string &f, std::vector<UnzonedSchedule> &u) {
             // The input leaves Day and each count falls from 2 to 1. The output Gate still holds
             // both letters, so none becomes free for W.
             return SavePointRows(2, input, inputAtNight, f, &u);
         }, {"1 Y Y 1 Y", "1 Z X 1 Y"}},
        {"a new input", [&](std::string &f, std::vector<UnzonedSchedule> &u) {
             InputPointRows lobby = inputAtNight;
             // Renames the copy's two rows together and gives it another address, so it is a
             // second input beside Hall.
             lobby.point.SetText("Name", "Lobby"), lobby.detail.SetText("Name", "Lobby");
             lobby.point.SetText("Address", "106");
             return SavePointRows(1, lobby, lobby, f, &u);
         }, {"1 Y Y 1 Y", "1 Z X 1 Y"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new list for each case, so the size of one belongs to this save alone.
        std::vector<UnzonedSchedule> unzoned;
        ASSERT_TRUE(c.run(failed, unzoned)) << failed;
        ASSERT_EQ(unzoned.size(), 1u);
        EXPECT_FALSE(unzoned[0].contact);
        EXPECT_EQ(unzoned[0].name, "Night");
        EXPECT_EQ(ownZones(), c.zones);
    }
    pxPointRecord row = inputAtNight.point;
    ASSERT_TRUE(pxPoint().Find(row));
    EXPECT_STREQ(row.Text("Time Schedule"), "Night") << "saved all the same";
}

// A zone or APM write refused in the middle of a save or a delete: no row, no group row, no zone
// and no mark is left changed, the table is named, and nothing is queued.
TEST_P(PointScheduleTest, ARefusedBookkeepingWriteLeavesNothingBehind) {
    const OutputPointRows day = gate("Gate", "Day");
    std::string failed;
    ASSERT_TRUE(SavePointRows(1, day, day, failed)) << failed;
    // Gives the point a group row, so that a rename or a delete has something to change in that
    // table before it is stopped.
    pxPointGroupRecord member;
    member.SetText("Name", "Outputs"), member.SetText("Point", "Gate"), member.SetText("APM", shelltest::kApm);
    member.SetText("Network", shelltest::kNet), member.SetText("Type", "Output");
    ASSERT_TRUE(pxPointGroup().Insert(member));
    // The first save left the mark at "Y". Only from "N" would a mark that slipped through be
    // visible.
    setApmModified("N");
    // Empties the queue of the first save's command; the checks in the loop expect nothing at all.
    queuedCommands();
    struct Case {
        const char *what;
        // The table name is used twice: as the target of the trigger and as the text expected in
        // failed. The path is for the table files.
        std::string table, path;
        std::function<bool(std::string &)> run;
    };
    // Declared outside the cases because the delete's lambda keeps a reference to it.
    bool detailFound = false;
    const std::vector<Case> cases{
        {"a rename with a new schedule, the APM's mark refused", "apm", pxAPM().FullPath(),
         [&](std::string &f) { return SavePointRows(2, day, changed(day, "Bell", "Night"), f); }},
        {"a new point, the APM's mark refused", "apm", pxAPM().FullPath(),
         [&](std::string &f) { return SavePointRows(1, gate("Bell", "Night"), gate("Bell", "Night"), f); }},
        {"a rename with a new schedule, zones refused", "apmzone", pxAPMZone().FullPath(),
         [&](std::string &f) { return SavePointRows(2, day, changed(day, "Bell", "Night"), f); }},
        {"a delete, zones refused", "apmzone", pxAPMZone().FullPath(),
         [&](std::string &f) {
             return DeletePoint(PointKind::output, shelltest::kNet, shelltest::kApm, "Gate", detailFound, f) ==
                    PointDeleteResult::deleted;
         }},
    };
    // One snapshot serves every case: each must end in the state it began with, so the next one
    // starts from the same rows.
    const std::vector<std::string> before = state();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        failed.clear();
        {
            // Lives in a block of its own, so the refusal is lifted before the state is compared
            // and before the next case sets up another.
            Refusal refusal(GetParam(), c.table, c.path);
            if (!refusal.refuses())
                GTEST_SKIP() << "this file system cannot make a file refuse root's writes";
            // The case itself must report failure; the checks after the block then show that
            // nothing of it stayed.
            EXPECT_FALSE(c.run(failed));
        }
        EXPECT_EQ(failed, c.table);
        EXPECT_EQ(state(), before);
        // No download may be ordered for a change that was taken back.
        EXPECT_TRUE(queuedCommands().empty());
    }
    // The same rename as in the first case, now without a refusal. Gate's two zones of Day go to 0
    // uses and W takes letter Z, just as if the refused attempts had not been made.
    ASSERT_TRUE(SavePointRows(2, day, changed(day, "Bell", "Night"), failed)) << "and once the tables take it";
    EXPECT_EQ(zoneRows(), (std::vector<std::string>{"1 Y Y 0 D", "1 Z W 1 Y"}));
    // One command in the queue, from this save alone.
    EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"modified N@P"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, PointScheduleTest, ::testing::Values(Engine::tables, Engine::sql),
                         shelltest::engineName);
