// An input point's save and delete as units, on table files and on the SQL server: a rename
// reaches its group rows (a "D" row dropped, the hash number cleared) and its interlocks, and a
// table that refuses leaves every table as it was; a delete takes its group rows and interlocks.
#include "hardware/point_save.h"
#include "tests/dbshell/shell_fixture.h"

#include <algorithm>

using namespace orvessa;
using shelltest::Engine;

namespace {

using Lines = std::vector<std::string>;

// The helpers fall into two sorts: input and renamed only build rows in memory, while the add
// methods store them. The readers turn whole tables into sorted lines, so that a state before and
// after can be compared as a value.
class PointSaveTest : public shelltest::ShellTablesTest {
protected:
    void SetUp() override {
        ShellTablesTest::SetUp();
        // A skip in the base class's SetUp returns only from that method, so it is checked here
        // before any table is created.
        if (IsSkipped())
            return;
        pxAPM().Create();
        pxAPMZone().Create();
        pxInputPoint().Create();
        pxPointGroup().Create();
        pxPointInterlock().Create();
        pxTimeInterval().Create();
        pxTimeSchedule().Create();
    }

    // Fills both halves of a point with the same name, network and APM, which are fields 0 to 2 in
    // either record. The address is 100 plus the number, so 12 gives 112.
    static InputPointRows input(const std::string &name, int number) {
        InputPointRows rows;
        for (pxRecord *row : std::initializer_list<pxRecord *>{&rows.point, &rows.detail})
            pxSetText(*row, 0, name), pxSetText(*row, 1, "Net1"), pxSetText(*row, 2, "A1");
        rows.point.SetText("Address", std::to_string(100 + number));
        rows.point.SetText("Type", "Input");
        rows.point.SetText("Modified", "N");
        rows.detail.SetText("Open Name", "Open");
        return rows;
    }
    // Takes the rows by value, so the caller's originals remain usable as the old rows of a save.
    // Both records are renamed together, since they share the name as part of their key.
    static InputPointRows renamed(InputPointRows rows, const std::string &name) {
        rows.point.SetText("Name", name);
        rows.detail.SetText("Name", name);
        return rows;
    }
    static void addInput(const InputPointRows &rows) {
        // Receives the name of the table that refused, which the assertion then prints. Mode 1
        // saves a new point, so the same rows serve as old and new.
        std::string failed;
        ASSERT_TRUE(SavePointRows(1, rows, rows, failed)) << failed;
    }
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
    // Output and input are put on the same APM, so a different apm makes an interlock for another
    // input that merely has the same name.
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
    // Field numbers count from 0 in the record's own order: here name and address, so input "Hall"
    // number 12 reads "Hall/112".
    static Lines points() { return rows<pxPoint, pxPointRecord>({0, 3}); }
    static Lines inputs() { return rows<pxInputPoint, pxInputPointRecord>({0, 4}); }
    // Group, point, hash number and status; a row with the last two empty ends in two slashes, as
    // in "Inputs/Lobby//".
    static Lines members() { return rows<pxPointGroup, pxPointGroupRecord>({0, 1, 5, 6}); }
    static Lines interlocks() { return rows<pxPointInterlock, pxPointInterlockRecord>({0, 1, 4, 5}); }
};

} // namespace

TEST_P(PointSaveTest, ARenameReachesTheGroupRowsAndInterlocksOfTheInput) {
    const InputPointRows hall = input("Hall", 12);
    addInput(hall);
    addMember("Inputs", "Hall", "Input");
    // Carries a hash number, so that its clearing by the rename can be seen: the row must come
    // back as "Odd/Lobby//".
    addMember("Odd", "Hall", "Input", "77");
    addMember("Gone", "Hall", "Input", "", "D");
    // The same point name under type Output means an output called "Hall", so the rename of the
    // input must pass this row by.
    addMember("Outputs", "Hall", "Output");
    addInterlock("Siren", "Hall");
    // Two near misses follow: an input "Hall" on A2, and an output "Hall" whose input is "Porch".
    // Neither refers to the renamed input, so both keep their names.
    addInterlock("Siren", "Hall", "A2");
    addInterlock("Hall", "Porch");
    std::string failed;
    // Mode 2 changes an existing point: the second argument holds the rows as stored and the third
    // the rows to write.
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
    // The rename would drop this row, so finding it again shows that deletions are taken back as
    // well as changes.
    addMember("Gone", "Hall", "Input", "", "D");
    addInterlock("Siren", "Hall");
    // Only the detail record is inserted, without its point row. The new name is therefore free in
    // the point table and taken in "inputpt", which lets the save get past the first table before
    // it fails.
    pxInputPointRecord stale = input("Lobby", 13).detail;
    ASSERT_TRUE(pxInputPoint().Insert(stale));
    const Lines pointsBefore = points(), inputsBefore = inputs(), membersBefore = members(),
                interlocksBefore = interlocks();
    std::string failed;
    EXPECT_FALSE(SavePointRows(2, hall, renamed(hall, "Lobby"), failed));
    EXPECT_EQ(failed, "inputpt");
    EXPECT_EQ(points(), pointsBefore);
    EXPECT_EQ(inputs(), inputsBefore);
    EXPECT_EQ(members(), membersBefore);
    EXPECT_EQ(interlocks(), interlocksBefore);

    // Mode 1 meets the same leftover row: the point row alone could be inserted, but must not stay
    // once the detail row is refused.
    EXPECT_FALSE(SavePointRows(1, input("Lobby", 13), input("Lobby", 13), failed)) << "a new point likewise";
    EXPECT_EQ(points(), pointsBefore) << "no point row without its detail row";
}

TEST_P(PointSaveTest, ADeleteTakesItsRowsGroupRowsAndInterlocks) {
    addInput(input("Hall", 12));
    addInput(input("Porch", 13));
    addMember("Inputs", "Hall", "Input");
    addMember("Inputs", "Porch", "Input");
    addInterlock("Siren", "Hall");
    // "Siren" is tied to both inputs, so the delete has to remove one of its interlocks and leave
    // the other.
    addInterlock("Siren", "Porch");
    addInterlock("Horn", "Hall");
    // Outputs come back as "network@APM@name" and in name order: "Horn" precedes "Siren" although
    // it was added later.
    EXPECT_EQ(InterlockedOutputs(PointKind::input, "Net1", "A1", "Hall"),
              (Lines{"Net1@A1@Horn", "Net1@A1@Siren"}));
    // Starts as false, so the true expected below can only have been set by DeletePoint.
    bool detailFound = false;
    std::string failed;
    EXPECT_EQ(DeletePoint(PointKind::input, "Net1", "A1", "Hall", detailFound, failed), PointDeleteResult::deleted);
    EXPECT_TRUE(detailFound);
    EXPECT_EQ(points(), (Lines{"Porch/113"}));
    EXPECT_EQ(inputs(), (Lines{"Porch/Open"}));
    EXPECT_EQ(members(), (Lines{"Inputs/Porch//"}));
    EXPECT_EQ(interlocks(), (Lines{"Siren/A1/Porch/A1"}));
    // A second delete of the same point reports it as missing, which is distinct from deleted and
    // does not need any row to be there.
    EXPECT_EQ(DeletePoint(PointKind::input, "Net1", "A1", "Hall", detailFound, failed), PointDeleteResult::missing);
}

// Runs each test above on both engines, with shelltest::engineName naming the two runs.
INSTANTIATE_TEST_SUITE_P(Engines, PointSaveTest, ::testing::Values(Engine::tables, Engine::sql), shelltest::engineName);
