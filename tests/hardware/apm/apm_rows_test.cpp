// One APM's rows of a point table, the APM's name picking them and its network told among them:
// the rows a condition on both names would give (texts equal without trailing blanks), in key
// order, with the further conditions met, on table files and on the SQL server.
#include "hardware/apm/apm_rows.h"
#include "common/nstring.h"
#include "common/strlist.h"
#include "tests/dbshell/shell/shell_fixture.h"

using namespace orvessa;

namespace {

using Names = std::vector<std::string>;

class ApmRowsTest : public shelltest::ShellTablesTest {
protected:
    void SetUp() override {
        ShellTablesTest::SetUp();
        // A skip in the base SetUp ends only that function. Without this check the rows below
        // would be added although the test is being skipped.
        if (IsSkipped())
            return;
        struct Point {
            const char *name, *network, *apm, *type;
        };
        // Nine rows, of which four belong to A1 on Net1. "Net10" and "Net" would slip in if only
        // the beginning of a name were compared; "Net1  " and "A1 " would be lost if trailing
        // blanks counted.
        for (const Point &p : std::initializer_list<Point>{
                 {"Hall", "Net1", "A1", "Input"},
                 {"Door", "Net1", "A1", "Access"},
                 {"Same APM name elsewhere", "Net2", "A1", "Input"},
                 {"Network named alike", "Net10", "A1", "Input"},
                 {"Network's beginning", "Net", "A1", "Input"},
                 {"Other APM", "Net1", "A2", "Input"},
                 {"Network with blanks", "Net1  ", "A1", "Input"},
                 {"APM with blanks", "Net1", "A1 ", "Output"},
                 {"No network", "", "A1", "Input"},
             })
            addPoint(p.name, p.network, p.apm, p.type, "");
    }

    // The names and types ReadApmRows hands on; found is what it answered.
    static Names read(const std::string &network, const std::string &apm, const pxConditions &more, bool &found) {
        using P = pxPointRecord;
        Names rows;
        pxPoint points;
        // Each row comes as texts in the order of the columns asked for, here Name and then Type,
        // so "Hall" of type "Input" becomes "Hall/Input".
        found = ReadApmRows(points, network, apm, {P::Index("Name"), P::Index("Type")}, more,
                            [&rows](const std::vector<std::string> &row) {
                                EXPECT_EQ(row.size(), 2u);
                                rows.push_back(row[0] + "/" + row[1]);
                            });
        return rows;
    }
};

} // namespace

TEST_P(ApmRowsTest, TheRowsOfTheApmOnItsNetworkAloneInKeyOrder) {
    // Both must outlive the cases, which hold their conditions by reference.
    const pxConditions none, inputs{{pxPointRecord::Index("Type"), "Input"}};
    // Sorted by point name, not in the order SetUp added them: Hall went in before Door but comes
    // after it.
    const Names all{"APM with blanks/Output", "Door/Access", "Hall/Input", "Network with blanks/Input"};
    struct Case {
        const char *what, *network, *apm;
        const pxConditions &more;
        Names rows;
    } cases[] = {
        {"every row of the APM", "Net1", "A1", none, all},
        {"the network given with blanks", "Net1 ", "A1", none, all},
        {"the inputs alone", "Net1", "A1", inputs, {"Hall/Input", "Network with blanks/Input"}},
        {"the same APM name on another network", "Net2", "A1", none, {"Same APM name elsewhere/Input"}},
        {"a blank network", "", "A1", none, {"No network/Input"}},
        {"a network without the APM", "Net3", "A1", none, {}},
    };
    for (const Case &c : cases) {
        bool found = false;
        EXPECT_EQ(read(c.network, c.apm, c.more, found), c.rows) << c.what;
        // The answer says whether a row was handed on: true for the four rows of Net1, false for
        // Net3, where the callback never runs.
        EXPECT_EQ(found, !c.rows.empty()) << c.what;
    }
}

TEST_P(ApmRowsTest, NamesAreAddedToTheList) {
    StringList names;
    // An entry put in beforehand shows that ReadApmNames appends to the caller's list and does not
    // clear it.
    names.Add(nstring("Before"));
    pxPoint points;
    ReadApmNames(points, "Net1", "A2", names);
    Names got;
    for (const nstring &name : names)
        got.emplace_back(name.Text());
    EXPECT_EQ(got, (Names{"Before", "Other APM"}));
}

// The same expectations hold for table files and for the SQL server, so a difference in how the
// two compare blanks or sort keys shows up here.
INSTANTIATE_TEST_SUITE_P(Engines, ApmRowsTest, ::testing::Values(shelltest::Engine::tables, shelltest::Engine::sql),
                         shelltest::engineName);
